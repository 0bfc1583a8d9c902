#include "platform/richedit/ole/OleObjects.h"

#include "platform/richedit/ole/LinkObject.h"
#include "platform/richedit/ole/PictureObject.h"
#include "platform/ui/kernel/Services.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "tests/support/RecordingUiServices.h"

namespace {

using pvtest::CRecordingUiServices;

// The result must outlive the call that reads its c_str(); as a temporary in the argument list it
// lasts until the full call ends.
std::u16string Wide(const QString& szPath) {
  return szPath.toStdU16String();
}

class OleCreate : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test writes to a directory that
  // wasn't made.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const char* szName) const { return dir.filePath(QString::fromUtf8(szName)); }
  QTemporaryDir dir;
};

TEST_F(OleCreate, APictureFileBecomesAPictureObjectOfItsSize) {
  QImage image(48, 24, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  ASSERT_TRUE(image.save(Path("pic.png")));
  IOleObject* pObject = nullptr;
  ASSERT_EQ(S_OK, OleCreateFromFile(GUID_NULL, Wide(Path("pic.png")).c_str(), IID_IOleObject,
                                    OLERENDER_DRAW, nullptr, nullptr, nullptr,
                                    reinterpret_cast<void**>(&pObject)));
  ASSERT_NE(nullptr, pObject);
  CLSID clsid{};
  EXPECT_EQ(S_OK, pObject->GetUserClassID(&clsid));
  EXPECT_EQ(richedit::CLSID_PictureObject, clsid);
  SIZEL sizel{};
  EXPECT_EQ(S_OK, pObject->GetExtent(DVASPECT_CONTENT, &sizel));
  // HIMETRIC is 2540 units to the inch: 48 * 2540 / 96 = 1270, and 24 * 2540 / 96 = 635.
  EXPECT_EQ(1270, sizel.cx);  // 48 pixels at 96 dpi
  EXPECT_EQ(635, sizel.cy);
  EXPECT_EQ(0u, pObject->Release());
}

TEST_F(OleCreate, OtherFilesNeedThePackageClass) {
  QFile file(Path("notes.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("plain words");
  file.close();
  // Starts as a non-null dummy, so the null check below proves that a failed call clears the
  // output.
  IOleObject* pObject = reinterpret_cast<IOleObject*>(1);
  EXPECT_EQ(REGDB_E_CLASSNOTREG, OleCreateFromFile(GUID_NULL, Wide(Path("notes.txt")).c_str(),
                                                   IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                                   nullptr, reinterpret_cast<void**>(&pObject)));
  EXPECT_EQ(nullptr, pObject);
  EXPECT_TRUE(FAILED(OleCreateFromFile(GUID_NULL, Wide(Path("missing.png")).c_str(), IID_IOleObject,
                                       OLERENDER_DRAW, nullptr, nullptr, nullptr,
                                       reinterpret_cast<void**>(&pObject))));
  EXPECT_EQ(nullptr, pObject);
  // Naming the picture class skips the choice by file content, so text fails as a bad argument,
  // not as an unregistered class.
  EXPECT_EQ(E_INVALIDARG,
            OleCreateFromFile(richedit::CLSID_PictureObject, Wide(Path("notes.txt")).c_str(),
                              IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, nullptr,
                              reinterpret_cast<void**>(&pObject)));
}

// An empty file is enough, as the link is checked by its path alone.
TEST_F(OleCreate, ALinkOpensItsFileOnThePrimaryVerb) {
  QFile file(Path("report.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  CRecordingUiServices services;
  CUiServicesScope scope(&services);
  IOleObject* pObject = nullptr;
  ASSERT_EQ(S_OK,
            OleCreateLinkToFile(Wide(Path("report.pdf")).c_str(), IID_IOleObject, OLERENDER_DRAW,
                                nullptr, nullptr, nullptr, reinterpret_cast<void**>(&pObject)));
  SIZEL sizel{};
  EXPECT_EQ(S_OK, pObject->GetExtent(DVASPECT_ICON, &sizel));
  EXPECT_GT(sizel.cx, 0);
  EXPECT_EQ(S_OK, pObject->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr));
  ASSERT_EQ(1u, services.Calls().size());
  EXPECT_NE(std::string::npos, services.Calls()[0].find("report.pdf"));
  // An unknown verb gets a success code of its own, so the test compares the exact value; the call
  // count staying at 1 shows that nothing was opened again.
  EXPECT_EQ(OLEOBJ_S_INVALIDVERB, pObject->DoVerb(7, nullptr, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(1u, services.Calls().size());
  EXPECT_EQ(0u, pObject->Release());
}

}  // namespace
