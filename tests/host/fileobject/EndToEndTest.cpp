// An attached file's whole journey: inserted into an editor, the editor's content written as RTF
// to a message file, zipped and unzipped as a message travels, read into a second editor. The
// object that arrives is a file object with the same name and bytes.
#include "host/fileobject/FileObjectClass.h"
#include "kestrum/IFileObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/VariantBytes.h"
#include "platform/richedit/ole/OleObjects.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/richedit/rtf/OlePackage.h"
#include "platform/text/CodePage.h"
#include "platform/ui/kernel/Wnd.h"
#include "tests/support/FileBytes.h"
#include "tewzip/TewZip.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <filesystem>
#include <span>
#include <string>

namespace fs = std::filesystem;

namespace {

using pvtest::ReadFile;
using pvtest::WriteFile;

// A byte buffer that serves as either end of a rich edit stream. Its address travels as the cookie
// of the EDITSTREAM, so it must outlive the StreamIn or StreamOut call that uses it.
struct CStreamBytes {
  std::string data;
  std::size_t nRead = 0;

  static DWORD In(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
    auto* p = reinterpret_cast<CStreamBytes*>(dwCookie);
    // Gives what is left, up to the size asked for: 10 bytes read 4 at a time come as 4, 4, 2 and
    // then 0, which tells the reader that the stream has ended. nRead cannot pass the size, so the
    // subtraction does not wrap.
    const std::size_t n = std::min(static_cast<std::size_t>(cb), p->data.size() - p->nRead);
    std::memcpy(pbBuff, p->data.data() + p->nRead, n);
    p->nRead += n;
    *pcb = static_cast<LONG>(n);
    return 0;
  }
  static DWORD Out(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
    reinterpret_cast<CStreamBytes*>(dwCookie)->data.append(reinterpret_cast<const char*>(pbBuff),
                                                           static_cast<std::size_t>(cb));
    *pcb = cb;
    return 0;
  }
};

// A parent window with one editor in it.
class CEditorWindow {
 public:
  // The widget has to be attached to m_parent before the editor is created, because the editor
  // takes m_parent as its parent window.
  CEditorWindow() {
    m_widget.resize(400, 300);
    m_parent.SubclassWindow(&m_widget);
    m_widget.show();
    EXPECT_TRUE(m_edit.Create(WS_VISIBLE, CRect(0, 0, 400, 300), &m_parent, 1002));
  }
  // Runs before the members are destroyed, so the parent lets go of the widget while both still
  // exist.
  ~CEditorWindow() { m_parent.UnsubclassWindow(); }

  CRichEditCtrl& Edit() { return m_edit; }
  // GetIRichEditOle hands out a reference that the caller must release. Adopt takes it over
  // without adding another, which would leak.
  ComPtr<IRichEditOle> Ole() { return ComPtr<IRichEditOle>::Adopt(m_edit.GetIRichEditOle()); }

 private:
  // Members are destroyed in reverse order: first the editor, then its parent, then the widget
  // under both. Reordering these lines would change that.
  QWidget m_widget;
  CWnd m_parent;
  CRichEditCtrl m_edit;
};

// Inserts a file object for the path at the selection, the way the editors do.
void InsertFileObject(CEditorWindow& window, const fs::path& path) {
  // A failed ASSERT leaves only this function and the calling test runs on, which is why the test
  // checks the object count afterwards.
  ComPtr<IRichEditOle> pRichEditOle = window.Ole();
  ASSERT_TRUE(pRichEditOle);
  ComPtr<IStorage> pStorage;
  // With no name and STGM_DELETEONRELEASE this is a temporary storage that disappears with its
  // last reference.
  ASSERT_EQ(StgCreateDocfile(nullptr,
                             STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE |
                                 STGM_DELETEONRELEASE,
                             0, pStorage.Put()),
            S_OK);
  ComPtr<IOleClientSite> pSite;
  ASSERT_EQ(pRichEditOle->GetClientSite(pSite.Put()), S_OK);
  FORMATETC format{0, nullptr, DVASPECT_ICON, -1, TYMED_NULL};
  ComPtr<IOleObject> pObject;
  // Creates the object by class id, still without a file, so the class must be registered by then.
  // LoadFile below gives it the content before it goes into the editor.
  ASSERT_EQ(OleCreate(CLSID_FileObject, IID_IOleObject, OLERENDER_DRAW, &format, pSite.Get(),
                      pStorage.Get(), pObject.PutVoid()),
            S_OK);
  auto pFileObject = ComPtr<IFileObject>::Query(pObject.Get(), IID_IFileObject);
  ASSERT_TRUE(pFileObject);
  ASSERT_EQ(pFileObject->LoadFile(path.c_str()), S_OK);
  ASSERT_EQ(OleSetContainedObject(pObject.Get(), TRUE), S_OK);

  REOBJECT reobject{};
  reobject.cbStruct = sizeof(reobject);
  reobject.cp = REO_CP_SELECTION;
  ASSERT_EQ(pObject->GetUserClassID(&reobject.clsid), S_OK);
  // These pointers are only lent. The ComPtrs release theirs when the function returns, and from
  // then on the object lives by the references the editor took.
  reobject.poleobj = pObject.Get();
  reobject.pstg = pStorage.Get();
  reobject.polesite = pSite.Get();
  reobject.dvaspect = DVASPECT_ICON;
  reobject.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;
  ASSERT_EQ(pRichEditOle->InsertObject(&reobject), S_OK);
}

std::string PackageBytesOf(IOleObject* pObject) {
  auto pPersist = ComPtr<IPersistRtf>::Query(pObject, IID_IPersistRtf);
  EXPECT_TRUE(pPersist);
  if (!pPersist) return {};
  VARIANT data;
  VariantInit(&data);
  EXPECT_EQ(pPersist->Save(&data), S_OK);
  std::string bytes;
  std::span<const BYTE> view;
  if (VariantBytesView(data, &view))
    bytes.assign(reinterpret_cast<const char*>(view.data()), view.size());
  VariantClear(&data);
  return bytes;
}

class FileObjectEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both editors depend on this: the sender creates the object by its class id, and the object
    // that arrives must report the same class.
    ASSERT_EQ(RegisterFileObjectClass(), S_OK);
    // mkdtemp writes the final name over the X characters, so this has to be an array and not a
    // pointer to a literal.
    char szTemplate[] = "/tmp/fileobject_e2e-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_folder = szTemplate;
  }
  void TearDown() override {
    RevokeFileObjectClass();
    fs::remove_all(m_folder);
  }
  fs::path m_folder;
};

TEST_F(FileObjectEndToEndTest, AttachedFileArrivesWithItsNameAndBytes) {
  std::string bytes;
  // As 31 is odd, the low byte runs through all 256 values before it repeats. Zero bytes, line
  // ends and high bytes are all in the file, so a step that treated it as text would show.
  for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>((i * 31) & 0xff));
  const fs::path attachment = m_folder / "季度报告.xlsx";
  WriteFile(attachment, bytes);

  // The sender: some text and the file; written out as the message file.
  CEditorWindow sender;
  sender.Edit().ReplaceSel("see the file: ");
  InsertFileObject(sender, attachment);
  ASSERT_EQ(sender.Ole()->GetObjectCount(), 1);
  CStreamBytes out;
  EDITSTREAM esOut{reinterpret_cast<DWORD_PTR>(&out), 0, &CStreamBytes::Out};
  ASSERT_GT(sender.Edit().StreamOut(SF_RTF, esOut), 0);
  WriteFile(m_folder / "message.rtf", out.data);

  // The message travels zipped.
  ASSERT_EQ(Zip((m_folder / "message.rtf").c_str(), (m_folder / "message.zip").c_str()), TEWZIP_OK);
  ASSERT_EQ(UnZip((m_folder / "message.zip").c_str(), (m_folder / "received.rtf").c_str()),
            TEWZIP_OK);

  // The receiver reads it into its own editor.
  CEditorWindow receiver;
  CStreamBytes in;
  // From here on only the unzipped file is used; nothing in memory is shared with the sender's
  // editor.
  in.data = ReadFile(m_folder / "received.rtf");
  EDITSTREAM esIn{reinterpret_cast<DWORD_PTR>(&in), 0, &CStreamBytes::In};
  ASSERT_GT(receiver.Edit().StreamIn(SF_RTF, esIn), 0);
  EXPECT_EQ(receiver.Edit().GetPlainText().find("see the file: "), 0u);

  ComPtr<IRichEditOle> pReceived = receiver.Ole();
  ASSERT_EQ(pReceived->GetObjectCount(), 1);
  REOBJECT reobject{};
  reobject.cbStruct = sizeof(reobject);
  // Only the object pointer is asked for. It comes with a reference of its own, which Adopt below
  // takes over.
  ASSERT_EQ(pReceived->GetObject(0, &reobject, REO_GETOBJ_POLEOBJ), S_OK);
  ComPtr<IOleObject> pObject = ComPtr<IOleObject>::Adopt(reobject.poleobj);
  ASSERT_TRUE(pObject);
  EXPECT_EQ(reobject.dvaspect, DVASPECT_ICON);
  CLSID clsid{};
  ASSERT_EQ(pObject->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_FileObject);

  auto pFileObject = ComPtr<IFileObject>::Query(pObject.Get(), IID_IFileObject);
  ASSERT_TRUE(pFileObject);
  LONG nSize = 0;
  ASSERT_EQ(pFileObject->GetFileSize(&nSize), S_OK);
  EXPECT_EQ(nSize, static_cast<LONG>(bytes.size()));

  rtf::COlePackage package;
  // The bytes come from the object in the second editor, saved once more as a package, so they
  // have passed through the RTF writer, the zip file and the RTF reader.
  ASSERT_TRUE(rtf::ReadPackageObject(PackageBytesOf(pObject.Get()), &package));
  // Compared inside EXPECT_TRUE so that a failure does not print 20000 bytes.
  EXPECT_TRUE(package.data == bytes);
  EXPECT_EQ(text::Utf16ToUtf8(package.wszLabel), "季度报告.xlsx");
}

}  // namespace
