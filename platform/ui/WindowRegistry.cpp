// The map from widgets to window objects: one record per widget the layer has seen, dropped when
// the widget goes. A widget destroyed behind the layer's back (deleted by Qt with its parent)
// still gives its attached object WM_DESTROY, WM_NCDESTROY and PostNcDestroy, after the object
// has let go of the dead widget.
#include "platform/ui/WndInternal.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace pvui {
namespace {

std::unordered_map<const QWidget*, std::unique_ptr<WidgetRecord>>& Records() {
  static std::unordered_map<const QWidget*, std::unique_ptr<WidgetRecord>> records;
  return records;
}

// Addresses of widgets seen going away, oldest first; a new widget at the same address takes
// its address off the list when the layer first sees it.
constexpr size_t kDeadHandlesKept = 4096;
struct DeadHandles {
  std::deque<const void*> order;
  std::unordered_set<const void*> set;
};
DeadHandles& Dead() {
  static DeadHandles dead;
  return dead;
}

void RememberDead(const void* p) {
  DeadHandles& dead = Dead();
  if (!dead.set.insert(p).second) return;
  dead.order.push_back(p);
  if (dead.order.size() > kDeadHandlesKept) {
    dead.set.erase(dead.order.front());
    dead.order.pop_front();
  }
}

void ForgetDead(const void* p) {
  DeadHandles& dead = Dead();
  if (dead.set.erase(p) == 0) return;
  for (auto it = dead.order.begin(); it != dead.order.end(); ++it) {
    if (*it == p) {
      dead.order.erase(it);
      break;
    }
  }
}

void OnWidgetDestroyed(QObject* pObject) {
  auto& records = Records();
  auto it = records.find(static_cast<QWidget*>(pObject));
  if (it == records.end()) return;
  std::unique_ptr<WidgetRecord> pRecord = std::move(it->second);
  records.erase(it);
  RememberDead(pObject);
  KillAllTimers(pRecord.get());
  ForgetCaptureOf(static_cast<QWidget*>(pObject));
  if (pRecord->pTemporary != nullptr) {
    CWndAccess::SetHandle(pRecord->pTemporary, nullptr);
    delete pRecord->pTemporary;
  }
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
  static QObject* pWatcher = new QObject();
  return pWatcher;
}

}  // namespace

WidgetRecord* FindRecord(const QWidget* pWidget) {
  if (pWidget == nullptr) return nullptr;
  auto& records = Records();
  auto it = records.find(pWidget);
  return it == records.end() ? nullptr : it->second.get();
}

WidgetRecord* EnsureRecord(QWidget* pWidget) {
  if (pWidget == nullptr) return nullptr;
  if (WidgetRecord* pRecord = FindRecord(pWidget)) return pRecord;
  ForgetDead(pWidget);
  auto pRecord = std::make_unique<WidgetRecord>();
  pRecord->pWidget = pWidget;
  QObject::connect(pWidget, &QObject::destroyed, DestroyedWatcher(), &OnWidgetDestroyed);
  WidgetRecord* pResult = pRecord.get();
  Records().emplace(pWidget, std::move(pRecord));
  return pResult;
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
  if (FindRecord(static_cast<QWidget*>(hWnd)) == nullptr && Dead().set.count(hWnd) != 0)
    return nullptr;
  return LiveWidget(hWnd);
}

}  // namespace pvui

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  QWidget* pWidget = pvui::LiveWidget(hWnd);
  pvui::WidgetRecord* pRecord = pvui::FindRecord(pWidget);
  return pRecord != nullptr ? pRecord->pPermanent : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  QWidget* pWidget = pvui::LiveWidget(hWnd);
  if (pWidget == nullptr) return nullptr;
  pvui::WidgetRecord* pRecord = pvui::EnsureRecord(pWidget);
  if (pRecord->pPermanent != nullptr) return pRecord->pPermanent;
  if (pRecord->pTemporary == nullptr) {
    pRecord->pTemporary = new CWnd();
    CWndAccess::SetHandle(pRecord->pTemporary, pWidget);
  }
  return pRecord->pTemporary;
}
