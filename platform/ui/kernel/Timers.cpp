// Timers by id: one QTimer per window and id, sending WM_TIMER with the id while the window
// lives. Setting an id again restarts it; killing an unknown id does nothing.
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QTimer>

#include <algorithm>
#include <utility>

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
  QWidget* pWidget = GetWidget();
  if (pWidget == nullptr) return 0;
  pvui::WidgetRecord& record = pvui::EnsureRecord(pWidget);
  const int nInterval = static_cast<int>(std::clamp<UINT>(nElapse, 1, 0x7FFFFFFF));
  auto it = record.timers.find(nIDEvent);
  if (it != record.timers.end()) {
    it->second->start(nInterval);
    return nIDEvent;
  }
  pvui::OwnedTimer pOwned(new QTimer());
  QTimer* pTimer = pOwned.get();
  QObject::connect(pTimer, &QTimer::timeout, pTimer, [pWidget, nIDEvent, pTimer]() {
    pvui::WidgetRecord* pLive = pvui::FindRecord(pWidget);
    if (pLive == nullptr || pLive->bDestroying) return;
    auto found = pLive->timers.find(nIDEvent);
    if (found == pLive->timers.end() || found->second.get() != pTimer) return;
    pvui::QtEntryScope scope;
    QTimer*& pFiring = pvui::ThreadState().pFiringTimer;
    QTimer* pOuter = std::exchange(pFiring, pTimer);
    pvui::CallWindowProc(CWnd::FromHandle(pWidget), WM_TIMER, nIDEvent, 0);
    pFiring = pOuter;
  });
  record.timers.emplace(nIDEvent, std::move(pOwned));
  pTimer->start(nInterval);
  return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  pvui::WidgetRecord* pRecord = pvui::FindRecord(GetWidget());
  if (pRecord == nullptr) return FALSE;
  auto it = pRecord->timers.find(nIDEvent);
  if (it == pRecord->timers.end()) return FALSE;
  pRecord->timers.extract(it);  // the timer goes once it is out of the record
  return TRUE;
}

namespace pvui {

void TimerDisposal::operator()(QTimer* pTimer) const {
  pTimer->stop();
  // A timer killed by its own WM_TIMER handler is inside its signal: let Qt delete it later.
  if (pTimer == ThreadState().pFiringTimer)
    pTimer->deleteLater();
  else
    delete pTimer;
}

void KillAllTimers(WidgetRecord* pRecord) {
  if (pRecord == nullptr) return;
  auto timers = std::move(pRecord->timers);
  pRecord->timers.clear();
  for (auto& [nID, pTimer] : timers) pTimer.reset();
}

}  // namespace pvui
