// Embedded objects through the control itself: its messages, its streams, the user's keys and
// the clipboard, and its end.
#include "platform/richedit/RichEditCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "tests/platform/richedit/FakeOleObjects.h"
#include "tests/platform/richedit/RichEditFixture.h"

namespace {

using oletest::CFakeCallback;
using oletest::CFakeClassScope;
using oletest::CFakeObject;

class ControlObjects : public retest::RichEditFixture {
 protected:
  void SetUp() override {
    RichEditFixture::SetUp();
    ASSERT_TRUE(m_edit.SendMessage(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback)));
    IRichEditOle* pOle = nullptr;
    ASSERT_TRUE(m_edit.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&pOle)));
    ole = ComPtr<IRichEditOle>::Adopt(pOle);
  }
  void TearDown() override {
    ole.Reset();
    m_edit.DestroyWindow();
    EXPECT_EQ(0, CFakeObject::s_nAlive);
    EXPECT_EQ(0u, callback.Extra());
  }

  CFakeObject* Insert(LONG cp) {
    auto* pObject = new CFakeObject;
    ComPtr<IOleClientSite> pSite;
    EXPECT_EQ(S_OK, ole->GetClientSite(pSite.Put()));
    ComPtr<IStorage> pStorage;
    EXPECT_EQ(S_OK, callback.GetNewStorage(pStorage.Put()));
    REOBJECT record{};
    record.cbStruct = sizeof(REOBJECT);
    record.cp = cp;
    record.clsid = oletest::kFakeClsid;
    record.poleobj = pObject;
    record.pstg = pStorage.Get();
    record.polesite = pSite.Get();
    record.dvaspect = DVASPECT_ICON;
    EXPECT_EQ(S_OK, ole->InsertObject(&record));
    pObject->Release();
    return pObject;
  }

  CFakeCallback callback;
  ComPtr<IRichEditOle> ole;
};

TEST_F(ControlObjects, ObjectsStreamOutAndBackInThroughTheControl) {
  CFakeClassScope fakeClass;
  m_edit.ReplaceSel("before after");
  CFakeObject* pObject = Insert(7);
  pObject->data = "streamed bytes";
  m_edit.SetSel(7, 8);
  EXPECT_EQ(SEL_OBJECT, m_edit.GetSelectionType());
  const std::string rtf = StreamOut(SF_RTF);
  EXPECT_NE(std::string::npos, rtf.find("Test.FakeObject"));

  m_edit.SetSel(0, -1);
  m_edit.Clear();
  StreamIn(rtf, SF_RTF);
  EXPECT_EQ(1, ole->GetObjectCount());
  ASSERT_NE(nullptr, fakeClass.factory.pLast);
  EXPECT_EQ(QByteArray("streamed bytes"), fakeClass.factory.pLast->data);
  EXPECT_EQ(13, m_edit.GetTextLength());  // the text and the object's one position
  m_edit.SetSel(7, 8);
  EXPECT_EQ(SEL_OBJECT, m_edit.GetSelectionType());
}

TEST_F(ControlObjects, TheDeleteKeyTellsTheOwnerOnce) {
  m_edit.ReplaceSel("ab");
  CFakeObject* pObject = Insert(1);
  m_edit.SetSel(1, 1);
  Edit()->setFocus();
  QTest::keyClick(Edit(), Qt::Key_Delete);
  ASSERT_EQ(1u, callback.deleted.size());
  EXPECT_EQ(static_cast<IOleObject*>(pObject), callback.deleted[0]);
  EXPECT_EQ("ab", m_edit.GetPlainText());
}

TEST_F(ControlObjects, PasteGoesThroughTheCallback) {
  auto* pData = new QMimeData;
  pData->setText(QStringLiteral("from the clipboard"));
  QApplication::clipboard()->setMimeData(pData);
  callback.hrAccept = S_FALSE;
  m_edit.SendMessage(WM_PASTE);
  EXPECT_EQ("", m_edit.GetPlainText());
  callback.hrAccept = S_OK;
  m_edit.SendMessage(WM_PASTE);
  EXPECT_EQ("from the clipboard", m_edit.GetPlainText());
  ASSERT_GE(callback.acceptCalls.size(), 2u);
  EXPECT_EQ(RECO_PASTE, callback.acceptCalls.back().reco);
  EXPECT_EQ(TRUE, callback.acceptCalls.back().fReally);
}

TEST_F(ControlObjects, TheControlsEndLetsItsObjectsGo) {
  m_edit.ReplaceSel("ab");
  CFakeObject* pObject = Insert(1);
  pObject->AddRef();
  m_edit.DestroyWindow();
  EXPECT_FALSE(pObject->bContained);
  EXPECT_FALSE(pObject->pSite);
  EXPECT_EQ(1u, pObject->Refs());
  EXPECT_EQ(0u, callback.Extra());
  pObject->Release();
}

}  // namespace
