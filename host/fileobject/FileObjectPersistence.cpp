// The file object inside RTF ("Package" objects) and made from a file (IPersistFile).
#include "host/fileobject/FileName.h"
#include "host/fileobject/FileObject.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/richedit/rtf/OlePackage.h"
#include "platform/text/CodePage.h"

#include <cstring>
#include <string_view>

namespace {

// The bytes of a VT_ARRAY | VT_UI1 vector, or false for anything else.
bool BytesOfVariant(const VARIANT* pvarData, std::string* pBytes) {
  // The type must match exactly, so an array passed by reference (VT_BYREF) is refused too.
  if (pvarData == nullptr || pvarData->vt != (VT_ARRAY | VT_UI1) || pvarData->parray == nullptr)
    return false;
  SAFEARRAY* psa = pvarData->parray;
  LONG nLower = 0, nUpper = -1;
  if (SafeArrayGetDim(psa) != 1 || SafeArrayGetElemsize(psa) != 1 ||
      FAILED(SafeArrayGetLBound(psa, 1, &nLower)) || FAILED(SafeArrayGetUBound(psa, 1, &nUpper)))
    return false;
  // Both bounds are inclusive and the lower one need not be 0: 3 to 7 gives 5 bytes, and 0 to -1
  // gives 0, an empty vector that is accepted. Counting in 64 bits keeps extreme bounds from
  // overflowing a LONG.
  const int64_t nCount = static_cast<int64_t>(nUpper) - nLower + 1;
  if (nCount < 0) return false;
  void* pData = nullptr;
  if (FAILED(SafeArrayAccessData(psa, &pData))) return false;
  pBytes->assign(static_cast<const char*>(pData), static_cast<std::size_t>(nCount));
  SafeArrayUnaccessData(psa);
  return true;
}

}  // namespace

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
  // There is no package to write without the bytes; the caller gets this error with the variant
  // left VT_EMPTY.
  if (!pOwner->m_bHoldsBytes) return OLE_E_BLANK;
  const std::string data = rtf::WritePackageObject(
      rtf::MakeFilePackage(text::Utf8ToUtf16(pOwner->m_szName),
                           text::Utf8ToUtf16(pOwner->m_szSourcePath), pOwner->m_bytes));
  SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(data.size()));
  if (psa == nullptr) return E_OUTOFMEMORY;
  void* pData = nullptr;
  if (FAILED(SafeArrayAccessData(psa, &pData))) {
    // The array is not in the variant yet, so the caller could not free it.
    SafeArrayDestroy(psa);
    return E_UNEXPECTED;
  }
  if (!data.empty()) std::memcpy(pData, data.data(), data.size());
  SafeArrayUnaccessData(psa);
  // Filled in last, so that a failure above leaves VT_EMPTY. From here on the caller owns the
  // array and frees it with VariantClear.
  pvarData->vt = VT_ARRAY | VT_UI1;
  pvarData->parray = psa;
  return S_OK;
}

// Nothing below sets m_bHoldsBytes to false, so a package too large to hold depends on Clear
// having done it. Clear also comes before the checks: an argument that is then refused still costs
// the object its earlier file.
HRESULT CFileObject::XPersistRtf::Load(const VARIANT* pvarData, DWORD* pdwAspect) {
  CFileObject* pOwner = m_pOwner;
  pOwner->Clear();
  std::string bytes;
  if (!BytesOfVariant(pvarData, &bytes)) return E_INVALIDARG;
  rtf::COlePackage package;
  if (!rtf::ReadPackageObject(bytes, &package)) return E_FAIL;

  // The names are the sender's: shown and written only once cleaned.
  std::string szLabel = package.bHasUnicode ? text::Utf16ToUtf8(package.wszLabel) : package.szLabel;
  std::string szSource =
      package.bHasUnicode ? text::Utf16ToUtf8(package.wszFileName) : package.szSourcePath;
  if (szLabel.empty()) szLabel = std::string(fileobject::LastPathComponent(szSource));
  pOwner->m_szName = fileobject::CleanFileName(szLabel);
  pOwner->m_szSourcePath = std::move(szSource);
  // Read before the move below, which takes the data out of the package.
  pOwner->m_nSize = static_cast<int64_t>(package.data.size());
  // A larger package still loads with S_OK and keeps its name and real size, but no bytes: Draw
  // then shows it as unavailable and Save returns OLE_E_BLANK.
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
