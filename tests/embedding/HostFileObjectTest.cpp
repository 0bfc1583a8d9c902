// The host's own file object class behind the filter: a dropped file becomes an attached file
// that knows its size, which is what the window adds up before it sends.
#include "embedding/DropFilter.h"

#include "host/fileobject/FileObjectClass.h"
#include "kestrum/FileObject.h"
#include "platform/richedit/DataObject.h"
#include "tests/embedding/EditorHost.h"

#include <gtest/gtest.h>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>
#include <string>

namespace {

TEST(HostFileObjectTest, DroppedFileBecomesAnAttachedFileOfItsSize) {
  ASSERT_EQ(RegisterFileObjectClass(), S_OK);
  {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strPath = dir.filePath("minutes.txt").toStdString();
    std::ofstream(strPath) << std::string(1234, 'm');
    kwtest::CEditorHost<CRichEditCtrl> host;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(strPath))});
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
  RevokeFileObjectClass();
}

}  // namespace
