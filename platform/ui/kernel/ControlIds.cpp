// The control ids of the widgets, as a table of the layer's: GetDlgItem and GetDlgCtrlID ask it
// instead of reading each widget's "controlId" property (a lookup by name through its class's
// properties first). The property stays what says a widget's id, whoever sets it (a template,
// the layer, a program): the application filter hears of every change of it, and when the filter
// is installed the widgets alive then are read once. An entry goes with its widget.
#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/kernel/UiThreadState_p.h"

#include <QApplication>
#include <QVariant>

#include <climits>
#include <queue>

namespace pvui {
namespace {

void Forget(ControlIdIndex& index, const QWidget* pWidget) {
  const auto it = index.idOf.find(pWidget);
  if (it == index.idOf.end()) return;
  auto [first, last] = index.byId.equal_range(it->second);
  for (; first != last; ++first) {
    if (first->second == pWidget) {
      index.byId.erase(first);
      break;
    }
  }
  index.idOf.erase(it);
}

void OnIndexedWidgetDestroyed(QObject* pObject) {
  Forget(ThreadState().controlIds, static_cast<QWidget*>(pObject));
}

// Files the id the widget's property holds now, or drops the widget's entry without one.
void Index(ControlIdIndex& index, QWidget* pWidget) {
  const QVariant value = pWidget->property(kControlIdProperty);
  const auto it = index.idOf.find(pWidget);
  if (it != index.idOf.end() && value.isValid() && it->second == value.toInt()) return;
  const bool bKnown = it != index.idOf.end();
  Forget(index, pWidget);
  if (!value.isValid()) {
    if (bKnown) QObject::disconnect(pWidget, &QObject::destroyed, index.pWatcher.get(), nullptr);
    return;
  }
  const int nID = value.toInt();
  index.idOf.emplace(pWidget, nID);
  index.byId.emplace(nID, pWidget);
  if (!bKnown)
    QObject::connect(pWidget, &QObject::destroyed, index.pWatcher.get(), &OnIndexedWidgetDestroyed);
}

// How many levels below pAncestor the widget lies, looking only through widgets GetDlgItem
// searches (inside the same window, none of them being destroyed); -1 when it is not found so.
int SearchDepth(const QWidget* pAncestor, const QWidget* pWidget) {
  int nDepth = 0;
  for (const QWidget* p = pWidget; p != nullptr; p = p->parentWidget()) {
    if (p == pAncestor) return nDepth;
    if (p->isWindow() || IsDestroying(p)) return -1;
    ++nDepth;
  }
  return -1;
}

// Whether the widget carries the id, by the table once it is kept, else by its property.
bool CarriesId(const ControlIdIndex& index, const QWidget* pWidget, int nID) {
  if (index.pWatcher != nullptr) {
    const auto it = index.idOf.find(pWidget);
    return it != index.idOf.end() && it->second == nID;
  }
  const QVariant value = pWidget->property(kControlIdProperty);
  return value.isValid() && value.toInt() == nID;
}

// The search as it is defined: direct children first, then deeper ones, nearest level first.
QWidget* SearchLevels(const ControlIdIndex& index, QWidget* pParent, int nID) {
  std::queue<QWidget*> pending;
  pending.push(pParent);
  while (!pending.empty()) {
    QWidget* pLevel = pending.front();
    pending.pop();
    for (QObject* pObject : pLevel->children()) {
      if (!pObject->isWidgetType()) continue;
      auto* pChild = static_cast<QWidget*>(pObject);
      if (pChild->isWindow() || IsDestroying(pChild)) continue;
      if (CarriesId(index, pChild, nID)) return pChild;
      pending.push(pChild);
    }
  }
  return nullptr;
}

}  // namespace

void StartControlIdIndex() {
  ControlIdIndex& index = ThreadState().controlIds;
  if (index.pWatcher != nullptr) return;
  index.pWatcher = std::make_unique<QObject>();
  for (QWidget* pWidget : QApplication::allWidgets()) Index(index, pWidget);
}

void ControlIdChanged(QWidget* pWidget) {
  ControlIdIndex& index = ThreadState().controlIds;
  if (index.pWatcher != nullptr) Index(index, pWidget);
}

QWidget* FindControl(QWidget* pParent, int nID) {
  const ControlIdIndex& index = ThreadState().controlIds;
  if (index.pWatcher == nullptr) return SearchLevels(index, pParent, nID);
  QWidget* pNearest = nullptr;
  int nNearest = INT_MAX;
  bool bTie = false;
  auto [first, last] = index.byId.equal_range(nID);
  for (; first != last; ++first) {
    const int nDepth = SearchDepth(pParent, first->second);
    if (nDepth <= 0) continue;
    if (nDepth == nNearest) bTie = true;
    if (nDepth < nNearest) {
      nNearest = nDepth;
      pNearest = first->second;
      bTie = false;
    }
  }
  // Two at the same level: the order of the search decides between them.
  return bTie ? SearchLevels(index, pParent, nID) : pNearest;
}

}  // namespace pvui

int ControlIdOf(const QWidget* pControl) {
  if (pControl == nullptr) return 0;
  const pvui::ControlIdIndex& index = pvui::ThreadState().controlIds;
  if (index.pWatcher == nullptr) return pControl->property(pvui::kControlIdProperty).toInt();
  const auto it = index.idOf.find(pControl);
  return it != index.idOf.end() ? it->second : 0;
}
