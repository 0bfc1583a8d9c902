#include "embedding/DropFilter.h"

#include "embedding/ObjectInsertion.h"
#include "platform/richedit/ole/ShellFileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

namespace {

// The file-list format's number, registered once for the process.
CLIPFORMAT ShellFileListFormat() {
  static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat(CFSTR_SHELLIDLIST));
  return cf;
}

// The parts of a relative path are plain names: none empty, "." or "..".
bool IsPlainRelativePath(std::string_view item) {
  if (item.empty() || item.front() == '/') return false;
  std::size_t nStart = 0;
  while (nStart <= item.size()) {
    const std::size_t nEnd = std::min(item.find('/', nStart), item.size());
    const std::string_view part = item.substr(nStart, nEnd - nStart);
    if (part.empty() || part == "." || part == "..") return false;
    nStart = nEnd + 1;
  }
  return true;
}

// Inserts a file object for every listed item that names an existing entry, in order.
void InsertListedFiles(CRichEditCtrl& ctrl, const void* pBlock, std::size_t cbBlock) {
  CShellFileList list;
  if (!DecodeShellFileList(pBlock, cbBlock, &list)) return;
  // The bytes as listed, never a text read from them: a name in another encoding than UTF-8
  // still names its file.
  const std::string_view folder(list.folderBytes.constData(),
                                static_cast<std::size_t>(list.folderBytes.size()));
  std::string strPath;
  for (const QByteArray& item : list.itemBytes) {
    const std::string_view relative(item.constData(), static_cast<std::size_t>(item.size()));
    if (!JoinListedPath(folder, relative, &strPath)) continue;
    if (FileExists(strPath.c_str())) InsertFileObject(ctrl, strPath.c_str());
  }
}

}  // namespace

bool JoinListedPath(std::string_view folder, std::string_view item, std::string* pPath) {
  if (pPath == nullptr || folder.empty() || folder.front() != '/') return false;
  if (!IsPlainRelativePath(item)) return false;
  // The root "/" becomes "", so its items read "/name".
  if (folder.back() == '/') folder.remove_suffix(1);
  pPath->assign(folder);
  pPath->push_back('/');
  pPath->append(item);
  return true;
}

bool FileExists(const char* lpszPath) {
  if (lpszPath == nullptr || *lpszPath == '\0') return false;
  struct stat st {};
  return ::lstat(lpszPath, &st) == 0;
}

HRESULT QueryAcceptData(CRichEditCtrl& ctrl, IDataObject* pDataObject, CLIPFORMAT* /*pcfFormat*/,
                        DWORD /*reco*/, BOOL fReally, HGLOBAL /*hMetaPict*/) {
  if (!fReally || pDataObject == nullptr) return S_OK;
  FORMATETC request{ShellFileListFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(pDataObject->GetData(&request, &medium))) return S_OK;
  if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal != nullptr) {
    if (const void* pBlock = GlobalLock(medium.hGlobal)) {
      InsertListedFiles(ctrl, pBlock, GlobalSize(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
    }
  }
  ReleaseStgMedium(&medium);
  return S_FALSE;
}
