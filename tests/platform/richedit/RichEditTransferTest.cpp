#include "platform/richedit/RichEditObjects.h"

#include "platform/richedit/ole/DataObject.h"
#include "platform/richedit/ole/PictureObject.h"
#include "platform/richedit/ole/ShellFileList.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMetaType>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

#include <memory>

#include "tests/platform/richedit/FakeOleObjects.h"

namespace {

using pvtest::CFakeCallback;
using pvtest::CFakeClassScope;
using pvtest::CFakeObject;

// A control's objects over a QTextEdit; the callback is set by the tests that want one.
class Transfer : public testing::Test {
 protected:
  void SetUp() override { objects.Attach(&edit); }
  void TearDown() override {
    // Detaching comes before the count because objects still embedded in the document are alive
    // until then.
    objects.Detach();
    EXPECT_EQ(0, CFakeObject::s_nAlive);
  }

  bool Paste(const QMimeData& data, DWORD reco = RECO_PASTE) {
    QTextCursor cursor = edit.textCursor();
    return objects.Import(&data, reco, cursor);
  }
  QString Text() const { return edit.document()->toPlainText(); }
  int EmbeddedCount() {
    ComPtr<IRichEditOle> ole = ComPtr<IRichEditOle>::Adopt(objects.GetIRichEditOle());
    int nEmbedded = 0;
    for (LONG i = 0; i < ole->GetObjectCount(); ++i) {
      REOBJECT record{};
      record.cbStruct = sizeof(REOBJECT);
      if (ole->GetObject(i, &record, 0) == S_OK && record.clsid == pvtest::kFakeClsid) ++nEmbedded;
    }
    return nEmbedded;
  }
  // The RTF of a document holding one fake object with the given bytes.
  QByteArray RtfWithFakeObject(const QByteArray& bytes) {
    QTextEdit source;
    CRichEditObjects sourceObjects(nullptr);
    sourceObjects.Attach(&source);
    auto* pObject = new CFakeObject;
    pObject->data = bytes;
    ComPtr<IRichEditOle> ole = ComPtr<IRichEditOle>::Adopt(sourceObjects.GetIRichEditOle());
    REOBJECT record{};
    record.cbStruct = sizeof(REOBJECT);
    record.cp = 0;
    record.poleobj = pObject;
    record.dvaspect = DVASPECT_CONTENT;
    EXPECT_EQ(S_OK, ole->InsertObject(&record));
    pObject->Release();
    QTextCursor all(source.document());
    all.select(QTextCursor::Document);
    std::unique_ptr<QMimeData> pData(sourceObjects.Export(all));
    sourceObjects.Detach();
    return pData->data(QStringLiteral("text/rtf"));
  }

  QTextEdit edit;
  CRichEditObjects objects{nullptr};
  CFakeCallback callback;
};

// The caller owns the returned data.
QMimeData* TextData(const char* szText) {
  auto* pData = new QMimeData;
  pData->setText(QString::fromUtf8(szText));
  return pData;
}

TEST_F(Transfer, PasteAsksTheCallbackAndImportsOnlyOnSuccess) {
  struct Case {
    HRESULT hrAccept;
    bool bRtf;
    bool bInserted;
  };
  objects.SetCallback(&callback);
  const QByteArray rtf = "{\\rtf1\\ansi pasted}";
  // S_FALSE is a success code to SUCCEEDED, yet it must stop the import as E_FAIL does. Only S_OK
  // lets the control insert the data, for text and for RTF alike.
  for (const Case& c :
       {Case{S_OK, false, true}, Case{S_OK, true, true}, Case{S_FALSE, false, false},
        Case{S_FALSE, true, false}, Case{E_FAIL, false, false}, Case{E_FAIL, true, false}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.hrAccept << (c.bRtf ? " rtf" : " text"));
    // Text and recorded calls are cleared each round, so that the checks below see this case
    // alone.
    edit.clear();
    callback.acceptCalls.clear();
    callback.hrAccept = c.hrAccept;
    QMimeData data;
    if (c.bRtf)
      data.setData(QStringLiteral("text/rtf"), rtf);
    else
      data.setText(QStringLiteral("pasted"));
    EXPECT_EQ(c.bInserted, Paste(data));
    EXPECT_EQ(c.bInserted ? QStringLiteral("pasted") : QString(), Text());
    // One paste asks exactly once, with fReally set; a second question could make an owner that
    // inserts the data itself do so twice.
    ASSERT_EQ(1u, callback.acceptCalls.size());
    EXPECT_EQ(TRUE, callback.acceptCalls[0].fReally);
    EXPECT_EQ(RECO_PASTE, callback.acceptCalls[0].reco);
    EXPECT_FALSE(callback.acceptCalls[0].bFileList);
  }
}

TEST_F(Transfer, HoveringAsksWithoutReally) {
  objects.SetCallback(&callback);
  std::unique_ptr<QMimeData> pData(TextData("dragged"));
  // The same question as for a paste, but with fReally FALSE: the owner says whether it would take
  // the data and must not act on it yet.
  EXPECT_TRUE(objects.CanImport(pData.get(), RECO_DROP));
  ASSERT_EQ(1u, callback.acceptCalls.size());
  EXPECT_EQ(FALSE, callback.acceptCalls[0].fReally);
  EXPECT_EQ(RECO_DROP, callback.acceptCalls[0].reco);
  callback.hrAccept = E_FAIL;
  EXPECT_FALSE(objects.CanImport(pData.get(), RECO_DROP));
  EXPECT_EQ(QString(), Text());  // hovering never imports
}

TEST_F(Transfer, AFileDropGivesTheCallbackTheFileListAndNeverItsText) {
  QMimeData data;
  data.setData(QStringLiteral("text/uri-list"),
               "file:///tmp/drop/a.txt\r\nfile:///tmp/drop/b c.txt\r\n");
  // File managers often offer the paths as text beside the list. That text must not slip in when
  // the list is turned down.
  data.setText(QStringLiteral("/tmp/drop/a.txt\n/tmp/drop/b c.txt"));
  // Without a callback that takes it, nothing comes in: the paths are no text to paste.
  EXPECT_FALSE(objects.CanImport(&data, RECO_DROP));
  EXPECT_FALSE(Paste(data, RECO_DROP));
  EXPECT_EQ(QString(), Text());

  objects.SetCallback(&callback);
  callback.hrAccept = S_FALSE;  // the owner inserts the files itself
  EXPECT_FALSE(Paste(data, RECO_DROP));
  EXPECT_EQ(QString(), Text());
  ASSERT_EQ(1u, callback.acceptCalls.size());
  ASSERT_TRUE(callback.acceptCalls[0].bFileList);
  CShellFileList list;
  // The block holds the common folder once and then the bare names, so the two URIs decode to
  // "/tmp/drop" with "a.txt" and "b c.txt".
  const QByteArray& block = callback.acceptCalls[0].fileBlock;
  ASSERT_TRUE(
      DecodeShellFileList(block.constData(), static_cast<std::size_t>(block.size()), &list));
  EXPECT_EQ(QStringLiteral("/tmp/drop"), list.szFolder);
  EXPECT_EQ((QStringList{"a.txt", "b c.txt"}), list.items);

  // The file manager's copied files are a file list too.
  QMimeData copied;
  // The first line of this format names the action, here copy, and the URIs follow it.
  copied.setData(QStringLiteral("x-special/gnome-copied-files"), "copy\nfile:///srv/x.pdf");
  callback.acceptCalls.clear();
  Paste(copied);
  ASSERT_EQ(1u, callback.acceptCalls.size());
  EXPECT_TRUE(callback.acceptCalls[0].bFileList);
}

// Data that counts how often its bytes are read.
class CCountingMimeData : public QMimeData {
 public:
  // Mutable because retrieveData, which counts, is const.
  mutable int nReads = 0;

 protected:
  // QMimeData's getters fetch their bytes through this virtual, while asking which formats exist
  // does not, so the count tells reading from looking.
  QVariant retrieveData(const QString& szMime, QMetaType type) const override {
    ++nReads;
    return QMimeData::retrieveData(szMime, type);
  }
};

TEST_F(Transfer, TheDataObjectReadsAFormatOnlyWhenAskedAndOnce) {
  // A plain pointer, since the data is deleted halfway through while pObject lives on.
  auto* pData = new CCountingMimeData;
  pData->setText(QString(100000, QLatin1Char('x')));
  pData->setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
  // Hovering asks the owner without reading the data.
  objects.SetCallback(&callback);
  EXPECT_TRUE(objects.CanImport(pData, RECO_DROP));
  EXPECT_EQ(0, pData->nReads);
  objects.SetCallback(nullptr);
  EXPECT_TRUE(objects.CanImport(pData, RECO_DROP));
  EXPECT_EQ(0, pData->nReads);

  ComPtr<IDataObject> pObject = richedit::CreateMimeDataObjectOnDemand(pData);
  EXPECT_EQ(0, pData->nReads);
  FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC wide{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC rtf{richedit::RtfClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // Whether a format is available is answered from the list of formats, without fetching the text.
  EXPECT_EQ(S_OK, pObject->QueryGetData(&text));
  EXPECT_EQ(0, pData->nReads);
  // Gives the size of the block delivered for a format, or 0 when GetData fails, and releases the
  // medium each time.
  auto sizeOf = [&](FORMATETC* pFormat) -> std::size_t {
    STGMEDIUM medium{};
    if (pObject->GetData(pFormat, &medium) != S_OK) return 0;
    const std::size_t nSize = GlobalSize(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return nSize;
  };
  // 100000 characters of one byte each and the terminating zero.
  EXPECT_EQ(100001u, sizeOf(&text));
  // One fetch may call retrieveData more than once, so the count after the first read is the
  // baseline, not 1.
  const int nReads = pData->nReads;
  EXPECT_GT(nReads, 0);
  EXPECT_EQ(100001u, sizeOf(&text));
  // The same text in UTF-16: 100001 units of two bytes make 200002.
  EXPECT_EQ(200002u, sizeOf(&wide));
  EXPECT_EQ(nReads, pData->nReads);  // the text was read once, for both formats

  // A copy made at once outlives its data whole.
  ComPtr<IDataObject> pCopy = richedit::CreateMimeDataObject(pData);

  // The data goes (the drag ended): what was read is still given, nothing else is.
  delete pData;
  EXPECT_EQ(100001u, sizeOf(&text));
  // The RTF was offered but never read through pObject, so it is gone with the data. The copy had
  // taken it and still offers it.
  EXPECT_EQ(DV_E_FORMATETC, pObject->QueryGetData(&rtf));
  EXPECT_EQ(S_OK, pCopy->QueryGetData(&rtf));
  EXPECT_EQ(S_OK, pCopy->QueryGetData(&wide));
}

TEST_F(Transfer, DataObjectOffersTheFormatsOfTheData) {
  objects.SetCallback(&callback);
  // A callback that reads the data object itself: text as UTF-8 and UTF-16, zero-terminated.
  struct CReader final : public CFakeCallback {
    HRESULT QueryAcceptData(IDataObject* pData, CLIPFORMAT*, DWORD, BOOL, HGLOBAL) override {
      // Asks for one format and copies the bytes out before the medium is released; pOut stays
      // unchanged on failure.
      auto read = [&](CLIPFORMAT cf, DWORD tymed, DWORD aspect, LONG lindex, QByteArray* pOut) {
        FORMATETC format{cf, nullptr, aspect, lindex, tymed};
        STGMEDIUM medium{};
        const HRESULT hr = pData->GetData(&format, &medium);
        if (hr == S_OK) {
          *pOut = QByteArray(static_cast<const char*>(GlobalLock(medium.hGlobal)),
                             static_cast<qsizetype>(GlobalSize(medium.hGlobal)));
          GlobalUnlock(medium.hGlobal);
          ReleaseStgMedium(&medium);
        }
        return hr;
      };
      QByteArray bytes;
      EXPECT_EQ(S_OK, read(CF_TEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, -1, &bytes));
      // "hé" in UTF-8 is 68, c3 a9 and the zero, four bytes. The length is passed explicitly
      // because the constructor would otherwise stop at the zero.
      EXPECT_EQ(QByteArray("h\xc3\xa9\0", 4), bytes);
      EXPECT_EQ(S_OK, read(CF_UNICODETEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, -1, &bytes));
      // Three UTF-16 units, low byte first: h, é and the zero, six bytes.
      EXPECT_EQ(QByteArray("h\0\xe9\0\0\0", 6), bytes);
      // Each of the next requests changes one field of a valid one: the medium, the aspect, the
      // index, and then a format the data lacks.
      EXPECT_EQ(DV_E_TYMED, read(CF_TEXT, TYMED_NULL, DVASPECT_CONTENT, -1, &bytes));
      EXPECT_EQ(DV_E_DVASPECT, read(CF_TEXT, TYMED_HGLOBAL, DVASPECT_ICON, -1, &bytes));
      EXPECT_NE(S_OK, read(CF_TEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, 0, &bytes));
      EXPECT_EQ(DV_E_FORMATETC, read(static_cast<CLIPFORMAT>(RegisterClipboardFormat(CF_RTF)),
                                     TYMED_HGLOBAL, DVASPECT_CONTENT, -1, &bytes));
      return S_FALSE;
    }
  } reader;
  objects.SetCallback(&reader);
  QMimeData data;
  data.setText(QString::fromUtf8("hé"));
  Paste(data);
  // reader is a local, so the control must forget it before it goes out of scope.
  objects.SetCallback(nullptr);
}

TEST_F(Transfer, APictureIsPastedAsAPicture) {
  QMimeData data;
  QImage image(12, 9, QImage::Format_RGB32);
  image.fill(Qt::blue);
  data.setImageData(image);
  EXPECT_TRUE(Paste(data));
  ComPtr<IRichEditOle> ole = ComPtr<IRichEditOle>::Adopt(objects.GetIRichEditOle());
  ASSERT_EQ(1, ole->GetObjectCount());
  QTextCursor at(edit.document());
  // A cursor's charFormat is that of the character before it, so position 1 looks at the picture
  // at position 0.
  at.setPosition(1);
  EXPECT_TRUE(at.charFormat().isImageFormat());
}

TEST_F(Transfer, ObjectsTravelInsideRtfAndComeBackWithTheirBytes) {
  // The class has to be registered before the paste, since loading the object from RTF creates it
  // through this factory.
  CFakeClassScope fakeClass;
  const QByteArray rtf = RtfWithFakeObject("payload \x01\x02 bytes");
  EXPECT_TRUE(rtf.contains("Test.FakeObject"));
  EXPECT_TRUE(rtf.contains("\\result"));

  QMimeData data;
  data.setData(QStringLiteral("text/rtf"), rtf);
  EXPECT_TRUE(Paste(data));
  EXPECT_EQ(1, EmbeddedCount());
  ASSERT_NE(nullptr, fakeClass.factory.pLast);
  // The source object was made with new, not by the factory, so pLast is the one created during
  // the paste.
  EXPECT_EQ(QByteArray("payload \x01\x02 bytes"), fakeClass.factory.pLast->data);
  EXPECT_TRUE(fakeClass.factory.pLast->bContained);
  ComPtr<IRichEditOle> ole = ComPtr<IRichEditOle>::Adopt(objects.GetIRichEditOle());
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  ASSERT_EQ(S_OK, ole->GetObject(0, &record, 0));
  // The source was inserted with DVASPECT_CONTENT, so the icon aspect can't be a leftover of that
  // record.
  EXPECT_EQ(DVASPECT_ICON, record.dvaspect);  // the aspect Load gave
}

TEST_F(Transfer, AnUnknownClassOrCorruptDataShowsTheResultPicture) {
  CFakeClassScope fakeClass;
  QByteArray unknown = RtfWithFakeObject("fine");
  // The new name belongs to no registered class, while the other document keeps the known class
  // but carries bytes it refuses to load.
  unknown.replace("Test.FakeObject", "Nobody.Knows");
  const QByteArray corrupt = RtfWithFakeObject("CORRUPT data");
  for (const QByteArray& rtf : {unknown, corrupt}) {
    edit.clear();
    QMimeData data;
    data.setData(QStringLiteral("text/rtf"), rtf);
    Paste(data);
    EXPECT_EQ(0, EmbeddedCount());
    ComPtr<IRichEditOle> ole = ComPtr<IRichEditOle>::Adopt(objects.GetIRichEditOle());
    // One object although EmbeddedCount is 0: the picture stands where the object would have been.
    ASSERT_EQ(1, ole->GetObjectCount());  // the result picture
    REOBJECT record{};
    record.cbStruct = sizeof(REOBJECT);
    // This flag makes GetObject return a counted pointer in poleobj, which pPicture adopts below.
    ASSERT_EQ(S_OK, ole->GetObject(0, &record, REO_GETOBJ_POLEOBJ));
    EXPECT_EQ(richedit::CLSID_PictureObject, record.clsid);
    // The picture is the object as it drew itself when it was saved.
    ComPtr<IOleObject> pPicture = ComPtr<IOleObject>::Adopt(record.poleobj);
    ComPtr<richedit::IPictureData> pData =
        ComPtr<richedit::IPictureData>::Query(pPicture.Get(), richedit::IID_IPictureData);
    ASSERT_TRUE(pData);
    QImage image;
    QSize shown;
    ASSERT_EQ(S_OK, pData->GetPicture(&image, &shown));
    EXPECT_EQ(QSize(38, 19), shown);
    // The centre is computed from the image's own pixels, which need not match the size it is
    // shown at.
    EXPECT_EQ(QColor(0, 160, 0), image.pixelColor(image.width() / 2, image.height() / 2));
  }
  EXPECT_EQ(0, CFakeObject::s_nAlive);  // the object that failed to load was not kept
}

TEST_F(Transfer, ExportGivesRtfAndPlainText) {
  edit.setPlainText(QStringLiteral("one\ntwo"));
  QTextCursor all(edit.document());
  all.select(QTextCursor::Document);
  // Export hands over ownership of the data, hence the unique_ptr.
  std::unique_ptr<QMimeData> pData(objects.Export(all));
  EXPECT_EQ(QStringLiteral("one\ntwo"), pData->text());
  EXPECT_TRUE(pData->data(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));
}

}  // namespace
