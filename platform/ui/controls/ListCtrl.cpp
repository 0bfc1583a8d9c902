#include "platform/ui/controls/ListCtrl.h"

#include "platform/text/CodePage.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/kernel/QtText.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// The list view widget of the layer: a flat QTreeWidget that keeps the view's image lists and
// extended style and sends the system's click notifications.
class ListViewWidget : public QTreeWidget {
 public:
  explicit ListViewWidget(QWidget* pParent) : QTreeWidget(pParent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
  }

  CImageList* m_pNormalImages = nullptr;
  CImageList* m_pSmallImages = nullptr;
  DWORD m_dwExtendedStyle = 0;
  int m_nColumns = 0;  // columns made with InsertColumn; column 0 exists without them
  DWORD m_dwViewType = LVS_ICON;

  // Shows the view the window's style names (type bits, single selection); bForce redoes it
  // when only the image lists or columns changed.
  void SyncToStyle(bool bForce) {
    CWnd* pWnd = CWnd::FromHandle(this);
    if (!pWnd) return;
    const DWORD dwStyle = pWnd->GetStyle() & (LVS_TYPEMASK | LVS_SINGLESEL);
    if (!bForce && dwStyle == m_dwAppliedStyle) return;
    m_dwAppliedStyle = dwStyle;
    m_dwViewType = dwStyle & LVS_TYPEMASK;
    setHeaderHidden(m_dwViewType != LVS_REPORT || m_nColumns == 0);
    setSelectionMode((dwStyle & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::ExtendedSelection);
    // Icon views show the item text only; the report view every column.
    for (int n = 1; n < columnCount(); ++n) setColumnHidden(n, m_dwViewType != LVS_REPORT);
    CImageList* pImages = m_dwViewType == LVS_ICON ? m_pNormalImages : m_pSmallImages;
    if (pImages) {
      const SIZE size = pImages->GetImageSize();
      setIconSize(QSize(size.cx, size.cy));
    }
    for (int n = 0; n < topLevelItemCount(); ++n) ShowImage(topLevelItem(n));
  }

  void ShowImage(QTreeWidgetItem* pItem) const {
    const CImageList* pImages = m_dwViewType == LVS_ICON ? m_pNormalImages : m_pSmallImages;
    const int nImage = pItem->data(0, kImageRole).toInt();
    pItem->setIcon(0, pImages ? pImages->GetIcon(nImage) : QIcon());
  }

 protected:
  // The window's style lives in a property of the widget: a change of it may change the view.
  bool event(QEvent* pEvent) override {
    const bool bResult = QTreeWidget::event(pEvent);
    if (pEvent->type() == QEvent::DynamicPropertyChange) SyncToStyle(false);
    return bResult;
  }

  void mouseReleaseEvent(QMouseEvent* pEvent) override {
    const Qt::MouseButton button = pEvent->button();
    const QPoint pos = pEvent->position().toPoint();
    QPointer<ListViewWidget> self(this);
    QTreeWidget::mouseReleaseEvent(pEvent);
    if (!self) return;
    if (button == Qt::LeftButton) Notify(NM_CLICK, pos, pEvent->modifiers());
    if (button == Qt::RightButton) Notify(NM_RCLICK, pos, pEvent->modifiers());
  }

  void mouseDoubleClickEvent(QMouseEvent* pEvent) override {
    const Qt::MouseButton button = pEvent->button();
    const QPoint pos = pEvent->position().toPoint();
    QPointer<ListViewWidget> self(this);
    QTreeWidget::mouseDoubleClickEvent(pEvent);
    if (self && button == Qt::LeftButton) Notify(NM_DBLCLK, pos, pEvent->modifiers());
  }

 private:
  DWORD m_dwAppliedStyle = static_cast<DWORD>(-1);  // none applied yet

  // posInViewport: where the pointer was, in the item area's coordinates.
  void Notify(UINT nCode, QPoint posInViewport, Qt::KeyboardModifiers modifiers) {
    NMITEMACTIVATE record{};
    const QModelIndex index = indexAt(posInViewport);
    record.iItem = index.isValid() ? index.row() : -1;
    record.iSubItem = index.isValid() ? index.column() : 0;
    if (QTreeWidgetItem* pItem = itemFromIndex(index))
      record.lParam = static_cast<LPARAM>(pItem->data(0, kDataRole).toULongLong());
    const QPoint pos = viewport()->mapTo(this, posInViewport);
    record.ptAction = POINT{pos.x(), pos.y()};
    if (modifiers & Qt::AltModifier) record.uKeyFlags |= LVKF_ALT;
    if (modifiers & Qt::ControlModifier) record.uKeyFlags |= LVKF_CONTROL;
    if (modifiers & Qt::ShiftModifier) record.uKeyFlags |= LVKF_SHIFT;
    SendControlNotify(this, &record.hdr, nCode);
  }
};

ListViewWidget* AsListView(QTreeWidget* pTree) {
  return dynamic_cast<ListViewWidget*>(pTree);
}

// Puts an item's text, data and image (as the mask says) into its row. A row not yet in the
// tree takes them without a change notification each, which for a row in the tree means finding
// its place among all the others.
void ApplyItemFields(QTreeWidgetItem* pTarget, const LVITEM& item, ListViewWidget* pView) {
  if (item.mask & LVIF_TEXT) pTarget->setText(item.iSubItem, pvui::QStringFromUtf8(item.pszText));
  if (item.iSubItem != 0) return;
  if (item.mask & LVIF_PARAM)
    pTarget->setData(0, kDataRole, QVariant::fromValue<qulonglong>(item.lParam));
  if (item.mask & LVIF_IMAGE) {
    pTarget->setData(0, kImageRole, item.iImage);
    if (pView) pView->ShowImage(pTarget);
  }
}

}  // namespace

QWidget* CListCtrl::CreateControlWidget(QWidget* pParent) {
  return new ListViewWidget(pParent);
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (m_hWnd || !pParentWnd || !pParentWnd->GetWidget()) return FALSE;
  if (!AttachNewControl(this, CreateControlWidget(pParentWnd->GetWidget()), rect, nID, dwStyle))
    return FALSE;
  ModifyStyle(LVS_TYPEMASK | LVS_SINGLESEL, dwStyle & (LVS_TYPEMASK | LVS_SINGLESEL));
  return TRUE;
}

QTreeWidget* CListCtrl::GetTreeWidget() const {
  return qobject_cast<QTreeWidget*>(GetWidget());
}

void CListCtrl::ApplyViewStyle() {
  if (ListViewWidget* pView = AsListView(GetTreeWidget())) pView->SyncToStyle(true);
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
  ListViewWidget* pView = AsListView(GetTreeWidget());
  if (!pView) return 0;
  const DWORD dwOld = pView->m_dwExtendedStyle;
  pView->m_dwExtendedStyle = dwNewStyle;
  return dwOld;
}

DWORD CListCtrl::GetExtendedStyle() const {
  const ListViewWidget* pView = AsListView(GetTreeWidget());
  return pView ? pView->m_dwExtendedStyle : 0;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  ListViewWidget* pView = AsListView(GetTreeWidget());
  if (!pView) return nullptr;
  CImageList** ppSlot = nImageListType == LVSIL_NORMAL  ? &pView->m_pNormalImages
                        : nImageListType == LVSIL_SMALL ? &pView->m_pSmallImages
                                                        : nullptr;
  if (!ppSlot) return nullptr;
  CImageList* pOld = *ppSlot;
  *ppSlot = pImageList;
  pView->SyncToStyle(true);
  return pOld;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
  const ListViewWidget* pView = AsListView(GetTreeWidget());
  if (!pView) return nullptr;
  if (nImageListType == LVSIL_NORMAL) return pView->m_pNormalImages;
  if (nImageListType == LVSIL_SMALL) return pView->m_pSmallImages;
  return nullptr;
}

int CListCtrl::InsertColumn(int nCol, const char* lpszColumnHeading, int nFormat, int nWidth) {
  QTreeWidget* pTree = GetTreeWidget();
  ListViewWidget* pView = AsListView(pTree);
  if (!pView || nCol < 0) return -1;
  const int nAt = std::min(nCol, pView->m_nColumns);
  QTreeWidgetItem* pHeader = pView->headerItem();
  if (pView->m_nColumns > 0) {
    // Column 0 exists before any InsertColumn; later columns shift the texts to their right.
    const int nLast = pView->m_nColumns;
    pView->setColumnCount(nLast + 1);
    for (int n = 0; n < pView->topLevelItemCount(); ++n) {
      QTreeWidgetItem* pItem = pView->topLevelItem(n);
      for (int c = nLast; c > nAt; --c) pItem->setText(c, pItem->text(c - 1));
      pItem->setText(nAt, QString());
    }
    for (int c = nLast; c > nAt; --c) {
      pHeader->setText(c, pHeader->text(c - 1));
      pHeader->setTextAlignment(c,
                                pHeader->data(c - 1, Qt::TextAlignmentRole).value<Qt::Alignment>());
    }
  }
  ++pView->m_nColumns;
  pHeader->setText(nAt, pvui::QStringFromUtf8(lpszColumnHeading));
  const Qt::Alignment alignment = nFormat == LVCFMT_RIGHT    ? Qt::AlignRight
                                  : nFormat == LVCFMT_CENTER ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
  pHeader->setTextAlignment(nAt, alignment | Qt::AlignVCenter);
  if (nWidth >= 0) pView->setColumnWidth(nAt, nWidth);
  ApplyViewStyle();
  return nAt;
}

int CListCtrl::GetColumnCount() const {
  const ListViewWidget* pView = AsListView(GetTreeWidget());
  return pView ? pView->m_nColumns : 0;
}

int CListCtrl::InsertItem(int nItem, const char* lpszItem) {
  return InsertItem(nItem, lpszItem, 0);
}

int CListCtrl::InsertItem(int nItem, const char* lpszItem, int nImage) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = nItem;
  item.pszText = const_cast<char*>(lpszItem);
  item.iImage = nImage;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* pItem) {
  QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || !pItem || pItem->iItem < 0 || pItem->iSubItem != 0) return -1;
  const int nAt = std::min(pItem->iItem, pTree->topLevelItemCount());
  auto* pNew = new QTreeWidgetItem();
  pNew->setData(0, kImageRole, 0);
  pNew->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
  ApplyItemFields(pNew, *pItem, AsListView(pTree));
  pTree->insertTopLevelItem(nAt, pNew);
  if (pItem->mask & LVIF_STATE) SetItemState(nAt, pItem->state, pItem->stateMask);
  return nAt;
}

BOOL CListCtrl::DeleteItem(int nItem) {
  QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || nItem < 0 || nItem >= pTree->topLevelItemCount()) return FALSE;
  delete pTree->takeTopLevelItem(nItem);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  QTreeWidget* pTree = GetTreeWidget();
  if (!pTree) return FALSE;
  pTree->clear();
  return TRUE;
}

int CListCtrl::GetItemCount() const {
  const QTreeWidget* pTree = GetTreeWidget();
  return pTree ? pTree->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char* lpszText) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.pszText = const_cast<char*>(lpszText);
  return SetItem(&item);
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
  const QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || nItem < 0 || nItem >= pTree->topLevelItemCount() || nSubItem < 0 ||
      nSubItem >= pTree->columnCount())
    return std::string();
  return pTree->topLevelItem(nItem)->text(nSubItem).toStdString();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, char* lpszText, int nLen) const {
  if (!lpszText || nLen <= 0) return 0;
  return static_cast<int>(
      text::CopyToField(lpszText, static_cast<std::size_t>(nLen), GetItemText(nItem, nSubItem)));
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  item.lParam = static_cast<LPARAM>(dwData);
  return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEM item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

int CListCtrl::GetItemImage(int nItem) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nItem;
  return GetItem(&item) ? item.iImage : -1;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem) {
  QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || !pItem || pItem->iItem < 0 || pItem->iItem >= pTree->topLevelItemCount())
    return FALSE;
  if (pItem->iSubItem < 0 || pItem->iSubItem >= pTree->columnCount()) return FALSE;
  ApplyItemFields(pTree->topLevelItem(pItem->iItem), *pItem, AsListView(pTree));
  if (pItem->mask & LVIF_STATE) SetItemState(pItem->iItem, pItem->state, pItem->stateMask);
  return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const {
  const QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || !pItem || pItem->iItem < 0 || pItem->iItem >= pTree->topLevelItemCount() ||
      pItem->iSubItem < 0 || pItem->iSubItem >= pTree->columnCount())
    return FALSE;
  const QTreeWidgetItem* pSource = pTree->topLevelItem(pItem->iItem);
  if (pItem->mask & LVIF_TEXT) {
    if (!pItem->pszText || pItem->cchTextMax <= 0) return FALSE;
    text::CopyToField(pItem->pszText, static_cast<std::size_t>(pItem->cchTextMax),
                      pSource->text(pItem->iSubItem).toStdString());
  }
  if (pItem->mask & LVIF_IMAGE) pItem->iImage = pSource->data(0, kImageRole).toInt();
  if (pItem->mask & LVIF_PARAM)
    pItem->lParam = static_cast<LPARAM>(pSource->data(0, kDataRole).toULongLong());
  if (pItem->mask & LVIF_STATE) pItem->state = GetItemState(pItem->iItem, pItem->stateMask);
  return TRUE;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || nItem < 0 || nItem >= pTree->topLevelItemCount()) return FALSE;
  QTreeWidgetItem* pItem = pTree->topLevelItem(nItem);
  if (nMask & LVIS_FOCUSED) {
    if (nState & LVIS_FOCUSED)
      pTree->setCurrentItem(pItem, 0, QItemSelectionModel::NoUpdate);
    else if (pTree->currentItem() == pItem)
      pTree->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
  }
  if (nMask & LVIS_SELECTED) pItem->setSelected((nState & LVIS_SELECTED) != 0);
  return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
  const QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || nItem < 0 || nItem >= pTree->topLevelItemCount()) return 0;
  const QTreeWidgetItem* pItem = pTree->topLevelItem(nItem);
  UINT nState = 0;
  if (pItem->isSelected()) nState |= LVIS_SELECTED;
  if (pTree->currentItem() == pItem) nState |= LVIS_FOCUSED;
  return nState & nMask;
}

UINT CListCtrl::GetSelectedCount() const {
  UINT nCount = 0;
  for (int n = GetNextItem(-1, LVNI_SELECTED); n >= 0; n = GetNextItem(n, LVNI_SELECTED)) ++nCount;
  return nCount;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  const QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || nItem < -1) return -1;
  for (int n = nItem + 1; n < pTree->topLevelItemCount(); ++n) {
    const QTreeWidgetItem* pItem = pTree->topLevelItem(n);
    if ((nFlags & LVNI_SELECTED) && !pItem->isSelected()) continue;
    if ((nFlags & LVNI_FOCUSED) && pTree->currentItem() != pItem) continue;
    return n;
  }
  return -1;
}

// A position is the selected item's index + 1, so that null ends the sequence.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  const int nFirst = GetNextItem(-1, LVNI_SELECTED);
  return nFirst < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(nFirst) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& rPos) const {
  if (!rPos) return -1;
  const int nItem = static_cast<int>(reinterpret_cast<std::uintptr_t>(rPos) - 1);
  const int nNext = GetNextItem(nItem, LVNI_SELECTED);
  rPos = nNext < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(nNext) + 1);
  return nItem;
}

int CListCtrl::HitTest(POINT pt) const {
  const QTreeWidget* pTree = GetTreeWidget();
  if (!pTree) return -1;
  const QPoint inViewport = pTree->viewport()->mapFrom(pTree, QPoint(pt.x, pt.y));
  const QModelIndex index = pTree->indexAt(inViewport);
  return index.isValid() ? index.row() : -1;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
  QTreeWidget* pTree = GetTreeWidget();
  if (!pTree || !pfnCompare) return FALSE;
  struct Entry {
    QTreeWidgetItem* pItem;
    LPARAM lParam;
    bool bSelected;
  };
  std::vector<Entry> entries;
  for (int n = 0; n < pTree->topLevelItemCount(); ++n) {
    QTreeWidgetItem* pItem = pTree->topLevelItem(n);
    entries.push_back(
        {pItem, static_cast<LPARAM>(pItem->data(0, kDataRole).toULongLong()), pItem->isSelected()});
  }
  // A bottom-up merge sort that takes from the right run only when the comparison puts the left
  // item after the right one. Unlike std::sort it needs no strict ordering: a comparison that
  // answers 1 for equal items, or answers inconsistently, still gives every item exactly once.
  std::vector<Entry> scratch(entries.size());
  const LPARAM lParamSort = static_cast<LPARAM>(dwData);
  for (std::size_t nWidth = 1; nWidth < entries.size(); nWidth *= 2) {
    for (std::size_t nLeft = 0; nLeft < entries.size(); nLeft += 2 * nWidth) {
      const std::size_t nMid = std::min(nLeft + nWidth, entries.size());
      const std::size_t nEnd = std::min(nLeft + 2 * nWidth, entries.size());
      std::size_t i = nLeft, j = nMid, k = nLeft;
      while (i < nMid && j < nEnd) {
        if (pfnCompare(entries[i].lParam, entries[j].lParam, lParamSort) > 0)
          scratch[k++] = entries[j++];
        else
          scratch[k++] = entries[i++];
      }
      while (i < nMid) scratch[k++] = entries[i++];
      while (j < nEnd) scratch[k++] = entries[j++];
    }
    entries.swap(scratch);
  }
  // A comparison that changed the list leaves it as the comparison left it.
  pTree = GetTreeWidget();
  if (!pTree || pTree->topLevelItemCount() != static_cast<int>(entries.size())) return FALSE;
  QSet<QTreeWidgetItem*> present;
  for (int n = 0; n < pTree->topLevelItemCount(); ++n) present.insert(pTree->topLevelItem(n));
  for (const Entry& entry : entries) {
    if (!present.contains(entry.pItem)) return FALSE;
  }
  QTreeWidgetItem* pCurrent = pTree->currentItem();
  // All rows out and back in one step each: a row at a time costs the view a pass over all the
  // others for every row.
  pTree->invisibleRootItem()->takeChildren();
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(static_cast<qsizetype>(entries.size()));
  for (const Entry& entry : entries) sorted.append(entry.pItem);
  pTree->addTopLevelItems(sorted);
  // Rows come back unselected; finding a row's place costs a pass over the rows, so only the
  // selected ones are looked for.
  for (const Entry& entry : entries) {
    if (entry.bSelected) entry.pItem->setSelected(true);
  }
  if (pCurrent) pTree->setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
  return TRUE;
}
