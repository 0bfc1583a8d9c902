#include "platform/richedit/RichEditObjects.h"

#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/ole/IconLook.h"
#include "platform/richedit/ole/LinkObject.h"
#include "platform/richedit/ole/PictureObject.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/ui/dialogs/Menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTimer>

#include <memory>

#include "tests/platform/richedit/FakeOleObjects.h"

namespace {

using pvtest::CFakeCallback;
using pvtest::CFakeObject;

// A control's objects over a plain QTextEdit, with an owner's callback.
class RichEditObjects : public testing::Test {
 protected:
  void SetUp() override {
    edit.resize(320, 200);
    objects.Attach(&edit);
    objects.SetCallback(&callback);
    // Adopt takes over the reference that GetIRichEditOle hands out, so TearDown's Reset gives it
    // back.
    ole = ComPtr<IRichEditOle>::Adopt(objects.GetIRichEditOle());
    ASSERT_TRUE(ole);
  }
  void TearDown() override {
    // The order matters: the interface is released, Detach lets the objects go, and only then can
    // the count of living fakes be zero. Leaving this to the members' destructors would be too
    // late, as they run after TearDown.
    ole.Reset();
    objects.Detach();
    EXPECT_EQ(0, CFakeObject::s_nAlive) << "an object was kept after the control let it go";
  }

  void SetText(const char* szText) { edit.setPlainText(QString::fromUtf8(szText)); }
  void Select(int nStart, int nEnd) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(nStart);
    cursor.setPosition(nEnd, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
  }
  // A new fake inserted at cp; the test's own reference is given up, so the control holds it.
  CFakeObject* Insert(LONG cp, HRESULT* pHr = nullptr) {
    auto* pObject = new CFakeObject;
    REOBJECT record{};
    record.cbStruct = sizeof(REOBJECT);
    record.cp = cp;
    record.clsid = pvtest::kFakeClsid;
    record.poleobj = pObject;
    record.dvaspect = DVASPECT_CONTENT;
    record.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;
    ComPtr<IStorage> pStorage;
    EXPECT_EQ(S_OK, callback.GetNewStorage(pStorage.Put()));
    record.pstg = pStorage.Get();
    const HRESULT hr = ole->InsertObject(&record);
    if (pHr) *pHr = hr;
    pObject->Release();
    return SUCCEEDED(hr) ? pObject : nullptr;
  }
  void InsertPicture(int nAt) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    edit.document()->addResource(QTextDocument::ImageResource, QUrl("test:pic"), image);
    QTextImageFormat format;
    format.setName(QStringLiteral("test:pic"));
    format.setWidth(8);
    format.setHeight(6);
    QTextCursor cursor(edit.document());
    cursor.setPosition(nAt);
    cursor.insertImage(format);
  }
  QString Text() const { return edit.document()->toPlainText(); }
  HRESULT InsertPictureObject(LONG cp, QSize size, SIZEL sizel = SIZEL{0, 0}) {
    return pvtest::InsertPictureObject(ole.Get(), cp, size, sizel);
  }

  // Members are destroyed in reverse order, the callback before the objects that refer to it.
  // Detach in TearDown has made them release it by then.
  QTextEdit edit;
  CRichEditObjects objects{nullptr};
  CFakeCallback callback;
  ComPtr<IRichEditOle> ole;
};

TEST_F(RichEditObjects, InsertAtTheSelectionReplacesItAndLeavesTheCaretAfterTheObject) {
  SetText("hello world");
  Select(6, 11);
  CFakeObject* pObject = Insert(REO_CP_SELECTION);
  ASSERT_NE(nullptr, pObject);
  EXPECT_EQ(QString("hello ") + QChar(QChar::ObjectReplacementCharacter), Text());
  // The object replaces "world" and sits at 6, so the caret behind it is at 7.
  EXPECT_EQ(7, edit.textCursor().position());
  EXPECT_FALSE(edit.textCursor().hasSelection());
  // The owner is asked about the real position, 6, and not about the REO_CP_SELECTION constant the
  // caller passed.
  EXPECT_EQ(std::vector<LONG>{6}, callback.insertPositions);
  EXPECT_TRUE(pObject->pSite);  // it has the control's site
  EXPECT_TRUE(pObject->bContained);
  EXPECT_TRUE(objects.IsObjectAt(6));
  EXPECT_FALSE(objects.IsObjectAt(5));
}

TEST_F(RichEditObjects, InsertAtAPositionKeepsTheCaretInItsPlace) {
  struct Case {
    int nCaret;
    LONG cp;
    int nCaretAfter;
  };
  // An insertion before the caret pushes it on by one (caret 4, object at 2, caret 5). One at the
  // caret or behind it leaves the number alone, so with both at 4 the caret ends up in front of
  // the object.
  for (const Case& c : {Case{4, 2, 5}, Case{4, 4, 4}, Case{1, 3, 1}, Case{0, 6, 0}}) {
    SCOPED_TRACE(testing::Message() << "caret " << c.nCaret << ", cp " << c.cp);
    SetText("abcdef");
    Select(c.nCaret, c.nCaret);
    ASSERT_NE(nullptr, Insert(c.cp));
    EXPECT_TRUE(objects.IsObjectAt(c.cp));
    EXPECT_EQ(c.nCaretAfter, edit.textCursor().position());
    edit.clear();
  }
  HRESULT hr = S_OK;
  SetText("abc");
  // "abc" takes an object at 0 to 3, where 3 is the end of the text; 4 is refused and the text
  // stays unchanged.
  EXPECT_EQ(nullptr, Insert(4, &hr));  // past the end
  EXPECT_EQ(E_INVALIDARG, hr);
  EXPECT_EQ(QStringLiteral("abc"), Text());
}

TEST_F(RichEditObjects, AnInsertionTheOwnerRefusesLeavesEverythingAsItWas) {
  SetText("abc");
  callback.hrQueryInsert = E_FAIL;
  // The record is built by hand because Insert gives up the test's reference, and the refused
  // object must live on to be looked at.
  auto* pObject = new CFakeObject;
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = 1;
  record.poleobj = pObject;
  EXPECT_TRUE(FAILED(ole->InsertObject(&record)));
  EXPECT_EQ(QStringLiteral("abc"), Text());
  // Zero calls, not a call and its reversal: the owner is asked before the object is given a site
  // or told that it is embedded.
  EXPECT_EQ(0, pObject->nSetSite);
  EXPECT_TRUE(pObject->containedCalls.empty());
  EXPECT_EQ(1u, pObject->Refs());  // nothing kept
  pObject->Release();
}

TEST_F(RichEditObjects, CountAndGetObjectFollowTheTextAndCountPictures) {
  SetText("ab");
  CFakeObject* pFirst = Insert(0);  // "O a b"
  InsertPicture(2);                 // "O a P b"
  CFakeObject* pLast = Insert(4);   // "O a P b O"
  EXPECT_EQ(3, ole->GetObjectCount());

  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(0, &record, REO_GETOBJ_ALL_INTERFACES));
  EXPECT_EQ(0, record.cp);
  EXPECT_EQ(static_cast<IOleObject*>(pFirst), record.poleobj);
  EXPECT_EQ(pvtest::kFakeClsid, record.clsid);
  EXPECT_EQ(DVASPECT_CONTENT, record.dvaspect);
  EXPECT_EQ(REO_RESIZABLE | REO_BELOWBASELINE, record.dwFlags);
  EXPECT_EQ(1000, record.sizel.cx);  // 0 x 0 in the insertion: the object's own extent
  ASSERT_NE(nullptr, record.pstg);
  ASSERT_NE(nullptr, record.polesite);
  const ULONG nRefs = pFirst->Refs();
  record.poleobj->Release();  // the references are the caller's
  EXPECT_EQ(nRefs - 1, pFirst->Refs());
  record.pstg->Release();
  record.polesite->Release();

  record = REOBJECT{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(1, &record, REO_GETOBJ_POLEOBJ));
  EXPECT_EQ(2, record.cp);
  EXPECT_EQ(richedit::CLSID_PictureObject, record.clsid);
  EXPECT_EQ(DVASPECT_CONTENT, record.dvaspect);
  EXPECT_EQ(REO_RESIZABLE | REO_BELOWBASELINE, record.dwFlags);  // as every inserted object
  EXPECT_EQ(212, record.sizel.cx);  // 8 x 6 pixels at 96 dpi, in HIMETRIC
  EXPECT_EQ(159, record.sizel.cy);
  ASSERT_NE(nullptr, record.poleobj);  // a picture object made for it
  CLSID clsid{};
  EXPECT_EQ(S_OK, record.poleobj->GetUserClassID(&clsid));
  EXPECT_EQ(richedit::CLSID_PictureObject, clsid);
  EXPECT_EQ(0u, record.poleobj->Release());

  record = REOBJECT{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(2, &record, REO_GETOBJ_NO_INTERFACES));
  EXPECT_EQ(4, record.cp);
  EXPECT_EQ(nullptr, record.poleobj);
  (void)pLast;

  EXPECT_EQ(E_INVALIDARG, ole->GetObject(3, &record, 0));
  EXPECT_EQ(E_INVALIDARG, ole->GetObject(-2, &record, 0));
  record.cbStruct = 56;  // the record of a 32-bit platform
  EXPECT_EQ(E_INVALIDARG, ole->GetObject(0, &record, 0));
}

TEST_F(RichEditObjects, GetObjectOfTheSelection) {
  SetText("abc");
  CFakeObject* pObject = Insert(1);
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  Select(0, 1);  // text only
  // The selection holds only the "a", and a selection without an object is an invalid argument,
  // not an empty success.
  EXPECT_EQ(E_INVALIDARG, ole->GetObject(REO_IOB_SELECTION, &record, REO_GETOBJ_POLEOBJ));
  Select(1, 2);
  ASSERT_EQ(S_OK, ole->GetObject(REO_IOB_SELECTION, &record, REO_GETOBJ_POLEOBJ));
  EXPECT_EQ(1, record.cp);
  EXPECT_EQ(static_cast<IOleObject*>(pObject), record.poleobj);
  record.poleobj->Release();
}

TEST_F(RichEditObjects, SelectionTypes) {
  SetText("abc");
  Insert(1);         // "a O b c"
  InsertPicture(2);  // "a O P b c"
  struct Case {
    int nStart, nEnd;
    WORD type;
  };
  // The MULTI bits mean more than one of a kind. 0..2 holds one letter and one object and gets
  // neither, 3..5 holds two letters, and 1..3 holds the object and the picture, which count alike.
  for (const Case& c :
       {Case{0, 0, SEL_EMPTY}, Case{0, 1, SEL_TEXT}, Case{3, 5, SEL_TEXT | SEL_MULTICHAR},
        Case{1, 2, SEL_OBJECT}, Case{2, 3, SEL_OBJECT}, Case{1, 3, SEL_OBJECT | SEL_MULTIOBJECT},
        Case{0, 2, SEL_TEXT | SEL_OBJECT}}) {
    Select(c.nStart, c.nEnd);
    EXPECT_EQ(c.type, objects.SelectionType(edit.textCursor())) << c.nStart << ".." << c.nEnd;
  }
}

TEST_F(RichEditObjects, OnlyObjectCharactersOfAnObjectsFormatAreObjects) {
  // Text that took an object's or a picture's format is still text: one run of that format
  // holds the object character and the letters around it.
  SetText("ab");
  CFakeObject* pObject = Insert(1);
  QTextCursor cursor(edit.document());
  cursor.setPosition(2);
  // Position 2 is right behind the object, so the cursor's format there is the object's own. The
  // letters are inserted with a format naming the same object and sit next to its character.
  cursor.insertText(QStringLiteral("xyz"), richedit::MakeEmbeddedObjectFormat(
                                               richedit::EmbeddedObjectOf(cursor.charFormat())));
  InsertPicture(6);  // "a O x y z b P"
  cursor.setPosition(7);
  QTextImageFormat picture = edit.document()
                                 ->find(QChar(QChar::ObjectReplacementCharacter), 6)
                                 .charFormat()
                                 .toImageFormat();
  ASSERT_TRUE(picture.isImageFormat());
  cursor.insertText(QStringLiteral("uv"), picture);
  // characterCount includes the final paragraph separator. Without it the text is "a O x y z b P u
  // v", nine characters.
  ASSERT_EQ(9, edit.document()->characterCount() - 1);

  EXPECT_EQ(2, ole->GetObjectCount());
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(0, &record, REO_GETOBJ_NO_INTERFACES));
  EXPECT_EQ(1, record.cp);
  ASSERT_EQ(S_OK, ole->GetObject(1, &record, REO_GETOBJ_NO_INTERFACES));
  EXPECT_EQ(6, record.cp);
  // These are all the positions except 1 and 6. Going by the format alone would take x, y, z, u
  // and v for objects as well.
  for (int n : {0, 2, 3, 4, 5, 7, 8}) EXPECT_FALSE(objects.IsObjectAt(n)) << n;
  Select(2, 5);
  EXPECT_EQ(SEL_TEXT | SEL_MULTICHAR, objects.SelectionType(edit.textCursor()));
  EXPECT_EQ(E_INVALIDARG, ole->GetObject(REO_IOB_SELECTION, &record, 0));
  Select(1, 9);
  EXPECT_EQ(SEL_TEXT | SEL_MULTICHAR | SEL_OBJECT | SEL_MULTIOBJECT,
            objects.SelectionType(edit.textCursor()));
  (void)pObject;
}

TEST_F(RichEditObjects, AnObjectIsSizedByItsExtentAndDrawsItself) {
  SetText("ab");
  CFakeObject* pObject = Insert(1);
  pObject->color = QColor(10, 200, 30);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  const QImage shot = edit.viewport()->grab().toImage();
  QTextCursor at(edit.document());
  at.setPosition(1);
  const QRect caret = edit.cursorRect(at);
  // 1000 x 500 HIMETRIC at 96 dpi: 38 x 19 pixels, right of the caret at the object's place.
  const QPoint inside(caret.left() + 19, caret.bottom() - 8);
  // The sample point is 19 pixels right of the caret, halfway across the 38 pixel width, so small
  // differences in the margins cannot move it off the object.
  EXPECT_EQ(QColor(10, 200, 30), shot.pixelColor(inside));
  EXPECT_GT(pObject->nDraws, 0);
  EXPECT_EQ(DVASPECT_CONTENT, pObject->dwLastDrawAspect);
  QTextCursor after(edit.document());
  after.setPosition(2);
  // The gap between the carets before and after the object is the width that the layout gave it.
  // Two pixels of tolerance allow for rounding.
  EXPECT_NEAR(38, edit.cursorRect(after).left() - caret.left(), 2);

  // The object grows; asking its site for a new layout makes the text make room.
  pObject->extent = SIZEL{2000, 500};
  ASSERT_TRUE(pObject->pSite);
  EXPECT_EQ(S_OK, pObject->pSite->RequestNewObjectLayout());
  // 2000 HIMETRIC are 75.6 pixels, about 76. The caret is measured anew, because the earlier
  // rectangle belongs to the old layout.
  EXPECT_NEAR(76, edit.cursorRect(after).left() - caret.left(), 2);
  HWND hWnd = nullptr;
  EXPECT_EQ(S_OK, pObject->pSite->GetWindow(&hWnd));
  EXPECT_EQ(static_cast<HWND>(&edit), hWnd);
}

TEST_F(RichEditObjects, ShowObjectScrollsTheObjectIntoView) {
  QString szLines;
  for (int i = 0; i < 80; ++i) szLines += QStringLiteral("line %1\n").arg(i);
  edit.setPlainText(szLines);
  // The last valid position is characterCount() - 1, as the count includes the final separator.
  // The object makes the count one larger, so below it is found at characterCount() - 2.
  CFakeObject* pObject = Insert(edit.document()->characterCount() - 1);  // at the very end
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.verticalScrollBar()->setValue(0);
  QTextCursor at(edit.document());
  at.setPosition(edit.document()->characterCount() - 2);
  // Without this precondition the test would prove nothing: an object already in view passes the
  // checks below with no scrolling.
  ASSERT_GT(edit.cursorRect(at).top(), edit.viewport()->height());  // out of view
  ASSERT_TRUE(pObject->pSite);
  EXPECT_EQ(S_OK, pObject->pSite->ShowObject());
  const QRect shown = edit.cursorRect(at);
  EXPECT_GE(shown.top(), 0);
  EXPECT_LE(shown.bottom(), edit.viewport()->height());
}

TEST_F(RichEditObjects, TheOwnerHearsOnceOfEachObjectTheUserDeletes) {
  SetText("ab");
  CFakeObject* pByKey = Insert(1);
  CFakeObject* pByCut = Insert(3);  // "a O b O"
  edit.show();
  Select(2, 2);
  // The caret stands between the object and "b", so Backspace removes the object. The undo below
  // restores it without a call to the owner.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  ASSERT_EQ(1u, callback.deleted.size());
  EXPECT_EQ(static_cast<IOleObject*>(pByKey), callback.deleted[0]);
  // Undone, the object is back; deleted again, the owner hears of this deletion too.
  edit.undo();
  EXPECT_TRUE(objects.IsObjectAt(1));
  EXPECT_EQ(1u, callback.deleted.size());
  Select(1, 1);
  QTest::keyClick(&edit, Qt::Key_Delete);
  ASSERT_EQ(2u, callback.deleted.size());
  EXPECT_EQ(static_cast<IOleObject*>(pByKey), callback.deleted[1]);
  // Typing elsewhere tells nothing.
  QTest::keyClicks(&edit, "xy");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(2u, callback.deleted.size());

  // The typing and deleting above have shifted the text, so the second object is looked up instead
  // of assuming a position.
  const int nAt = static_cast<int>(Text().lastIndexOf(QChar(QChar::ObjectReplacementCharacter)));
  Select(nAt, nAt + 1);
  edit.cut();
  ASSERT_EQ(3u, callback.deleted.size());
  EXPECT_EQ(static_cast<IOleObject*>(pByCut), callback.deleted[2]);

  // An insertion undone takes the object away; redone and then deleted, the owner hears again.
  callback.deleted.clear();
  // setPlainText also clears the undo history, so the undo below can take back only the new
  // insertion.
  SetText("ab");
  CFakeObject* pUndone = Insert(1);
  edit.undo();
  ASSERT_FALSE(objects.IsObjectAt(1));
  edit.redo();
  ASSERT_TRUE(objects.IsObjectAt(1));
  Select(1, 2);
  QTest::keyClick(&edit, Qt::Key_Delete);
  // The list was empty before, so the first entry comes from the undo and the second from the
  // Delete key. To the owner, undoing an insertion is a deletion.
  EXPECT_EQ((std::vector<IOleObject*>{pUndone, pUndone}), callback.deleted);
}

TEST_F(RichEditObjects, DetachLetsEveryObjectGoAndReleasesTheCallback) {
  SetText("ab");
  CFakeObject* pFirst = Insert(0);
  CFakeObject* pSecond = Insert(2);
  ASSERT_EQ(2, CFakeObject::s_nAlive);
  EXPECT_EQ(1u, callback.Extra());
  // Record what the objects are told before they go.
  std::vector<BOOL>* pCalls[] = {&pFirst->containedCalls, &pSecond->containedCalls};
  // The test takes its own references before Detach. Without them the fakes would be destroyed
  // there, and the checks below would read freed memory.
  pFirst->AddRef();
  pSecond->AddRef();
  objects.Detach();
  EXPECT_EQ(0u, callback.Extra());
  // One TRUE from the insertion and one FALSE from letting go, for each object.
  for (std::vector<BOOL>* pCallsOf : pCalls) EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE}), *pCallsOf);
  EXPECT_FALSE(pFirst->pSite);
  EXPECT_EQ(1u, pFirst->Refs());  // only the test's reference is left
  EXPECT_EQ(1u, pSecond->Refs());
  pFirst->Release();
  pSecond->Release();
  EXPECT_EQ(0, CFakeObject::s_nAlive);
}

TEST_F(RichEditObjects, AnObjectToldTwiceItIsEmbeddedStaysSoUntilLetGo) {
  // The inserters tell an object it is embedded before they hand it over, and the control tells
  // it again: the object stays embedded until the control lets it go, then it is not.
  SetText("ab");
  auto* pObject = new CFakeObject;
  ASSERT_EQ(S_OK, OleSetContainedObject(static_cast<IOleObject*>(pObject), TRUE));
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = 1;
  record.poleobj = pObject;
  record.dvaspect = DVASPECT_CONTENT;
  ASSERT_EQ(S_OK, ole->InsertObject(&record));
  EXPECT_TRUE(pObject->bContained);
  EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE}), pObject->containedCalls);
  EXPECT_EQ(1, ole->GetObjectCount());
  objects.Detach();
  EXPECT_FALSE(pObject->bContained);
  // Being embedded is a state and not a count: two TRUE calls are ended by a single FALSE.
  EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE, FALSE}), pObject->containedCalls);
  EXPECT_EQ(1u, pObject->Refs());  // the test's own
  pObject->Release();
}

TEST(RichEditObjectsLifetime, ReferencesKeptPastTheControlAnswerWithoutReachingIt) {
  ComPtr<IRichEditOle> ole;
  ComPtr<IOleClientSite> site;
  {
    // Both the edit and the objects end with this scope, while the two interface references live
    // on outside it.
    QTextEdit edit;
    CRichEditObjects objects(nullptr);
    objects.Attach(&edit);
    ole = ComPtr<IRichEditOle>::Adopt(objects.GetIRichEditOle());
    ASSERT_EQ(S_OK, ole->GetClientSite(site.Put()));
  }
  EXPECT_EQ(0, ole->GetObjectCount());
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  EXPECT_EQ(E_UNEXPECTED, ole->GetObject(0, &record, 0));
  // The record names no object, yet the answer is E_UNEXPECTED and not E_INVALIDARG: that the
  // control is gone counts before any argument. GetObjectCount has no error to return and answers
  // 0.
  EXPECT_EQ(E_UNEXPECTED, ole->InsertObject(&record));
  IOleClientSite* pNewSite = nullptr;
  EXPECT_EQ(E_UNEXPECTED, ole->GetClientSite(&pNewSite));
  EXPECT_EQ(nullptr, pNewSite);
  HWND hWnd = nullptr;
  EXPECT_EQ(E_UNEXPECTED, site->GetWindow(&hWnd));
  EXPECT_EQ(E_UNEXPECTED, site->ShowObject());
}

TEST_F(RichEditObjects, TheCallbackIsCountedUntilReplaced) {
  EXPECT_EQ(1u, callback.Extra());
  CFakeCallback other;
  objects.SetCallback(&other);
  EXPECT_EQ(0u, callback.Extra());
  EXPECT_EQ(1u, other.Extra());
  EXPECT_EQ(&other, objects.Callback());
  // The local callback goes out of scope at the end of the test, so the objects must drop it
  // first. Null is allowed and means no callback.
  objects.SetCallback(nullptr);
  EXPECT_EQ(0u, other.Extra());
  EXPECT_EQ(nullptr, objects.Callback());
}

TEST_F(RichEditObjects, WhatIsTooLargeToShowIsScaledDownKeepingItsShape) {
  SetText("ab");
  // A picture object asked to show at 8000 x 2000 pixels.
  ASSERT_EQ(S_OK, InsertPictureObject(
                      1, QSize(8, 2),
                      SIZEL{richedit::PixelsToHimetric(8000), richedit::PixelsToHimetric(2000)}));
  QTextCursor at(edit.document());
  at.setPosition(2);
  ASSERT_TRUE(at.charFormat().isImageFormat());
  // The longer side is held to 4096 pixels and the other follows: 2000 * 4096 / 8000 = 1024.
  EXPECT_EQ(4096, at.charFormat().toImageFormat().width());
  EXPECT_EQ(1024, at.charFormat().toImageFormat().height());

  // An object of that extent: shown, and written with a result picture, in the same shape.
  CFakeObject* pObject = Insert(3);
  // The extent changes only after the insertion, so the export has to work with the size the
  // object reports now.
  pObject->extent = SIZEL{richedit::PixelsToHimetric(8000), richedit::PixelsToHimetric(2000)};
  Select(3, 4);
  std::unique_ptr<QMimeData> pData(objects.Export(edit.textCursor()));
  const QByteArray rtf = pData->data(QStringLiteral("text/rtf"));
  // RTF measures the object in twips, 15 to a pixel at 96 dpi: 4096 * 15 = 61440 and 1024 * 15 =
  // 15360. The result picture has a smaller limit, 1024 pixels wide, and is 256 high in the same
  // 4:1 shape.
  EXPECT_TRUE(rtf.contains("\\objw61440\\objh15360")) << rtf.left(300).toStdString();
  EXPECT_TRUE(rtf.contains("\\picw1024\\pich256")) << rtf.left(400).toStdString();
}

TEST_F(RichEditObjects, AnObjectThatCannotWriteItselfLeavesAsItsLook) {
  // A link to a file has no bytes of its own for RTF; it is written as the picture it shows.
  SetText("ab");
  ComPtr<IOleObject> pLink = richedit::CreateLinkObject(QStringLiteral("/tmp/minutes.txt"));
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = 1;
  record.clsid = richedit::CLSID_LinkObject;
  record.poleobj = pLink.Get();
  record.dvaspect = DVASPECT_ICON;
  ASSERT_EQ(S_OK, ole->InsertObject(&record));
  SIZEL extent{};
  // The expected size is asked of the link itself, in the aspect it was inserted with, so the test
  // does not depend on how large the icon turns out.
  ASSERT_EQ(S_OK, pLink->GetExtent(DVASPECT_ICON, &extent));
  const int nWidth = richedit::HimetricToPixels(extent.cx);
  const int nHeight = richedit::HimetricToPixels(extent.cy);
  Select(1, 2);
  std::unique_ptr<QMimeData> pData(objects.Export(edit.textCursor()));
  const QByteArray rtf = pData->data(QStringLiteral("text/rtf"));
  EXPECT_TRUE(rtf.contains(QStringLiteral("\\picw%1\\pich%2").arg(nWidth).arg(nHeight).toLatin1()))
      << nWidth << " x " << nHeight << ": " << rtf.left(400).toStdString();

  // Read back, the picture shows in the same place.
  QTextEdit other;
  QTextCursor cursor(other.document());
  rtf::ReadRtf(cursor, std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
  QTextCursor at(other.document());
  // Only the object was selected for the export, so its picture is the first character of the new
  // document and is read from position 1.
  at.setPosition(1);
  ASSERT_TRUE(at.charFormat().isImageFormat());
  EXPECT_EQ(nWidth, at.charFormat().toImageFormat().width());
}

TEST_F(RichEditObjects, APictureObjectBecomesAPictureOfTheText) {
  SetText("ab");
  ASSERT_EQ(S_OK, InsertPictureObject(1, QSize(5, 4)));
  QTextCursor at(edit.document());
  at.setPosition(2);
  ASSERT_TRUE(at.charFormat().isImageFormat());
  // The record gave no size (0 x 0), so the picture shows at its own 5 pixels.
  EXPECT_EQ(5, at.charFormat().toImageFormat().width());
  at.setPosition(0);
  at.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  std::unique_ptr<QMimeData> pData(objects.Export(at));
  EXPECT_TRUE(pData->data(QStringLiteral("text/rtf")).contains("\\pict"));
  // The object was turned into a plain picture on insertion, so the export writes it as a picture
  // and leaves no trace of an embedded object.
  EXPECT_FALSE(pData->data(QStringLiteral("text/rtf")).contains("\\object"));
}

// Asked to show a picture as an icon, the control keeps it an object character in that aspect:
// it is drawn as an icon (a small copy of the picture above its name) and written to RTF as an
// object of the picture class.
TEST_F(RichEditObjects, APictureObjectShownAsAnIconStaysAnObjectDrawnAsAnIcon) {
  SetText("ab");
  ASSERT_EQ(S_OK, pvtest::InsertPictureObject(ole.Get(), 1, QSize(64, 16), SIZEL{0, 0},
                                               DVASPECT_ICON, QStringLiteral("shot.png")));
  QTextCursor at(edit.document());
  at.setPosition(2);
  EXPECT_FALSE(at.charFormat().isImageFormat());
  EXPECT_TRUE(objects.IsObjectAt(1));
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(0, &record, REO_GETOBJ_POLEOBJ));
  ComPtr<IOleObject> pObject = ComPtr<IOleObject>::Adopt(record.poleobj);
  EXPECT_EQ(richedit::CLSID_PictureObject, record.clsid);
  EXPECT_EQ(DVASPECT_ICON, record.dvaspect);
  const SIZEL icon = richedit::IconLookExtent(QStringLiteral("shot.png"));
  EXPECT_EQ(icon.cx, record.sizel.cx);
  EXPECT_EQ(icon.cy, record.sizel.cy);

  // The picture's yellow shows only as its copy in the icon's square: 32 x 8 pixels.
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  const QImage shot = edit.viewport()->grab().toImage();
  QRect yellow;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixelColor(x, y) == QColor(Qt::yellow)) yellow |= QRect(x, y, 1, 1);
  EXPECT_EQ(QSize(32, 8), yellow.size());

  Select(0, 3);
  std::unique_ptr<QMimeData> pData(objects.Export(edit.textCursor()));
  EXPECT_TRUE(pData->data(QStringLiteral("text/rtf")).contains("{\\*\\objclass RichEdit.Picture}"))
      << pData->data(QStringLiteral("text/rtf")).left(300).toStdString();
}

TEST_F(RichEditObjects, AMenuTheCallbackHandsBackIsShown) {
  struct CMenuCallback final : public CFakeCallback {
    HRESULT GetContextMenu(WORD, IOleObject*, CHARRANGE*, HMENU* lphmenu) override {
      CMenu menu;
      menu.CreatePopupMenu();
      menu.AppendMenu(MF_STRING, 57634, "Copy");
      *lphmenu = menu.Detach();  // handed over bare: the control ends it
      return S_OK;
    }
  } menuCallback;
  objects.SetCallback(&menuCallback);
  QString shownItem;
  // ContextMenu does not return while the menu is open, so the timer is set up beforehand and
  // fires inside the menu's own event loop. It notes the first item and closes the menu; otherwise
  // the test would hang.
  QTimer::singleShot(0, [&shownItem] {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!pMenu) return;
    if (!pMenu->actions().isEmpty()) shownItem = pMenu->actions()[0]->text();
    pMenu->close();
  });
  objects.ContextMenu(QPoint(20, 20));
  EXPECT_EQ(QStringLiteral("Copy"), shownItem);
  // The menu callback lives on this test's stack, so the fixture's callback is put back before it
  // goes.
  objects.SetCallback(&callback);
}

TEST_F(RichEditObjects, ContextMenuNamesTheSingleSelectedObject) {
  SetText("abc");
  CFakeObject* pObject = Insert(1);
  Select(1, 2);
  objects.ContextMenu(QPoint(10, 10));
  // This selection adds the "a" in front of the object. The owner then gets the mixed type and a
  // null object, as checked in the second call below.
  Select(0, 2);
  objects.ContextMenu(QPoint(10, 10));
  ASSERT_EQ(2u, callback.menuCalls.size());
  EXPECT_EQ(SEL_OBJECT, callback.menuCalls[0].seltype);
  EXPECT_EQ(static_cast<IOleObject*>(pObject), callback.menuCalls[0].pObject);
  EXPECT_EQ(1, callback.menuCalls[0].chrg.cpMin);
  EXPECT_EQ(2, callback.menuCalls[0].chrg.cpMax);
  EXPECT_EQ(SEL_TEXT | SEL_OBJECT, callback.menuCalls[1].seltype);
  EXPECT_EQ(nullptr, callback.menuCalls[1].pObject);
}

}  // namespace
