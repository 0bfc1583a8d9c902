#include "platform/ui/ListBox.h"

#include "platform/ui/DC.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kHeightRole = Qt::UserRole + 1;

DWORD StyleOf(QWidget* pList) {
  CWnd* pWnd = CWnd::FromHandle(pList);
  return pWnd ? pWnd->GetStyle() : 0;
}

bool IsOwnerDrawn(QWidget* pList) {
  return (StyleOf(pList) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// The window that measures and draws a list's rows: its owner (the parent unless set).
CWnd* OwnerOf(QWidget* pList) {
  CWnd* pWnd = CWnd::FromHandle(pList);
  return pWnd ? pWnd->GetOwner() : nullptr;
}

// Rows of an owner-drawn list: the owner paints them, at the height it measured.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  explicit OwnerDrawDelegate(QListWidget* pList) : QStyledItemDelegate(pList), m_pList(pList) {}

  void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!IsOwnerDrawn(m_pList)) {
      QStyledItemDelegate::paint(pPainter, option, index);
      return;
    }
    CWnd* pOwner = OwnerOf(m_pList);
    if (!pOwner) return;
    pPainter->save();
    CDC dc(pPainter);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(ControlIdOf(m_pList));
    dis.itemID = static_cast<UINT>(index.row());
    dis.itemAction = ODA_DRAWENTIRE;
    if (option.state & QStyle::State_Selected) dis.itemState |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) dis.itemState |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled)) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_pList;
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RECT{option.rect.left(), option.rect.top(), option.rect.right() + 1,
                      option.rect.bottom() + 1};
    dis.itemData = static_cast<std::uintptr_t>(index.data(kDataRole).toULongLong());
    pOwner->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    pPainter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!IsOwnerDrawn(m_pList)) return QStyledItemDelegate::sizeHint(option, index);
    const QVariant height = index.data(kHeightRole);
    return QSize(m_pList->viewport()->width(),
                 height.isValid() ? height.toInt() : m_pList->fontMetrics().height());
  }

 private:
  QListWidget* m_pList;
};

// The list box widget of the layer: a QListWidget with the system's notifications.
class ListBoxWidget : public QListWidget {
 public:
  explicit ListBoxWidget(QWidget* pParent) : QListWidget(pParent) {
    setItemDelegate(new OwnerDrawDelegate(this));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
      if (m_nUserInput > 0) SendControlCommand(this, LBN_SELCHANGE);
    });
  }

  int m_nFixedHeight = -1;  // the measured height of a fixed owner-drawn list, -1 before

 protected:
  // Selection changes made while the user's input is handled are the user's.
  void mousePressEvent(QMouseEvent* pEvent) override {
    ++m_nUserInput;
    QListWidget::mousePressEvent(pEvent);
    --m_nUserInput;
  }
  void mouseMoveEvent(QMouseEvent* pEvent) override {
    ++m_nUserInput;
    QListWidget::mouseMoveEvent(pEvent);
    --m_nUserInput;
  }
  void keyPressEvent(QKeyEvent* pEvent) override {
    ++m_nUserInput;
    QListWidget::keyPressEvent(pEvent);
    --m_nUserInput;
  }
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override {
    const bool bLeft = pEvent->button() == Qt::LeftButton;
    QPointer<ListBoxWidget> self(this);
    QListWidget::mouseDoubleClickEvent(pEvent);
    if (self && bLeft) SendControlCommand(this, LBN_DBLCLK);
  }

 private:
  // How many input handlers are running. A count rather than a flag, so that the end of a nested
  // handler does not close the outer one.
  int m_nUserInput = 0;
};

}  // namespace

QWidget* CListBox::CreateControlWidget(QWidget* pParent) {
  return new ListBoxWidget(pParent);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (m_hWnd || !pParentWnd || !pParentWnd->GetWidget()) return FALSE;
  if (!AttachNewControl(this, CreateControlWidget(pParentWnd->GetWidget()), rect, nID, dwStyle))
    return FALSE;
  const DWORD dwOwn = LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS;
  // Replaces only these four bits: those missing from dwStyle are cleared, and the other style
  // bits stay as they are.
  ModifyStyle(dwOwn, dwStyle & dwOwn);
  return TRUE;
}

// Null when there is no widget or it is not a QListWidget, so callers check before use.
QListWidget* CListBox::GetListWidget() const {
  return qobject_cast<QListWidget*>(GetWidget());
}

int CListBox::AddString(const char* lpszItem) {
  return InsertString(-1, lpszItem);
}

int CListBox::InsertString(int nIndex, const char* lpszItem) {
  QListWidget* pList = GetListWidget();
  if (!pList || nIndex < -1 || nIndex > pList->count()) return LB_ERR;
  const int nAt = nIndex == -1 ? pList->count() : nIndex;
  auto* pItem = new QListWidgetItem(lpszItem ? QString::fromUtf8(lpszItem) : QString());
  pItem->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
  pList->insertItem(nAt, pItem);
  MeasureRow(nAt);
  return nAt;
}

void CListBox::MeasureRow(int nIndex) {
  QListWidget* pList = GetListWidget();
  const DWORD dwStyle = GetStyle();
  if (!pList || !(dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) return;
  auto* pOurs = dynamic_cast<ListBoxWidget*>(pList);
  QListWidgetItem* pItem = pList->item(nIndex);
  if (!(dwStyle & LBS_OWNERDRAWVARIABLE) && pOurs && pOurs->m_nFixedHeight >= 0) {
    pItem->setData(kHeightRole, pOurs->m_nFixedHeight);
    return;
  }
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_LISTBOX;
  mis.CtlID = static_cast<UINT>(GetDlgCtrlID());
  mis.itemID = static_cast<UINT>(nIndex);
  mis.itemWidth = static_cast<UINT>(pList->viewport()->width());
  mis.itemHeight = static_cast<UINT>(pList->fontMetrics().height());
  mis.itemData = static_cast<std::uintptr_t>(pItem->data(kDataRole).toULongLong());
  QPointer<QListWidget> guard(pList);
  if (CWnd* pOwner = GetOwner())
    pOwner->SendMessage(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // The owner may have changed the list while measuring; the row is looked up again.
  if (!guard || nIndex >= pList->count()) return;
  const int nHeight = static_cast<int>(std::min<UINT>(mis.itemHeight, 0x7FFF));
  pList->item(nIndex)->setData(kHeightRole, nHeight);
  if (!(dwStyle & LBS_OWNERDRAWVARIABLE) && pOurs) pOurs->m_nFixedHeight = nHeight;
}

int CListBox::DeleteString(UINT nIndex) {
  QListWidget* pList = GetListWidget();
  if (!pList || nIndex >= static_cast<UINT>(pList->count())) return LB_ERR;
  delete pList->takeItem(static_cast<int>(nIndex));
  return pList->count();
}

void CListBox::ResetContent() {
  if (QListWidget* pList = GetListWidget()) pList->clear();
}

int CListBox::GetCount() const {
  const QListWidget* pList = GetListWidget();
  return pList ? pList->count() : LB_ERR;
}

int CListBox::GetCurSel() const {
  const QListWidget* pList = GetListWidget();
  if (!pList) return LB_ERR;
  // Asks for the selection and not for Qt's current row, because a row can stay current after
  // clearSelection.
  const QList<QListWidgetItem*> selected = pList->selectedItems();
  return selected.isEmpty() ? LB_ERR : pList->row(selected.first());
}

int CListBox::SetCurSel(int nSelect) {
  QListWidget* pList = GetListWidget();
  if (!pList) return LB_ERR;
  if (nSelect < 0 || nSelect >= pList->count()) {
    pList->clearSelection();
    return LB_ERR;
  }
  pList->setCurrentRow(nSelect, QItemSelectionModel::ClearAndSelect);
  return nSelect;
}

int CListBox::GetText(int nIndex, std::string& rString) const {
  rString.clear();
  const QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count()) return LB_ERR;
  rString = pList->item(nIndex)->text().toStdString();
  return static_cast<int>(rString.size());
}

int CListBox::GetTextLen(int nIndex) const {
  std::string text;
  return GetText(nIndex, text);
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData) {
  QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count()) return LB_ERR;
  pList->item(nIndex)->setData(kDataRole, QVariant::fromValue<qulonglong>(dwItemData));
  return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const {
  const QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count()) return static_cast<DWORD_PTR>(LB_ERR);
  return static_cast<DWORD_PTR>(pList->item(nIndex)->data(kDataRole).toULongLong());
}

int CListBox::GetItemHeight(int nIndex) const {
  const QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count()) return LB_ERR;
  const QVariant height = pList->item(nIndex)->data(kHeightRole);
  if (height.isValid()) return height.toInt();
  return pList->visualItemRect(pList->item(nIndex)).height();
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count() || cyItemHeight > 0x7FFF) return LB_ERR;
  pList->item(nIndex)->setData(kHeightRole, static_cast<int>(cyItemHeight));
  return 0;
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  const QListWidget* pList = GetListWidget();
  if (!pList || !lpRect || nIndex < 0 || nIndex >= pList->count()) return LB_ERR;
  const QRect rect = pList->visualItemRect(pList->item(nIndex));
  *lpRect = RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
  return 0;
}

int CListBox::GetTopIndex() const {
  const QListWidget* pList = GetListWidget();
  if (!pList || pList->count() == 0) return 0;
  // The row under the viewport's top left corner counts, even when its upper part is scrolled out
  // of view.
  const QListWidgetItem* pTop = pList->itemAt(0, 0);
  return pTop ? pList->row(pTop) : 0;
}

int CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  bOutside = TRUE;
  const QListWidget* pList = GetListWidget();
  if (!pList || pList->count() == 0) return LB_ERR;
  if (const QListWidgetItem* pItem = pList->itemAt(pt.x, pt.y)) {
    bOutside = FALSE;
    return pList->row(pItem);
  }
  // Off every row: the nearest one by height.
  int nBest = 0;
  int nBestDistance = -1;
  for (int n = 0; n < pList->count(); ++n) {
    const QRect rect = pList->visualItemRect(pList->item(n));
    const int nDistance = pt.y < rect.top()      ? rect.top() - pt.y
                          : pt.y > rect.bottom() ? pt.y - rect.bottom()
                                                 : 0;
    if (nBestDistance < 0 || nDistance < nBestDistance) {
      nBest = n;
      nBestDistance = nDistance;
    }
  }
  return nBest;
}

void CListBox::DrawItem(DRAWITEMSTRUCT*) {}

void CListBox::MeasureItem(MEASUREITEMSTRUCT*) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM && lParam) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_MEASUREITEM && lParam) {
    MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
