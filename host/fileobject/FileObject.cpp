#include "host/fileobject/FileObject.h"

#include "host/fileobject/FileCopy_p.h"
#include "host/fileobject/FileName.h"
#include "platform/ui/kernel/Services.h"
#include "tewzip/TewZip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

BEGIN_INTERFACE_MAP(CFileObject, CCmdTarget)
INTERFACE_PART(IID_IOleObject, m_xOleObject)
INTERFACE_PART(IID_IViewObject, m_xViewObject)
INTERFACE_PART(IID_IPersistRtf, m_xPersistRtf)
INTERFACE_PART(IID_IPersistFile, m_xPersistFile)
INTERFACE_PART(IID_IFileObject, m_xFileObject)
END_INTERFACE_MAP()

namespace {

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x80070002u);  // from ERROR_FILE_NOT_FOUND

// Reads at most nLimit + 1 bytes, so that a file that grew past the limit since it was measured
// is noticed instead of read whole.
bool ReadUpTo(int fd, int64_t nLimit, std::string* pBytes) {
  pBytes->clear();
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t nRead = read(fd, chunk, sizeof chunk);
    if (nRead < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (nRead == 0) return true;
    pBytes->append(chunk, static_cast<std::size_t>(nRead));
    if (static_cast<int64_t>(pBytes->size()) > nLimit) return true;
  }
}

}  // namespace

void CFileObject::Clear() {
  m_szName.clear();
  m_szSourcePath.clear();
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  m_nSize = 0;
  m_bHoldsBytes = false;
}

HRESULT CFileObject::LoadFile(const char* szPath) {
  if (szPath == nullptr || szPath[0] == '\0') return E_INVALIDARG;
  Clear();
  m_szSourcePath = szPath;
  m_szName = fileobject::CleanFileName(fileobject::LastPathComponent(szPath));

  // A pipe or device is refused at once instead of waited on or read without end.
  const int fd = TewOpenRegularFile(szPath);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kFileNotFound;
    return errno == EINVAL ? E_INVALIDARG : E_ACCESSDENIED;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return E_ACCESSDENIED;
  }
  if (info.st_size > kMaxHeldBytes) {
    close(fd);
    m_nSize = info.st_size;
    return S_FALSE;
  }
  std::string bytes;
  const bool bRead = ReadUpTo(fd, kMaxHeldBytes, &bytes);
  close(fd);
  if (!bRead) return E_ACCESSDENIED;
  m_nSize = static_cast<int64_t>(bytes.size());
  if (m_nSize > kMaxHeldBytes) return S_FALSE;  // grew while it was read
  m_bytes = std::move(bytes);
  m_bHoldsBytes = true;
  return S_OK;
}

// The verbs come from the editor's menu, which ignores their result: a verb that cannot do what
// the user asked says so.
HRESULT CFileObject::Refuse(HWND hwndParent, HRESULT hr, const std::string& szText) {
  GetUiServices()->MessageBox(hwndParent, szText, kMessageCaption, MB_OK | MB_ICONERROR);
  return hr;
}

HRESULT CFileObject::OpenCopy(HWND hwndParent) {
  if (!m_bHoldsBytes) return Refuse(hwndParent, OLE_E_BLANK, kNoBytesText + m_szName);
  const std::string szFolder = fileobject::MakePrivateTempFolder();
  if (szFolder.empty()) return Refuse(hwndParent, E_FAIL, kCannotOpenText + m_szName);
  const std::string szPath = szFolder + "/" + m_szName;
  if (!fileobject::WriteNewFile(szPath, m_bytes)) {
    rmdir(szFolder.c_str());
    return Refuse(hwndParent, E_FAIL, kCannotOpenText + m_szName);
  }
  // The copy stays after the desktop's program was started: it may read the file at any time.
  if (!GetUiServices()->ShellOpen(hwndParent, szPath))
    return Refuse(hwndParent, E_FAIL, kCannotOpenText + m_szName);
  return S_OK;
}

HRESULT CFileObject::SaveCopy(HWND hwndParent) {
  if (!m_bHoldsBytes) return Refuse(hwndParent, OLE_E_BLANK, kNoBytesText + m_szName);
  std::string szPath;
  if (!GetUiServices()->GetSaveFileName(hwndParent, "All files|*|", m_szName, &szPath))
    return S_FALSE;  // cancelled: nothing written
  if (!fileobject::WriteFileReplacing(szPath, m_bytes))
    return Refuse(hwndParent, E_FAIL, kCannotSaveText + szPath);
  return S_OK;
}

// ---- IOleObject --------------------------------------------------------------------------------

HRESULT CFileObject::XOleObject::SetClientSite(IOleClientSite* pClientSite) {
  m_pOwner->m_pClientSite = ComPtr<IOleClientSite>(pClientSite);
  return S_OK;
}

HRESULT CFileObject::XOleObject::GetClientSite(IOleClientSite** ppClientSite) {
  if (ppClientSite == nullptr) return E_POINTER;
  *ppClientSite = ComPtr<IOleClientSite>(m_pOwner->m_pClientSite).Detach();
  return S_OK;
}

HRESULT CFileObject::XOleObject::Close(DWORD /*dwSaveOption*/) {
  // The container lets the object go: the site would otherwise keep the two alive in a cycle.
  m_pOwner->m_pClientSite.Reset();
  return S_OK;
}

HRESULT CFileObject::XOleObject::DoVerb(LONG iVerb, const MSG* lpmsg, IOleClientSite* pActiveSite,
                                        LONG /*lindex*/, HWND hwndParent, LPCRECT /*lprcPosRect*/) {
  switch (iVerb) {
    case kFileObjectVerbLoad:
      if (lpmsg == nullptr || lpmsg->wParam == 0) return E_INVALIDARG;
      return m_pOwner->LoadFile(reinterpret_cast<const char*>(lpmsg->wParam));
    case kVerbOpen:
    case OLEIVERB_OPEN:
      return m_pOwner->OpenCopy(hwndParent);
    case kVerbSaveAs:
      return m_pOwner->SaveCopy(hwndParent);
    case OLEIVERB_SHOW: {
      // The object is always shown as it is; showing it means scrolling it into view.
      IOleClientSite* pSite = pActiveSite ? pActiveSite : m_pOwner->m_pClientSite.Get();
      if (pSite) pSite->ShowObject();
      return S_OK;
    }
    default:
      return OLEOBJ_S_INVALIDVERB;
  }
}

HRESULT CFileObject::XOleObject::GetUserClassID(CLSID* pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = CLSID_FileObject;
  return S_OK;
}

HRESULT CFileObject::XOleObject::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
  if (psizel == nullptr) return E_POINTER;
  if (dwDrawAspect != DVASPECT_ICON && dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *psizel = kExtent;
  return S_OK;
}

HRESULT CFileObject::XOleObject::SetContainedObject(BOOL fContained) {
  m_pOwner->m_bContained = fContained != FALSE;
  return S_OK;
}

// ---- IFileObject -------------------------------------------------------------------------------

HRESULT CFileObject::XFileObject::LoadFile(const char* lpszPath) {
  return m_pOwner->LoadFile(lpszPath);
}

HRESULT CFileObject::XFileObject::GetFileSize(LONG* pnSize) {
  if (pnSize == nullptr) return E_POINTER;
  // A size beyond what the field holds still reads as far above any attachment limit.
  constexpr int64_t kMaxField = std::numeric_limits<LONG>::max();
  *pnSize = static_cast<LONG>(m_pOwner->m_nSize < kMaxField ? m_pOwner->m_nSize : kMaxField);
  return S_OK;
}
