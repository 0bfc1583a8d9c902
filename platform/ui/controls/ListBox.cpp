#include "platform/ui/controls/ListBox.h"

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/controls/OwnerDrawItems.h"
#include "platform/ui/kernel/QtText.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>

namespace {

using pvui::kItemDataRole;
using pvui::kItemHeightRole;

// The list box widget of the layer: a QListWidget with the system's notifications.
class ListBoxWidget : public QListWidget {
 public:
  explicit ListBoxWidget(QWidget* pParent) : QListWidget(pParent) {
    pvui::InstallOwnerDrawDelegate(this, this, ODT_LISTBOX);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
      if (m_nUserInput > 0) SendControlCommand(this, LBN_SELCHANGE);
    });
  }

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
    // A list box has no copy of its own: Qt's would put the current row's text on the
    // clipboard, over what the user had there. The key goes on to the parent.
    if (pEvent->matches(QKeySequence::Copy)) {
      pEvent->ignore();
      return;
    }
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
  ModifyStyle(dwOwn, dwStyle & dwOwn);
  return TRUE;
}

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
  auto* pItem = new QListWidgetItem(pvui::QStringFromUtf8(lpszItem));
  pItem->setData(kItemDataRole, QVariant::fromValue<qulonglong>(0));
  pList->insertItem(nAt, pItem);
  MeasureRow(nAt);
  return nAt;
}

void CListBox::MeasureRow(int nIndex) {
  if (QListWidget* pList = GetListWidget())
    pvui::MeasureOwnerDrawnRow(this, pList->model(), nIndex, ODT_LISTBOX,
                               pList->viewport()->width(), pList->fontMetrics().height());
}

int CListBox::DeleteString(UINT nIndex) {
  QListWidget* pList = GetListWidget();
  if (!pList || nIndex >= static_cast<UINT>(pList->count())) return LB_ERR;
  const bool bWasSelected = pList->item(static_cast<int>(nIndex))->isSelected();
  delete pList->takeItem(static_cast<int>(nIndex));
  // Deleting the selected row leaves no selection (Qt would select a neighbour).
  if (bWasSelected) pList->clearSelection();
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
  pList->item(nIndex)->setData(kItemDataRole, QVariant::fromValue<qulonglong>(dwItemData));
  return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const {
  const QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count()) return static_cast<DWORD_PTR>(LB_ERR);
  return static_cast<DWORD_PTR>(pList->item(nIndex)->data(kItemDataRole).toULongLong());
}

int CListBox::GetItemHeight(int nIndex) const {
  const QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count()) return LB_ERR;
  const QVariant height = pList->item(nIndex)->data(kItemHeightRole);
  if (height.isValid()) return height.toInt();
  return pList->visualItemRect(pList->item(nIndex)).height();
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight) {
  QListWidget* pList = GetListWidget();
  if (!pList || nIndex < 0 || nIndex >= pList->count() || cyItemHeight > 0x7FFF) return LB_ERR;
  pList->item(nIndex)->setData(kItemHeightRole, static_cast<int>(cyItemHeight));
  return 0;
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  const QListWidget* pList = GetListWidget();
  if (!pList || !lpRect || nIndex < 0 || nIndex >= pList->count()) return LB_ERR;
  *lpRect = RectFromQRect(pList->visualItemRect(pList->item(nIndex)));
  return 0;
}

int CListBox::GetTopIndex() const {
  const QListWidget* pList = GetListWidget();
  if (!pList || pList->count() == 0) return 0;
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
  long long nBestDistance = -1;
  const long long y = pt.y;  // the distances may span more than an int
  for (int n = 0; n < pList->count(); ++n) {
    const QRect rect = pList->visualItemRect(pList->item(n));
    const long long nDistance = y < rect.top()      ? rect.top() - y
                                : y > rect.bottom() ? y - rect.bottom()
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
  if (pvui::HandOwnerDrawToControl(this, message, lParam, pResult)) return TRUE;
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
