#include "platform/ui/controls/Static.h"

#include "platform/ui/kernel/QtText.h"

#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr char kIconProperty[] = "pvStaticIcon";

// The static widget of the layer: a QLabel that sends clicks with SS_NOTIFY.
class StaticWidget : public QLabel {
 public:
  explicit StaticWidget(QWidget* pParent) : QLabel(pParent) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* pEvent) override {
    const bool bClick =
        pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint());
    QPointer<StaticWidget> self(this);
    QLabel::mouseReleaseEvent(pEvent);
    if (self && bClick && Notifies()) SendControlCommand(this, STN_CLICKED);
  }
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override {
    const bool bLeft = pEvent->button() == Qt::LeftButton;
    QPointer<StaticWidget> self(this);
    QLabel::mouseDoubleClickEvent(pEvent);
    if (self && bLeft && Notifies()) SendControlCommand(this, STN_DBLCLK);
  }

 private:
  bool Notifies() {
    CWnd* pWnd = CWnd::FromHandle(this);
    return pWnd && (pWnd->GetStyle() & SS_NOTIFY);
  }
};

}  // namespace

QWidget* CStatic::CreateControlWidget(QWidget* pParent) {
  return new StaticWidget(pParent);
}

BOOL CStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID) {
  if (m_hWnd || !pParentWnd || !pParentWnd->GetWidget()) return FALSE;
  auto* pLabel = static_cast<QLabel*>(CreateControlWidget(pParentWnd->GetWidget()));
  pLabel->setText(pvui::QStringFromUtf8(lpszText));
  if (!AttachNewControl(this, pLabel, rect, nID, dwStyle)) return FALSE;
  ModifyStyle(SS_NOTIFY, dwStyle & SS_NOTIFY);
  return TRUE;
}

QLabel* CStatic::GetLabel() const {
  return qobject_cast<QLabel*>(GetWidget());
}

HICON CStatic::SetIcon(HICON hIcon) {
  QLabel* pLabel = GetLabel();
  if (!pLabel) return nullptr;
  HICON hOld = GetIcon();
  pLabel->setProperty(kIconProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hIcon)));
  if (hIcon)
    pLabel->setPixmap(static_cast<const QIcon*>(hIcon)->pixmap(pLabel->size()));
  else
    pLabel->setPixmap(QPixmap());
  return hOld;
}

HICON CStatic::GetIcon() const {
  const QLabel* pLabel = GetLabel();
  if (!pLabel) return nullptr;
  return reinterpret_cast<HICON>(pLabel->property(kIconProperty).value<quintptr>());
}
