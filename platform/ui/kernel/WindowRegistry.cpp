// The map from widgets to window objects: one record per widget the layer has seen, dropped when
// the widget goes. A widget destroyed behind the layer's back (deleted by Qt with its parent)
// still gives its attached object WM_DESTROY, WM_NCDESTROY and PostNcDestroy, after the object
// has let go of the dead widget.
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace pvui {
namespace {

void OnWidgetDestroyed(QObject* pObject) {
  auto& records = ThreadState().records;
  auto it = records.find(static_cast<QWidget*>(pObject));
  if (it == records.end()) return;
  std::unique_ptr<WidgetRecord> pRecord = std::move(it->second);
  records.erase(it);
  KillAllTimers(pRecord.get());
  ForgetCaptureOf(static_cast<QWidget*>(pObject));
  if (const std::unique_ptr<CWnd> pTemporary = std::move(pRecord->pTemporary))
    CWndAccess::SetHandle(pTemporary.get(), nullptr);  // it lets go before it goes
  CWnd* pWnd = pRecord->pPermanent;
  if (pWnd != nullptr && pWnd->m_hWnd == pObject) {
    // The widget is already gone: the object lets go first, then hears of its end.
    CWndAccess::SetHandle(pWnd, nullptr);
    CallWindowProc(pWnd, WM_DESTROY, 0, 0);
    CallWindowProc(pWnd, WM_NCDESTROY, 0, 0);
    pWnd->PostNcDestroy();
  }
}

QObject* DestroyedWatcher() {
  std::unique_ptr<QObject>& pWatcher = ThreadState().pDestroyedWatcher;
  if (pWatcher == nullptr) pWatcher = std::make_unique<QObject>();
  return pWatcher.get();
}

}  // namespace

WidgetRecord* FindRecord(const QWidget* pWidget) {
  if (pWidget == nullptr) return nullptr;
  auto& records = ThreadState().records;
  auto it = records.find(pWidget);
  return it == records.end() ? nullptr : it->second.get();
}

WidgetRecord& RecordOf(const QWidget* pWidget) {
  WidgetRecord* pRecord = FindRecord(pWidget);
  PV_ASSERT(pRecord != nullptr);
  return *pRecord;
}

WidgetRecord& EnsureRecord(QWidget* pWidget) {
  PV_ASSERT(pWidget != nullptr);
  if (WidgetRecord* pRecord = FindRecord(pWidget)) return *pRecord;
  auto pRecord = std::make_unique<WidgetRecord>();
  pRecord->pWidget = pWidget;
  QObject::connect(pWidget, &QObject::destroyed, DestroyedWatcher(), &OnWidgetDestroyed);
  WidgetRecord& record = *pRecord;
  ThreadState().records.emplace(pWidget, std::move(pRecord));
  return record;
}

bool IsDestroying(const QWidget* pWidget) {
  WidgetRecord* pRecord = FindRecord(pWidget);
  return pRecord != nullptr && pRecord->bDestroying;
}

QWidget* LiveWidget(HWND hWnd) {
  auto* pWidget = static_cast<QWidget*>(hWnd);
  return pWidget == nullptr || IsDestroying(pWidget) ? nullptr : pWidget;
}

QWidget* LiveHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  // A record goes with its widget, so a recorded address is a live widget. Any other address is
  // compared (never followed) with the widgets Qt has alive: it may be a stale handle, or a new
  // widget made where one the layer knew used to be.
  if (FindRecord(static_cast<QWidget*>(hWnd)) == nullptr) {
    const QWidgetList widgets = QApplication::allWidgets();
    if (std::find(widgets.cbegin(), widgets.cend(), static_cast<QWidget*>(hWnd)) == widgets.cend())
      return nullptr;
  }
  return LiveWidget(hWnd);
}

}  // namespace pvui

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  // One lookup: the input path asks this for every event it translates.
  pvui::WidgetRecord* pRecord = pvui::FindRecord(static_cast<QWidget*>(hWnd));
  return pRecord != nullptr && !pRecord->bDestroying ? pRecord->pPermanent : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  QWidget* pWidget = pvui::LiveHandle(hWnd);
  if (pWidget == nullptr) return nullptr;
  pvui::WidgetRecord& record = pvui::EnsureRecord(pWidget);
  if (record.pPermanent != nullptr) return record.pPermanent;
  if (record.pTemporary == nullptr) {
    record.pTemporary = std::make_unique<CWnd>();
    CWndAccess::SetHandle(record.pTemporary.get(), pWidget);
  }
  return record.pTemporary.get();
}
