// The host's own file object class behind the filter: a dropped file becomes an attached file
// that knows its size, which is what the window adds up before it sends.
#include "embedding/DropFilter.h"

#include "host/fileobject/FileObjectClass.h"
#include "kestrum/IFileObject.h"
#include "platform/richedit/ole/DataObject.h"
#include "tests/embedding/EditorHost.h"

#include <gtest/gtest.h>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>
#include <string>

namespace {

class HostFileObjectTest : public testing::Test {
 protected:
  // The class is served only while the test runs, so the fake of the other tests is found then.
  void SetUp() override { ASSERT_EQ(RegisterFileObjectClass(), S_OK); }
  void TearDown() override { RevokeFileObjectClass(); }
};

// The file's name as the file manager writes it in the URI list, and its bytes on disk: one of
// them no UTF-8, which the object must still read.
TEST_F(HostFileObjectTest, DroppedFileBecomesAnAttachedFileOfItsSize) {
  const struct {
    const char* lpszUriName;
    const char* lpszFileName;
  } cases[] = {{"minutes.txt", "minutes.txt"}, {"caf%E9.txt", "caf\xE9.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lpszUriName);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strFolder = dir.path().toStdString();
    std::ofstream(strFolder + "/" + c.lpszFileName) << std::string(1234, 'm');
    pvtest::CEditorHost<CRichEditCtrl> host;
    QMimeData data;
    data.setData("text/uri-list",
                 "file://" + QUrl::toPercentEncoding(QByteArray::fromStdString(strFolder), "/") +
                     "/" + c.lpszUriName + "\r\n");
    ComPtr<IDataObject> pData = richedit::CreateMimeDataObject(&data);
    CLIPFORMAT cf = 0;

    EXPECT_EQ(QueryAcceptData(host.Edit(), pData.Get(), &cf, RECO_DROP, TRUE, nullptr), S_FALSE);

    ASSERT_EQ(host.ObjectCount(), 1);
    REOBJECT reo;
    ASSERT_TRUE(host.ObjectRecord(0, &reo));
    ComPtr<IOleObject> pObject = host.ObjectAt(0);
    EXPECT_EQ(reo.clsid, CLSID_FileObject);
    EXPECT_EQ(reo.dvaspect, DVASPECT_ICON);
    auto pFile = ComPtr<IFileObject>::Query(pObject.Get(), IID_IFileObject);
    ASSERT_TRUE(pFile);
    LONG nSize = 0;
    EXPECT_EQ(pFile->GetFileSize(&nSize), S_OK);
    EXPECT_EQ(nSize, 1234);
  }
}

}  // namespace
