#include "platform/ui/controls/OwnerDrawItems.h"

#include "platform/ui/kernel/ControlNotify.h"
#include "platform/ui/gdi/DC.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>

namespace pvui {
namespace {

constexpr char kFixedHeightProperty[] = "pvOwnerDrawFixedHeight";

DWORD StyleOf(QWidget* pControl) {
  CWnd* pWnd = CWnd::FromHandle(pControl);
  return pWnd ? pWnd->GetStyle() : 0;
}

// The delegate of an owner-drawn control's rows: the owner paints them at the measured height.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(QAbstractItemView* pView, QWidget* pControl, UINT nCtlType)
      : QStyledItemDelegate(pView), m_pView(pView), m_pControl(pControl), m_nCtlType(nCtlType) {}

  void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!m_pControl || !IsOwnerDrawn(m_pControl)) {
      QStyledItemDelegate::paint(pPainter, option, index);
      return;
    }
    CWnd* pWnd = CWnd::FromHandle(m_pControl);
    CWnd* pOwner = pWnd ? pWnd->GetOwner() : nullptr;
    if (!pOwner) return;
    pPainter->save();
    CDC dc(pPainter);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = m_nCtlType;
    dis.CtlID = static_cast<UINT>(ControlIdOf(m_pControl));
    dis.itemID = static_cast<UINT>(index.row());
    dis.itemAction = ODA_DRAWENTIRE;
    if (option.state & QStyle::State_Selected) dis.itemState |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) dis.itemState |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled)) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = m_pControl.data();
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = RectFromQRect(option.rect);
    dis.itemData = static_cast<std::uintptr_t>(index.data(kItemDataRole).toULongLong());
    pOwner->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    pPainter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!m_pControl || !IsOwnerDrawn(m_pControl))
      return QStyledItemDelegate::sizeHint(option, index);
    const QVariant height = index.data(kItemHeightRole);
    return QSize(m_pView->viewport()->width(),
                 height.isValid() ? height.toInt() : m_pView->fontMetrics().height());
  }

 private:
  QAbstractItemView* m_pView;
  QPointer<QWidget> m_pControl;
  UINT m_nCtlType;
};

}  // namespace

bool IsOwnerDrawn(QWidget* pControl) {
  return (StyleOf(pControl) & (kOwnerDrawFixed | kOwnerDrawVariable)) != 0;
}

void InstallOwnerDrawDelegate(QAbstractItemView* pView, QWidget* pControl, UINT nCtlType) {
  if (!pView || dynamic_cast<OwnerDrawDelegate*>(pView->itemDelegate())) return;
  pView->setItemDelegate(new OwnerDrawDelegate(pView, pControl, nCtlType));
}

void MeasureOwnerDrawnRow(CWnd* pControl, QAbstractItemModel* pModel, int nRow, UINT nCtlType,
                          int nWidth, int nDefaultHeight) {
  QWidget* pWidget = pControl ? pControl->GetWidget() : nullptr;
  if (!pWidget || !pModel || nRow < 0 || nRow >= pModel->rowCount()) return;
  const DWORD dwStyle = pControl->GetStyle();
  if (!(dwStyle & (kOwnerDrawFixed | kOwnerDrawVariable))) return;
  const bool bVariable = (dwStyle & kOwnerDrawVariable) != 0;
  const QVariant fixed = pWidget->property(kFixedHeightProperty);
  if (!bVariable && fixed.isValid()) {
    pModel->setData(pModel->index(nRow, 0), fixed.toInt(), kItemHeightRole);
    return;
  }
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = nCtlType;
  mis.CtlID = static_cast<UINT>(ControlIdOf(pWidget));
  mis.itemID = static_cast<UINT>(nRow);
  mis.itemWidth = static_cast<UINT>(std::max(0, nWidth));
  mis.itemHeight = static_cast<UINT>(std::max(0, nDefaultHeight));
  mis.itemData =
      static_cast<std::uintptr_t>(pModel->index(nRow, 0).data(kItemDataRole).toULongLong());
  QPointer<QWidget> guard(pWidget);
  if (CWnd* pOwner = pControl->GetOwner())
    pOwner->SendMessage(WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  // The owner may have changed the control while measuring: the row is looked up again.
  if (!guard || nRow >= pModel->rowCount()) return;
  const int nHeight = static_cast<int>(std::min<UINT>(mis.itemHeight, 0x7FFF));
  pModel->setData(pModel->index(nRow, 0), nHeight, kItemHeightRole);
  if (!bVariable) guard->setProperty(kFixedHeightProperty, nHeight);
}

}  // namespace pvui
