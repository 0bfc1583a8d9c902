#include "platform/ui/controls/Button.h"

#include <QCheckBox>
#include <QPushButton>

QAbstractButton* CButton::GetButton() const {
  return qobject_cast<QAbstractButton*>(GetWidget());
}

void CButton::SetCheck(int nCheck) {
  QAbstractButton* pButton = GetButton();
  if (!pButton || qobject_cast<QPushButton*>(pButton)) return;
  if (auto* pCheckBox = qobject_cast<QCheckBox*>(pButton)) {
    if (nCheck == BST_INDETERMINATE) {
      pCheckBox->setTristate(true);
      pCheckBox->setCheckState(Qt::PartiallyChecked);
      return;
    }
    pCheckBox->setCheckState(nCheck == BST_CHECKED ? Qt::Checked : Qt::Unchecked);
    return;
  }
  pButton->setChecked(nCheck == BST_CHECKED);
}

int CButton::GetCheck() const {
  const QAbstractButton* pButton = GetButton();
  if (!pButton || qobject_cast<const QPushButton*>(pButton)) return BST_UNCHECKED;
  if (auto* pCheckBox = qobject_cast<const QCheckBox*>(pButton)) {
    switch (pCheckBox->checkState()) {
      case Qt::Checked:
        return BST_CHECKED;
      case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
      default:
        return BST_UNCHECKED;
    }
  }
  return pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
