// Draws the new-discussion dialog over the demo directory's users into a PNG, for a person to
// look at: member_dialog_preview OUT.png [FILTER] [CHOSEN...]. Run it under xvfb-run -a; not a
// test.
#include "host/dialogs/MemberDialog.h"
#include "host/directory/DemoDirectory.h"
#include "host/modules/FacePictures.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: member_dialog_preview OUT.png [FILTER] [CHOSEN...]\n");
    return 2;
  }
  QTemporaryDir folder;
  std::string error;
  std::unique_ptr<CHostDirectory> pDirectory =
      folder.isValid()
          ? CHostDirectory::Open(folder.filePath("directory.sqlite").toStdString(), &error)
          : nullptr;
  if (!pDirectory || !SeedDemoDirectory(*pDirectory, 88, &error)) {
    std::fprintf(stderr, "member_dialog_preview: %s\n", error.c_str());
    return 1;
  }
  std::vector<CDirectoryUser> users = pDirectory->Users();
  std::erase_if(users, [](const CDirectoryUser& u) { return u.nUin == 88; });
  std::vector<int32_t> chosen;
  for (int i = 3; i < argc; ++i) {
    bool bNumber = false;
    chosen.push_back(QString::fromLocal8Bit(argv[i]).toInt(&bNumber));
    if (!bNumber || chosen.back() <= 0) {
      std::fprintf(stderr, "member_dialog_preview: %s is not a user number\n", argv[i]);
      return 2;
    }
  }
  CMemberDialog dialog(
      nullptr, CMemberDialog::Mode::kNew, QStringLiteral("新建讨论"), users, {},
      [](const CDirectoryUser& user) { return DrawFaceOf(user, CMemberList::kFaceSize); });
  for (int32_t nUin : chosen)
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
      if (CMemberList::UinOf(dialog.List()->topLevelItem(i)) == nUin)
        dialog.List()->topLevelItem(i)->setCheckState(0, Qt::Checked);
  dialog.show();
  if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
  if (argc > 2) dialog.FilterBox()->setText(QString::fromUtf8(argv[2]));
  QTest::qWait(100);
  if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "member_dialog_preview: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
