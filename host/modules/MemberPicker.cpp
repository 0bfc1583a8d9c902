#include "host/modules/MemberPicker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

std::optional<CMemberChoice> CQtMemberPicker::PickMembers(
    HWND hOwner, const std::string& caption, const std::vector<CDirectoryUser>& candidates,
    const CMemberChoice& current) {
  QDialog dialog(static_cast<QWidget*>(hOwner));
  dialog.setWindowTitle(QString::fromStdString(caption));
  auto* pLayout = new QVBoxLayout(&dialog);
  auto* pTitle = new QLineEdit(QString::fromStdString(current.title), &dialog);
  pTitle->setPlaceholderText(QStringLiteral("讨论标题"));
  pLayout->addWidget(pTitle);
  auto* pList = new QListWidget(&dialog);
  for (const CDirectoryUser& user : candidates) {
    auto* pItem = new QListWidgetItem(
        QStringLiteral("%1(%2)").arg(QString::fromStdString(user.name)).arg(user.nUin), pList);
    pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
    const bool bChosen = std::find(current.members.begin(), current.members.end(), user.nUin) !=
                         current.members.end();
    pItem->setCheckState(bChosen ? Qt::Checked : Qt::Unchecked);
    pItem->setData(Qt::UserRole, user.nUin);
  }
  pLayout->addWidget(pList);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(pButtons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(pButtons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  pLayout->addWidget(pButtons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  CMemberChoice choice{pTitle->text().toStdString(), {}};
  for (int i = 0; i < pList->count(); ++i)
    if (pList->item(i)->checkState() == Qt::Checked)
      choice.members.push_back(pList->item(i)->data(Qt::UserRole).toInt());
  return choice;
}
