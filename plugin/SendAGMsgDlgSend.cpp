// Composing and sending in the discussion window: the limits of a message, the item made of the
// input and handed to the host, the message file of a message with embedded objects and its
// removal once the host is done, the host's failure codes, and a stored message copied back into
// the input.
#include "common/TEWPluginData.h"
#include "kestrum/IFileObject.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/VariantBytes.h"
#include "platform/com/VariantHolder.h"
#include "platform/text/CodePage.h"
#include "platform/ui/gdi/SysColors.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/resources/Resources.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/EditorObjects.h"
#include "plugin/HostDataFolder.h"
#include "plugin/Parlavox.h"
#include "plugin/SendAGMsgDlg.h"
#include "plugin/TEWPlugin.h"
#include "tewzip/TewZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr char kCaption[] = "TEW提示";
constexpr char kNoRichEditOle[] = "获取RichEdit接口失败！";
constexpr char kTooManyObjects[] = "插入对象超过最大限制数目50！";
constexpr char kTooManyBytes[] = "附件大小超过最大限制10M！";
// A message whose file cannot be written or read back is not sent: its pictures and files
// would be lost.
constexpr char kNoMessageFile[] = "消息文件无法写入，消息未发送！";
// The embedded object's place in the plain text: no text of the user's.
constexpr std::string_view kObjectCharacter = "\xEF\xBF\xBC";
// Reading a message file back into the input: chunks of this many bytes.
constexpr std::size_t kFileChunk = 4096;
// Writing a message file: the rich text goes out in writes of this many bytes.
constexpr std::size_t kWriteChunk = 256 * 1024;
constexpr uint64_t kFourGiB = 1ull << 32;

// The string resource of a failure code the host reports.
UINT SendErrorString(int32_t nCode) {
  switch (nCode) {
    case -2:
      return 1921;
    case -3:
      return 1922;
    case -4:
      return 1923;
    case -5:
      return 1924;
    case -6:
      return 1925;
    case -7:
      return 1926;
    case -1000:
      return 1933;
    default:
      return CSendAGMsgDlg::IDS_SEND_FAILED;
  }
}

std::string Trimmed(std::string text) {
  for (std::size_t at; (at = text.find(kObjectCharacter)) != std::string::npos;)
    text.erase(at, kObjectCharacter.size());
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const std::size_t nFirst = text.find_first_not_of(kSpace);
  if (nFirst == std::string::npos) return {};
  return text.substr(nFirst, text.find_last_not_of(kSpace) - nFirst + 1);
}

std::string Summary(std::string_view text) {
  return std::string(text::CutToBytes(text, CSendAGMsgDlg::kSummaryBytes));
}

// Rich text streamed out into memory, stopped once it has reached the stop mark.
DWORD CollectRtf(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pText = reinterpret_cast<std::string*>(dwCookie);
  const std::size_t n = cb > 0 ? static_cast<std::size_t>(cb) : 0;
  pText->append(reinterpret_cast<const char*>(pbBuff), n);
  *pcb = static_cast<LONG>(n);
  return pText->size() >= CSendAGMsgDlg::kRtfStreamStop ? 1 : 0;
}

// Rich text streamed out into a file, a buffer at a time; a failing write stops the stream.
struct FileSink {
  int fd;
  std::string buffer;
  bool bFailed = false;
  bool Flush() {
    std::string_view left = buffer;
    while (!left.empty()) {
      const ssize_t n = ::write(fd, left.data(), left.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return !(bFailed = true);
      left.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer.clear();
    return true;
  }
};

DWORD WriteRtf(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pSink = reinterpret_cast<FileSink*>(dwCookie);
  std::string_view bytes(reinterpret_cast<const char*>(pbBuff), cb > 0 ? cb : 0);
  *pcb = static_cast<LONG>(bytes.size());
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kWriteChunk - pSink->buffer.size());
    pSink->buffer.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (pSink->buffer.size() == kWriteChunk && !pSink->Flush()) return 1;
  }
  return 0;
}

// The code ShowSendError is given when the host did not take the item: its general text.
constexpr int32_t kNotTakenCode = 1;

// A stored message read back into the input: from memory or from its file.
struct InsertSource {
  std::string_view bytes;
  int fd = -1;
};

DWORD ReadInsert(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pSource = reinterpret_cast<InsertSource*>(dwCookie);
  const std::size_t nWant = cb > 0 ? static_cast<std::size_t>(cb) : 0;
  *pcb = 0;
  if (pSource->fd < 0) {
    const std::size_t n = std::min(nWant, pSource->bytes.size());
    std::copy_n(pSource->bytes.data(), n, pbBuff);
    pSource->bytes.remove_prefix(n);
    *pcb = static_cast<LONG>(n);
    return 0;
  }
  ssize_t n;
  do {
    n = ::read(pSource->fd, pbBuff, std::min(nWant, kFileChunk));
  } while (n < 0 && errno == EINTR);
  // A failing read ends what is inserted where it is.
  *pcb = n > 0 ? static_cast<LONG>(n) : 0;
  return 0;
}

}  // namespace

void CSendAGMsgDlg::ShowSendMessage(const std::string& text) {
  MessageBox(m_hWnd, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

BOOL CSendAGMsgDlg::JudgeOverMaxFileSize() {
  DISCUSS_TRACE("CSendAGMsgDlg::JudgeOverMaxFileSize");
  const ComPtr<IRichEditOle> pOle = ComPtr<IRichEditOle>::Adopt(m_edtInput.GetIRichEditOle());
  if (!pOle) {
    ShowSendMessage(kNoRichEditOle);
    DISCUSS_RETURN(0);
  }
  const LONG nCount = pOle->GetObjectCount();
  if (nCount > kMaxObjects) {
    ShowSendMessage(kTooManyObjects);
    DISCUSS_RETURN(0);
  }
  uint64_t nTotal = 0;
  ForEachEditorObject(pOle.Get(), [&](IOleObject* pObject) {
    ComPtr<IFileObject> pFile;
    if (FAILED(pObject->QueryInterface(IID_IFileObject, pFile.PutVoid())) || !pFile) return;
    LONG nSize = 0;
    if (SUCCEEDED(pFile->GetFileSize(&nSize)) && nSize > 0) nTotal += static_cast<uint64_t>(nSize);
  });
  if (nTotal > kMaxAttachmentBytes) {
    ShowSendMessage(kTooManyBytes);
    DISCUSS_RETURN(0);
  }
  DISCUSS_RETURN(1);
}

CSendAGMsgDlg::MessageFile CSendAGMsgDlg::WriteMessageFile(std::string* pPath) {
  GUID guid{};
  CoCreateGuid(&guid);
  const std::string stem =
      GetHostDataFolder() + std::to_string(GetSelfUin()) + "/Files/" + GuidToString(guid);
  const std::string rtfPath = stem + ".rtf";
  const std::string zipPath = stem + ".zip";

  const int fd =
      ::open(rtfPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return MessageFile::kNotWritten;
  FileSink sink{fd, {}};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&sink), 0, WriteRtf};
  // The attached files' bytes go as they are (\bin), not as hex text twice their size: the file
  // is half as large and zipped in half the time. The plug-in's RTF reader has always read them.
  m_edtInput.StreamOut(SF_RTF | SFF_BINARYOBJECTS, es);
  const bool bFlushed = !sink.bFailed && sink.Flush();
  const bool bClosed = ::close(fd) == 0;
  m_edtInput.Invalidate();
  if (!bFlushed || !bClosed) {
    ::unlink(rtfPath.c_str());
    return MessageFile::kNotWritten;
  }

  std::string path = rtfPath;
  if (Zip(rtfPath.c_str(), zipPath.c_str()) == 0) {
    ::unlink(rtfPath.c_str());
    path = zipPath;
  }
  const int fdRead = TewOpenRegularFile(path.c_str());
  struct stat info;
  const bool bRead = fdRead >= 0 && ::fstat(fdRead, &info) == 0;
  const int nError = errno;
  if (fdRead >= 0) ::close(fdRead);
  if (!bRead) {
    ::unlink(path.c_str());
    return MessageFile::kNotWritten;
  }
  if (static_cast<uint64_t>(info.st_size) >= kFourGiB) {
    // Too large to travel; it stays on disk.
    char szError[32];
    std::snprintf(szError, sizeof szError, " error:%d", nError);
    MessageBox(m_hWnd, szError, kCaption, MB_OK | MB_ICONERROR);
    return MessageFile::kTooLarge;
  }
  *pPath = path;
  return MessageFile::kWritten;
}

void CSendAGMsgDlg::OnOK() {
  DISCUSS_TRACE("CSendAGMsgDlg::OnOK");
  if (m_edtInput.GetSafeHwnd() == nullptr) return;
  m_strInput = m_edtInput.GetPlainText();
  m_strTempFile.clear();
  m_strInput = Summary(Trimmed(std::move(m_strInput)));
  if (!JudgeOverMaxFileSize()) return;

  LONG nObjects = 0;
  if (const auto pOle = ComPtr<IRichEditOle>::Adopt(m_edtInput.GetIRichEditOle()))
    nObjects = pOle->GetObjectCount();

  std::string rtf;
  if (nObjects == 0) {
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&rtf), 0, CollectRtf};
    if (m_edtInput.StreamOut(SF_RTF, es) == 0) rtf.clear();
    m_edtInput.Invalidate();
  } else {
    std::string prefix;
    LoadStringResource(IDS_OBJECT_SUMMARY, &prefix);
    m_strInput = prefix + m_strInput;
    BeginWaitCursor();
    std::string path;
    const MessageFile written = WriteMessageFile(&path);
    EndWaitCursor();
    // Without its file the message would go out with its pictures and files lost: it stays in
    // the editor instead.
    if (written == MessageFile::kNotWritten) ShowSendMessage(kNoMessageFile);
    if (written != MessageFile::kWritten) return;
    m_strTempFile = path;
  }

  if (m_strInput.empty()) {
    std::string text;
    LoadStringResource(IDS_SEND_EMPTY, &text);
    ShowSendMessage(text);
    return;
  }
  if (rtf.size() >= kRtfLimit) {
    std::string text;
    LoadStringResource(IDS_SEND_TOO_LONG, &text);
    ShowSendMessage(text);
    return;
  }

  // Locked while the item is made and handed over.
  m_edtInput.SetReadOnly(TRUE);
  const COLORREF crBefore = m_edtInput.SetBackgroundColor(FALSE, GetSysColor(COLOR_GRAYTEXT));

  auto* pData = new CTEWPluginData;
  ITEWPluginData* pItem = pData->GetPluginDataInterface();
  pData->Target().AddFromVariant(&m_varDiscussId, IdNumber, 0, 0, kIdAllElements);
  CVariantHolder zero;
  zero.v.vt = VT_I4;
  zero.v.lVal = 0;
  pData->ExtraIds().AddFromVariant(&zero.v, IdNumber, 0, 0, kIdAllElements);
  CVariantHolder self;
  self.v.vt = VT_I4;
  self.v.lVal = GetSelfUin();
  pData->Sender().AddFromVariant(&self.v, IdNumber, 0, 0, kIdAllElements);
  CVariantHolder summary;
  summary.v.vt = VT_BSTR;
  summary.v.bstrVal = SysAllocStringUtf8(Summary(m_strInput));
  pItem->SetText(summary.v);
  if (!m_strTempFile.empty()) {
    CVariantHolder files;
    files.v.vt = VT_BSTR;
    files.v.bstrVal = SysAllocStringUtf8(m_strTempFile);
    pItem->SetFiles(files.v);
  }
  std::string body(1, '\x01');
  body += rtf;
  body += '\0';
  pData->SetBodyBytes(reinterpret_cast<const BYTE*>(body.data()), static_cast<LONG>(body.size()));

  m_evtFile.Advise(pItem);
  const bool bSent = m_pPlugin != nullptr && m_pPlugin->SendData(pItem, 0);
  if (bSent) m_evtError.Advise(pItem);
  pItem->Release();

  m_edtInput.SetReadOnly(FALSE);
  m_edtInput.SetBackgroundColor(FALSE, crBefore);
  if (!bSent) {
    // The host did not take the item: no done event will come. Its file goes, the message stays
    // in the editor, and the user is told.
    m_evtFile.Unadvise();
    DeleteTempFile(0, nullptr);
    ShowSendError(kNotTakenCode, nullptr);
    return;
  }
  m_edtInput.SetSel(0, -1);
  m_edtInput.Clear();
  m_edtInput.SetFocus();
}

void CSendAGMsgDlg::DeleteTempFile(int32_t, VARIANT*) {
  DISCUSS_TRACE("CSendAGMsgDlg::DeleteTempFile");
  if (m_strTempFile.empty()) return;
  ::unlink(m_strTempFile.c_str());
  m_strTempFile.clear();
}

void CSendAGMsgDlg::ShowSendError(int32_t nCode, VARIANT*) {
  DISCUSS_TRACE("CSendAGMsgDlg::ShowSendError");
  if (nCode == 0) return;
  std::string text;
  LoadStringResource(SendErrorString(nCode), &text);
  ShowSendMessage(text);
}

void CSendAGMsgDlg::InsertStoredMsg(const VARIANT* pKey) {
  DISCUSS_TRACE("CSendAGMsgDlg::InsertStoredMsg");
  ITEWPluginDataStore* pStore = m_pPlugin != nullptr ? m_pPlugin->GetPluginDataStore() : nullptr;
  if (pStore == nullptr || pKey == nullptr || m_edtInput.GetSafeHwnd() == nullptr) return;
  ComPtr<ITEWPluginData> pItem;
  if (FAILED(pStore->GetDataItem(*pKey, 1, pItem.Put())) || !pItem) return;
  CVariantHolder body;
  CVariantHolder files;
  pItem->GetBody(&body.v);
  pItem->GetFiles(&files.v);

  CHARRANGE cr{};
  m_edtInput.GetSel(cr);
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  m_edtInput.GetSelectionCharFormat(cf);

  // Rich text in every case: what the history holds was sent as rich text.
  InsertSource source;
  if (files.v.vt == VT_BSTR && SysStringLen(files.v.bstrVal) > 0) {
    const std::string path = text::Utf16ToUtf8(BstrView(files.v.bstrVal));
    source.fd = TewOpenRegularFile(path.c_str());
    if (source.fd < 0) return;
  } else {
    std::span<const BYTE> bytes;
    VariantBytesView(body.v, &bytes);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    text = text.empty() ? text : text.substr(1);
    source.bytes = text.substr(0, std::min(text.find('\0'), text.size()));
  }
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, ReadInsert};
  m_edtInput.StreamIn(SF_RTF | SFF_SELECTION, es);
  if (source.fd >= 0) ::close(source.fd);

  // What was inserted takes the format the user was typing in.
  long nStart = 0;
  long nEnd = 0;
  m_edtInput.GetSel(nStart, nEnd);
  m_edtInput.SetSel(cr.cpMin, nEnd);
  m_edtInput.SetSelectionCharFormat(cf);
  m_edtInput.SetSel(nEnd, nEnd);
}
