#include "host/modules/MemberPicker.h"

#include "host/dialogs/MemberDialog.h"
#include "host/modules/FacePictures.h"

#include <QApplication>

namespace {

// The owner the plug-in names, when it is a widget that is there.
QWidget* LiveWidget(HWND hOwner) {
  if (!hOwner) return nullptr;
  auto* pOwner = static_cast<QWidget*>(hOwner);
  return QApplication::allWidgets().contains(pOwner) ? pOwner : nullptr;
}

}  // namespace

std::optional<CMemberChoice> CQtMemberPicker::PickMembers(
    HWND hOwner, const std::string& caption, const std::vector<CDirectoryUser>& candidates,
    const CMemberChoice& current) {
  const bool bEdit = !current.members.empty() || !current.title.empty();
  CMemberDialog dialog(
      LiveWidget(hOwner), bEdit ? CMemberDialog::Mode::kEdit : CMemberDialog::Mode::kNew,
      QString::fromStdString(caption), candidates, current,
      [](const CDirectoryUser& user) { return DrawFaceOf(user, CMemberList::kFaceSize); });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}
