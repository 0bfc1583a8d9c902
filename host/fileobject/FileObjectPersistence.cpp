// The file object inside RTF ("Package" objects) and made from a file (IPersistFile).
#include "host/fileobject/FileName.h"
#include "host/fileobject/FileObject.h"
#include "platform/com/Bstr.h"
#include "platform/com/VariantBytes.h"
#include "platform/richedit/rtf/OlePackage.h"
#include "platform/text/CodePage.h"

#include <string_view>

// ---- IPersistRtf -------------------------------------------------------------------------------

HRESULT CFileObject::XPersistRtf::GetObjClass(BSTR* pbstrClass) {
  if (pbstrClass == nullptr) return E_POINTER;
  *pbstrClass = SysAllocStringUtf8(rtf::kPackageClass);
  return *pbstrClass ? S_OK : E_OUTOFMEMORY;
}

HRESULT CFileObject::XPersistRtf::Save(VARIANT* pvarData) {
  if (pvarData == nullptr) return E_POINTER;
  // An out-parameter: what it held before is the caller's, not ours to free.
  VariantInit(pvarData);
  CFileObject* pOwner = m_pOwner;
  if (!pOwner->m_bHoldsBytes) return OLE_E_BLANK;
  const std::string data = rtf::WritePackageObject(
      rtf::MakeFilePackage(text::Utf8ToUtf16(pOwner->m_szName),
                           text::Utf8ToUtf16(pOwner->m_szSourcePath), pOwner->m_bytes));
  return VariantFromBytes(data.data(), data.size(), pvarData);
}

HRESULT CFileObject::XPersistRtf::Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) {
  CFileObject* pOwner = m_pOwner;
  pOwner->Clear();
  if (pData == nullptr) return E_INVALIDARG;
  // Read in place: the file's bytes are copied once, into the package that the object keeps.
  rtf::COlePackage package;
  if (!rtf::ReadPackageObject(std::string_view(reinterpret_cast<const char*>(pData), cbData),
                              &package))
    return E_FAIL;

  // The names are the sender's: shown and written only once cleaned.
  std::string szLabel = package.bHasUnicode ? text::Utf16ToUtf8(package.wszLabel) : package.szLabel;
  std::string szSource =
      package.bHasUnicode ? text::Utf16ToUtf8(package.wszFileName) : package.szSourcePath;
  if (szLabel.empty()) szLabel = std::string(fileobject::LastPathComponent(szSource));
  pOwner->m_szName = fileobject::CleanFileName(szLabel);
  pOwner->m_szSourcePath = std::move(szSource);
  pOwner->m_nSize = static_cast<int64_t>(package.data.size());
  if (pOwner->m_nSize <= kMaxHeldBytes) {
    pOwner->m_bytes = std::move(package.data);
    pOwner->m_bHoldsBytes = true;
  }
  if (pdwAspect) *pdwAspect = DVASPECT_ICON;
  return S_OK;
}

// ---- IPersistFile ------------------------------------------------------------------------------

HRESULT CFileObject::XPersistFile::GetClassID(CLSID* pClassID) {
  if (pClassID == nullptr) return E_POINTER;
  *pClassID = CLSID_FileObject;
  return S_OK;
}

HRESULT CFileObject::XPersistFile::Load(LPCOLESTR pszFileName, DWORD /*dwMode*/) {
  if (pszFileName == nullptr) return E_INVALIDARG;
  const std::string szPath = text::Utf16ToUtf8(std::u16string_view(pszFileName));
  return m_pOwner->LoadFile(szPath.c_str());
}

HRESULT CFileObject::XPersistFile::GetCurFile(LPOLESTR* ppszFileName) {
  if (ppszFileName == nullptr) return E_POINTER;
  *ppszFileName = nullptr;
  // After an RTF load this is the path written in the package, which need not name a file on this
  // machine.
  if (m_pOwner->m_szSourcePath.empty()) return E_FAIL;
  *ppszFileName = SysAllocStringUtf8(m_pOwner->m_szSourcePath);
  return *ppszFileName ? S_OK : E_OUTOFMEMORY;
}
