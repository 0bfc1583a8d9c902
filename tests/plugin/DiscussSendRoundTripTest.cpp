// A message on its whole way: typed with a picture and an attached file, sent through the host,
// handed back by the host as an incoming item with the message file, stored and shown.
#include "host/fileobject/FileObjectClass.h"
#include "kestrum/IFileObject.h"
#include "plugin/EditorObjects.h"
#include "tests/plugin/DiscussSendFixture.h"
#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using pvtest::DiscussSendTest;

class SendRoundTripTest : public DiscussSendTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterFileObjectClass(), S_OK);
    DiscussSendTest::SetUp();
  }
  void TearDown() override {
    DiscussSendTest::TearDown();
    RevokeFileObjectClass();
  }
};

// The display's objects: how many, and how many of them are attached files.
std::pair<LONG, LONG> ObjectsOf(CRichEditCtrl& edit) {
  const ComPtr<IRichEditOle> pOle = ComPtr<IRichEditOle>::Adopt(edit.GetIRichEditOle());
  LONG nFiles = 0;
  ForEachEditorObject(pOle.Get(), [&](IOleObject* pObject) {
    ComPtr<IFileObject> pFile;
    if (SUCCEEDED(pObject->QueryInterface(IID_IFileObject, pFile.PutVoid())) && pFile) ++nFiles;
  });
  return {pOle->GetObjectCount(), nFiles};
}

TEST_F(SendRoundTripTest, ASentMessageComesBackStoredAndShownWithItsObjects) {
  const std::string attachment = Path("notes.txt");
  pvtest::WriteFile(attachment, "meeting at nine");
  Type("see the picture ");
  Input().SetSel(-1, -1);
  Input().InsertFromFile(PicturePath().c_str());
  Input().InsertFileObject(attachment.c_str());
  m_pDlg->SendMessage(WM_COMMAND, IDOK, 0);
  ITEWPluginData* pSent = LastSent();
  ASSERT_NE(pSent, nullptr);
  const std::string sentFile = Field(pSent, &ITEWPluginData::GetFiles);
  ASSERT_TRUE(Exists(sentFile));

  // The host delivers the message: a new item with the sender, target, text and body of the
  // sent one, and its own copy of the message file.
  const std::string received = Path("received.zip");
  std::filesystem::copy_file(sentFile, received);
  auto* pData = new CTEWPluginData;
  ITEWPluginData* pIncoming = pData->GetPluginDataInterface();
  CopyContent(pSent, pIncoming);
  pvtest::CTestVariant files(received.c_str());
  pIncoming->SetFiles(files.Get());
  pIncoming->SetState(TEWPLUGINDATA_STATE_COMPLETE);
  Arrive(pIncoming);

  EXPECT_EQ(StoredInOrder(), std::vector<IUnknown*>{Identity(pIncoming)});
  EXPECT_NE(DisplayText(m_pDlg).find("see the picture"), std::string::npos);
  EXPECT_EQ(ObjectsOf(m_pDlg->GetDisplayEditor()), (std::pair<LONG, LONG>{2, 1}));
  EXPECT_EQ(Field(pIncoming, &ITEWPluginData::GetFiles), Path("received.RTF"));
  // The attached file travelled as its own bytes, not as hex text.
  const std::string unpacked = pvtest::ReadFile(Path("received.RTF"));
  EXPECT_NE(unpacked.find("{\\*\\objdata\\bin"), std::string::npos);
  EXPECT_NE(unpacked.find("meeting at nine"), std::string::npos);

  // The host is done with the sent item: its message file goes.
  ControlOf(pSent)->FireDone(0, VARIANT{});
  EXPECT_FALSE(Exists(sentFile));
  EXPECT_TRUE(std::filesystem::is_empty(FilesFolder()));
  pIncoming->Release();
}

}  // namespace
