// Embedded objects through the control itself: its messages, its streams, the user's keys and
// the clipboard, and its end.
#include "platform/richedit/RichEditCtrl.h"

#include "platform/richedit/ole/EmbeddedObject.h"
#include "platform/richedit/ole/PictureObject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>

#include "tests/platform/richedit/FakeOleObjects.h"
#include "tests/platform/richedit/RichEditFixture.h"

namespace {

using pvtest::CFakeCallback;
using pvtest::CFakeClassScope;
using pvtest::CFakeObject;

class ControlObjects : public pvtest::RichEditFixture {
 protected:
  void SetUp() override {
    RichEditFixture::SetUp();
    ASSERT_TRUE(m_edit.SendMessage(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback)));
    IRichEditOle* pOle = nullptr;
    ASSERT_TRUE(m_edit.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&pOle)));
    // The message hands out a reference that is already counted, so it is adopted. Adding another
    // would keep the interface alive after TearDown.
    ole = ComPtr<IRichEditOle>::Adopt(pOle);
  }
  void TearDown() override {
    ole.Reset();
    // The control belongs to the base class and is destroyed after this class's members. Ending
    // the window here makes it drop its objects and the callback while the callback still exists,
    // and lets the counts below be checked.
    m_edit.DestroyWindow();
    EXPECT_EQ(0, CFakeObject::s_nAlive);
    EXPECT_EQ(0u, callback.Extra());
  }

  CFakeObject* Insert(LONG cp, SIZEL extent = SIZEL{1000, 500}) {
    auto* pObject = new CFakeObject;
    pObject->extent = extent;
    ComPtr<IOleClientSite> pSite;
    EXPECT_EQ(S_OK, ole->GetClientSite(pSite.Put()));
    ComPtr<IStorage> pStorage;
    EXPECT_EQ(S_OK, callback.GetNewStorage(pStorage.Put()));
    REOBJECT record{};
    record.cbStruct = sizeof(REOBJECT);
    record.cp = cp;
    record.clsid = pvtest::kFakeClsid;
    record.poleobj = pObject;
    record.pstg = pStorage.Get();
    record.polesite = pSite.Get();
    record.dvaspect = DVASPECT_ICON;
    EXPECT_EQ(S_OK, ole->InsertObject(&record));
    pObject->Release();
    return pObject;
  }

  // The characters of the text that are not object characters but carry something of an
  // object's format: its type, its handle or a picture's properties.
  int TextCarryingObjectFormat() {
    int nFound = 0;
    for (QTextBlock block = Edit()->document()->begin(); block.isValid(); block = block.next()) {
      auto carries = [](const QTextFormat& format) {
        // Any one of the three marks is enough, because text can lose the object type and still
        // carry the handle or the image name.
        return format.objectType() != QTextFormat::NoObject ||
               format.hasProperty(richedit::kEmbeddedObjectProperty) ||
               format.hasProperty(QTextFormat::ImageName);
      };
      // Adds one for a paragraph whose own character format carries a mark, even if there is no
      // text in it yet.
      if (carries(block.charFormat())) ++nFound;  // what an empty paragraph's text would take
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!carries(fragment.charFormat())) continue;
        // A fragment is a run of one format, so an object character and the text that took over
        // its format can share one. Counting by character skips the object and finds the text.
        for (QChar ch : fragment.text())
          if (ch != QChar::ObjectReplacementCharacter) ++nFound;
      }
    }
    return nFound;
  }

  // Declared before ole, so it is destroyed after it.
  CFakeCallback callback;
  ComPtr<IRichEditOle> ole;
};

// How many times a control word (and not a longer one it begins) occurs.
int CountWord(const std::string& szRtf, const std::string& szWord) {
  int nCount = 0;
  for (std::size_t n = szRtf.find(szWord); n != std::string::npos; n = szRtf.find(szWord, n + 1)) {
    // A letter after the match means a longer control word: in "\pict\pictx" the word "\pict"
    // counts once. A digit is a parameter and still counts. The cast keeps isalpha defined for
    // bytes above 0x7f.
    const std::size_t nAfter = n + szWord.size();
    if (nAfter >= szRtf.size() || !std::isalpha(static_cast<unsigned char>(szRtf[nAfter])))
      ++nCount;
  }
  return nCount;
}

TEST_F(ControlObjects, TextPutInAfterAnObjectIsPlainText) {
  CFakeClassScope fakeClass;  // so the object travels in RTF as itself
  struct Way {
    const char* szName;
    std::function<void()> put;
  };
  const Way ways[] = {
      {"ReplaceSel", [this]() { m_edit.ReplaceSel(" thanks"); }},
      {"typing",
       [this]() {
         Edit()->setFocus();
         QTest::keyClicks(Edit(), " thanks");
       }},
      {"paste of plain text",
       [this]() {
         auto* pData = new QMimeData;
         pData->setText(QStringLiteral(" thanks"));
         QApplication::clipboard()->setMimeData(pData);
         m_edit.Paste();
       }},
      {"text stream", [this]() { StreamIn(" thanks", SF_TEXT | SFF_SELECTION); }},
      {"RTF stream", [this]() { StreamIn("{\\rtf1  thanks\\par more}", SF_RTF | SFF_SELECTION); }},
      {"RTF stream that ends the object's paragraph",
       [this]() { StreamIn("{\\rtf1 \\par  thanks}", SF_RTF | SFF_SELECTION); }},
  };
  struct Kind {
    const char* szName;
    const char* szWord;  // how RTF carries it
    std::function<void()> insert;
  };
  const Kind kinds[] = {
      {"object", "\\object", [this]() { Insert(REO_CP_SELECTION); }},
      {"picture", "\\pict",
       [this]() { StreamIn("{\\rtf1 " + pvtest::PictureRtf() + "}", SF_RTF | SFF_SELECTION); }},
      {"picture that ends its paragraph", "\\pict",
       [this]() {
         StreamIn("{\\rtf1 " + pvtest::PictureRtf() + "\\par x}", SF_RTF | SFF_SELECTION);
       }},
  };
  for (const Kind& kind : kinds) {
    for (const Way& way : ways) {
      for (bool bCaretBack : {false, true}) {
        SCOPED_TRACE(testing::Message() << way.szName << " after a " << kind.szName
                                        << (bCaretBack ? ", the caret moved back to it" : ""));
        m_edit.SetSel(0, -1);
        m_edit.Clear();
        m_edit.ReplaceSel("see ");
        kind.insert();
        if (bCaretBack) {
          m_edit.SetSel(0, 0);
          m_edit.SetSel(5, 5);
        } else {
          m_edit.SetSel(-1, -1);
        }
        way.put();
        EXPECT_EQ(1, ole->GetObjectCount());
        EXPECT_EQ(0, TextCarryingObjectFormat());
        EXPECT_NE(std::string::npos, m_edit.GetPlainText().find(" thanks"));
        const std::string rtf = StreamOut(SF_RTF);
        EXPECT_EQ(1, CountWord(rtf, kind.szWord)) << rtf;
      }
    }
  }
}

TEST_F(ControlObjects, TypingOverASelectedObjectIsPlainTextAndOneStepToUndo) {
  m_edit.ReplaceSel("see ");
  Insert(REO_CP_SELECTION);
  m_edit.ReplaceSel(" it");
  // The range is given backwards so that the caret is in front of the object while the object is
  // still selected.
  m_edit.SetSel(5, 4);  // the object, the caret before it
  Edit()->setFocus();
  QTest::keyClicks(Edit(), "x");
  EXPECT_EQ("see x it", m_edit.GetPlainText());
  EXPECT_EQ(0, ole->GetObjectCount());
  EXPECT_EQ(0, TextCarryingObjectFormat());
  // A single undo has to remove the typed letter and bring the object back. The text then shows
  // two spaces in a row because an object adds nothing to the plain text.
  m_edit.Undo();
  EXPECT_EQ(1, ole->GetObjectCount());
  EXPECT_EQ("see  it", m_edit.GetPlainText());
}

TEST_F(ControlObjects, ObjectsStreamOutAndBackInThroughTheControl) {
  CFakeClassScope fakeClass;
  m_edit.ReplaceSel("before after");
  CFakeObject* pObject = Insert(7);
  // Set after the insertion, so the bytes can reach the RTF only if the object is saved when the
  // text is streamed out.
  pObject->data = "streamed bytes";
  m_edit.SetSel(7, 8);
  EXPECT_EQ(SEL_OBJECT, m_edit.GetSelectionType());
  const std::string rtf = StreamOut(SF_RTF);
  EXPECT_NE(std::string::npos, rtf.find("Test.FakeObject"));

  // Empties the control first, so the object counted below can only come from the RTF.
  m_edit.SetSel(0, -1);
  m_edit.Clear();
  StreamIn(rtf, SF_RTF);
  EXPECT_EQ(1, ole->GetObjectCount());
  // The factory remembers the object it made last. It is a different one from pObject, so its data
  // shows that the bytes went through the stream.
  ASSERT_NE(nullptr, fakeClass.factory.pLast);
  EXPECT_EQ(QByteArray("streamed bytes"), fakeClass.factory.pLast->data);
  // "before after" has 12 characters, plus one for the object.
  EXPECT_EQ(13, m_edit.GetTextLength());  // the text and the object's one position
  m_edit.SetSel(7, 8);
  EXPECT_EQ(SEL_OBJECT, m_edit.GetSelectionType());
}

// A picture shown as an icon comes back from RTF as itself: the same picture, name, size and
// aspect.
TEST_F(ControlObjects, APictureShownAsAnIconStreamsOutAndBackInAsAnIcon) {
  m_edit.ReplaceSel("see ");
  ASSERT_EQ(S_OK, pvtest::InsertPictureObject(ole.Get(), 4, QSize(40, 30), SIZEL{0, 0},
                                               DVASPECT_ICON, QStringLiteral("shot.png")));
  REOBJECT before{};
  before.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(0, &before, 0));
  const std::string rtf = StreamOut(SF_RTF);

  m_edit.SetSel(0, -1);
  m_edit.Clear();
  StreamIn(rtf, SF_RTF);
  ASSERT_EQ(1, ole->GetObjectCount());
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(0, &record, REO_GETOBJ_POLEOBJ));
  ComPtr<IOleObject> pObject = ComPtr<IOleObject>::Adopt(record.poleobj);
  EXPECT_EQ(4, record.cp);
  EXPECT_EQ(richedit::CLSID_PictureObject, record.clsid);
  EXPECT_EQ(DVASPECT_ICON, record.dvaspect);
  EXPECT_EQ(richedit::HimetricToPixels(before.sizel.cx),
            richedit::HimetricToPixels(record.sizel.cx));
  EXPECT_EQ(richedit::HimetricToPixels(before.sizel.cy),
            richedit::HimetricToPixels(record.sizel.cy));
  auto pPicture = ComPtr<richedit::IPictureData>::Query(pObject.Get(), richedit::IID_IPictureData);
  ASSERT_TRUE(pPicture);
  QImage image;
  ASSERT_EQ(S_OK, pPicture->GetPicture(&image, nullptr));
  EXPECT_EQ(QSize(40, 30), image.size());
  EXPECT_EQ(QColor(Qt::yellow), image.pixelColor(20, 15));
  // And it goes out again as it came in.
  EXPECT_EQ(rtf, StreamOut(SF_RTF));
}

TEST_F(ControlObjects, ADeletedObjectGoesOnceItCannotComeBack) {
  m_edit.ReplaceSel("see ");
  Insert(REO_CP_SELECTION);
  Edit()->setFocus();
  QTest::keyClicks(Edit(), " x");  // typed after it, in what was the object's format
  m_edit.SetSel(4, 5);
  m_edit.Clear();
  ASSERT_EQ("see  x", m_edit.GetPlainText());
  EXPECT_EQ(1, CFakeObject::s_nAlive);  // undo may still bring it back
  m_edit.Undo();
  EXPECT_EQ(1, ole->GetObjectCount());
  m_edit.SetSel(4, 5);
  m_edit.Clear();
  // The object was held for the undo history alone, so emptying that must release the last
  // reference.
  m_edit.EmptyUndoBuffer();
  EXPECT_EQ(0, CFakeObject::s_nAlive);

  // Where nothing can be undone, an object goes with its character.
  m_edit.SetSel(-1, -1);
  CFakeObject* pObject = Insert(REO_CP_SELECTION);
  std::vector<BOOL>* pCalls = &pObject->containedCalls;
  // Keeps the object, and with it the vector behind pCalls, readable after the control has let go
  // of it.
  pObject->AddRef();
  // Going read-only drops the undo history, and later edits build none, so nothing is left to hold
  // a deleted object.
  m_edit.SetReadOnly(TRUE);
  m_edit.SetSel(0, -1);
  m_edit.ReplaceSel("", FALSE);
  // Told once that it is contained and once that it no longer is. A repeated or missing call would
  // change the list.
  EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE}), *pCalls);
  EXPECT_FALSE(pObject->pSite);
  EXPECT_EQ(1u, pObject->Refs());
  pObject->Release();
}

TEST_F(ControlObjects, InsertingAnObjectLeavesTheViewWhereItWasOrAtTheBottom) {
  struct Case {
    const char* szName;
    bool bAtBottom;  // the view shows the end before the insertion
    bool bAutoScroll;
    LONG cp;
    bool bStaysAtBottom;  // else the view stays where it was
  };
  const Case cases[] = {
      {"at the caret, the view at the top", false, true, REO_CP_SELECTION, false},
      {"at the end, the view at the top", false, true, -1, false},
      {"at the caret, the view at the bottom", true, true, REO_CP_SELECTION, true},
      {"at the end, the view at the bottom", true, true, -1, true},
      {"at the bottom, without ECO_AUTOVSCROLL", true, false, REO_CP_SELECTION, false},
  };
  QScrollBar* pBar = Edit()->verticalScrollBar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // OR adds the one flag, and AND with its complement removes just that flag, so the other
    // options survive from case to case.
    m_edit.SetOptions(c.bAutoScroll ? ECOOP_OR : ECOOP_AND,
                      c.bAutoScroll ? ECO_AUTOVSCROLL : ~static_cast<DWORD>(ECO_AUTOVSCROLL));
    m_edit.SetSel(0, -1);
    std::string szLines;
    for (int i = 0; i < 60; ++i) szLines += "line " + std::to_string(i) + "\r\n";
    m_edit.ReplaceSel(szLines.c_str());
    m_edit.SetSel(-1, -1);  // the caret at the end
    // Lets pending layout and scroll bar updates run, so that the range read below is the final
    // one.
    QCoreApplication::processEvents();
    ASSERT_GT(pBar->maximum(), 0);
    pBar->setValue(c.bAtBottom ? pBar->maximum() : 0);
    const int nValue = pBar->value();
    const int nMaximum = pBar->maximum();
    // 4000 himetric are 40 mm, which is 4000 * 96 / 2540 = 151 pixels at 96 dpi, enough to make
    // the range of the bar grow.
    Insert(c.cp < 0 ? m_edit.GetTextLength() : c.cp, SIZEL{1000, 4000});  // 151 pixels high
    QCoreApplication::processEvents();
    // Without this growth the old value and the new bottom would be the same, and the checks below
    // could not tell the two behaviours apart.
    ASSERT_GT(pBar->maximum(), nMaximum);  // the object made the text longer
    if (c.bStaysAtBottom)
      EXPECT_EQ(pBar->maximum(), pBar->value());
    else
      EXPECT_EQ(nValue, pBar->value());
  }
}

TEST_F(ControlObjects, AnObjectsSizeInRtfIsHeldToWhatTheControlShows) {
  CFakeClassScope fakeClass;
  Insert(0);
  std::string rtf = StreamOut(SF_RTF);
  for (const char* szWord : {"\\objw", "\\objh"}) {
    const std::size_t nAt = rtf.find(szWord);
    ASSERT_NE(std::string::npos, nAt) << rtf;
    const std::size_t nDigits = nAt + std::strlen(szWord);
    // Replaces the digits after the word, whatever their number. RTF gives these sizes in twips:
    // 2000000000 still fits a signed 32-bit integer, but in himetric it is about 3.5 billion and
    // does not.
    rtf.replace(nDigits, rtf.find_first_not_of("0123456789", nDigits) - nDigits, "2000000000");
  }
  StreamIn(rtf, SF_RTF);
  ASSERT_EQ(1, ole->GetObjectCount());
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  // No interfaces are asked for, so the record brings no references that would have to be
  // released.
  ASSERT_EQ(S_OK, ole->GetObject(0, &record, REO_GETOBJ_NO_INTERFACES));
  const LONG nLargest = richedit::PixelsToHimetric(richedit::kMaxObjectPixels);
  // A size that wrapped around in the conversion could be negative and would still pass the upper
  // limit, so both bounds are checked.
  EXPECT_GT(record.sizel.cx, 0);
  EXPECT_LE(record.sizel.cx, nLargest);
  EXPECT_GT(record.sizel.cy, 0);
  EXPECT_LE(record.sizel.cy, nLargest);
}

TEST_F(ControlObjects, ADeletedPicturesImageGoesOnceItCannotComeBack) {
  // Two pictures inserted as objects and one read from RTF.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(S_OK, pvtest::InsertPictureObject(ole.Get(), REO_CP_SELECTION, QSize(80, 60)));
  StreamIn("{\\rtf1 " + pvtest::PictureRtf() + "}", SF_RTF | SFF_SELECTION);
  QTextDocument* pDocument = Edit()->document();
  std::vector<QUrl> names;
  for (int n = 0; n < 3; ++n) {
    QTextCursor at(pDocument);
    at.setPosition(n + 1);
    ASSERT_TRUE(at.charFormat().isImageFormat()) << n;
    names.emplace_back(at.charFormat().toImageFormat().name());
  }
  auto held = [&](int n) {
    return pDocument->resource(QTextDocument::ImageResource, names[n]).isValid();
  };
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(held(n)) << n;

  // Deleted where undo may bring it back: kept; once the history is gone: let go.
  m_edit.SetSel(0, 1);
  m_edit.Clear();
  EXPECT_TRUE(held(0));
  m_edit.EmptyUndoBuffer();
  EXPECT_FALSE(held(0));
  EXPECT_TRUE(held(1));
  EXPECT_TRUE(held(2));

  // A read-only display cleared: every picture goes.
  m_edit.SetReadOnly(TRUE);
  m_edit.SetReadOnly(FALSE);
  m_edit.SetSel(0, -1);
  m_edit.Clear();
  m_edit.SetReadOnly(TRUE);
  EXPECT_FALSE(held(1));
  EXPECT_FALSE(held(2));
  EXPECT_EQ(0, ole->GetObjectCount());
}

TEST_F(ControlObjects, AnObjectThatGrowsMovesTheLinesAfterIt) {
  m_edit.ReplaceSel("one two three ");
  CFakeObject* pObject = Insert(REO_CP_SELECTION);
  m_edit.ReplaceSel(" four\r\nfive");
  ASSERT_EQ(2, m_edit.GetLineCount());
  // Position 21: 14 characters, the object, " four" and the paragraph end. It stays the same
  // below, because only the layout changes and not the text.
  const int nFive = m_edit.LineIndex(1);
  // Wider than the control: the object goes to a line of its own and the text after it too.
  pObject->extent = SIZEL{richedit::PixelsToHimetric(400), 500};
  ASSERT_TRUE(pObject->pSite);
  // The request goes through the site the control gave the object, the way an object announces a
  // new size by itself.
  EXPECT_EQ(S_OK, pObject->pSite->RequestNewObjectLayout());
  // At least four: the words before the object, the object, " four" and "five". The line numbers
  // asked for next must follow this layout and not the one remembered from before.
  EXPECT_GE(m_edit.GetLineCount(), 4);
  EXPECT_EQ(m_edit.LineFromChar(nFive), m_edit.GetLineCount() - 1);
  EXPECT_EQ(m_edit.LineIndex(m_edit.GetLineCount() - 1), nFive);
}

TEST_F(ControlObjects, TheDeleteKeyTellsTheOwnerOnce) {
  m_edit.ReplaceSel("ab");
  CFakeObject* pObject = Insert(1);
  // Between "a" and the object, so the Delete key takes the object and leaves "b".
  m_edit.SetSel(1, 1);
  Edit()->setFocus();
  QTest::keyClick(Edit(), Qt::Key_Delete);
  // Exactly one call: a key press that is handled in more than one place must not tell the owner
  // twice.
  ASSERT_EQ(1u, callback.deleted.size());
  EXPECT_EQ(static_cast<IOleObject*>(pObject), callback.deleted[0]);
  EXPECT_EQ("ab", m_edit.GetPlainText());
}

TEST_F(ControlObjects, PasteGoesThroughTheCallback) {
  auto* pData = new QMimeData;
  pData->setText(QStringLiteral("from the clipboard"));
  QApplication::clipboard()->setMimeData(pData);
  // S_FALSE is a success code in COM, so the control has to compare with it and not just test for
  // failure. It means that nothing is to be pasted.
  callback.hrAccept = S_FALSE;
  m_edit.SendMessage(WM_PASTE);
  EXPECT_EQ("", m_edit.GetPlainText());
  callback.hrAccept = S_OK;
  m_edit.SendMessage(WM_PASTE);
  EXPECT_EQ("from the clipboard", m_edit.GetPlainText());
  // The number of calls is left open, and only the last one has to be the real paste, with fReally
  // set.
  ASSERT_GE(callback.acceptCalls.size(), 2u);
  EXPECT_EQ(RECO_PASTE, callback.acceptCalls.back().reco);
  EXPECT_EQ(TRUE, callback.acceptCalls.back().fReally);
}

TEST_F(ControlObjects, TheControlsEndLetsItsObjectsGo) {
  m_edit.ReplaceSel("ab");
  CFakeObject* pObject = Insert(1);
  pObject->AddRef();
  // The fixture still holds the object interface at this point, so the objects must go with the
  // window and not wait for the last reference to the interface. TearDown destroys the window a
  // second time, which must do no harm.
  m_edit.DestroyWindow();
  EXPECT_FALSE(pObject->bContained);
  EXPECT_FALSE(pObject->pSite);
  EXPECT_EQ(1u, pObject->Refs());
  EXPECT_EQ(0u, callback.Extra());
  pObject->Release();
}

}  // namespace
