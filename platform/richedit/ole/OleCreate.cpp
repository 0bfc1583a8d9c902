// Making objects: of a registered class, from a file's contents, or as a link to a file.
#include "platform/com/ClassRegistry.h"
#include "platform/richedit/ole/LinkObject.h"
#include "platform/richedit/ole/OleObjects.h"
#include "platform/richedit/ole/PictureObject.h"

#include <QFileInfo>
#include <QImageReader>
#include <QString>

namespace {

constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);

QString PathOf(LPCOLESTR lpszFileName) {
  return QString::fromUtf16(lpszFileName);
}

// Hands the object to the caller as riid, with its site set; the object's own reference goes.
HRESULT Finish(IUnknown* pUnknown, REFIID riid, IOleClientSite* pClientSite, void** ppvObj) {
  ComPtr<IOleObject> pOleObject = ComPtr<IOleObject>::Query(pUnknown, IID_IOleObject);
  if (pOleObject && pClientSite) {
    const HRESULT hr = pOleObject->SetClientSite(pClientSite);
    if (FAILED(hr)) return hr;
  }
  return pUnknown->QueryInterface(riid, ppvObj);
}

// A readable, existing file, or the storage error that says why not.
HRESULT CheckFile(const QString& szPath) {
  const QFileInfo info(szPath);
  if (szPath.isEmpty() || !info.exists()) return STG_E_FILENOTFOUND;
  if (!info.isReadable()) return STG_E_ACCESSDENIED;
  return S_OK;
}

}  // namespace

HRESULT OleCreate(REFCLSID rclsid, REFIID riid, DWORD /*renderopt*/, FORMATETC* /*pFormatEtc*/,
                  IOleClientSite* pClientSite, IStorage* /*pStg*/, void** ppvObj) {
  // The aspect the caller asks for is the container's to keep (the insertion record's).
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  ComPtr<IUnknown> pUnknown;
  const HRESULT hr =
      CoCreateInstance(rclsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, pUnknown.PutVoid());
  if (FAILED(hr)) return hr;
  if (!pUnknown) return E_NOINTERFACE;
  return Finish(pUnknown.Get(), riid, pClientSite, ppvObj);
}

HRESULT OleCreateFromFile(REFCLSID rclsid, LPCOLESTR lpszFileName, REFIID riid, DWORD /*renderopt*/,
                          FORMATETC* /*pFormatEtc*/, IOleClientSite* pClientSite,
                          IStorage* /*pStg*/, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  if (rclsid != GUID_NULL || !lpszFileName) return E_INVALIDARG;
  const QString szPath = PathOf(lpszFileName);
  HRESULT hr = CheckFile(szPath);
  if (FAILED(hr)) return hr;

  QImageReader reader(szPath);
  if (reader.canRead()) {
    const QImage image = reader.read();
    if (image.isNull()) return STG_E_ACCESSDENIED;  // a picture file that would not decode
    ComPtr<IOleObject> pPicture =
        richedit::CreatePictureObject(image, QSize(), QFileInfo(szPath).fileName());
    if (!pPicture) return E_OUTOFMEMORY;
    return Finish(pPicture.Get(), riid, pClientSite, ppvObj);
  }

  // Any other file is packaged whole by the class filed under "Package".
  CLSID clsidPackage{};
  if (FAILED(CLSIDFromProgID(u"Package", &clsidPackage))) return REGDB_E_CLASSNOTREG;
  ComPtr<IUnknown> pUnknown;
  hr = CoCreateInstance(clsidPackage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                        pUnknown.PutVoid());
  if (FAILED(hr)) return hr;
  ComPtr<IPersistFile> pPersist = ComPtr<IPersistFile>::Query(pUnknown.Get(), IID_IPersistFile);
  if (!pPersist) return E_NOINTERFACE;
  hr = pPersist->Load(lpszFileName, STGM_READ);
  if (FAILED(hr)) return hr;
  return Finish(pUnknown.Get(), riid, pClientSite, ppvObj);
}

HRESULT OleCreateLinkToFile(LPCOLESTR lpszFileName, REFIID riid, DWORD /*renderopt*/,
                            FORMATETC* /*pFormatEtc*/, IOleClientSite* pClientSite,
                            IStorage* /*pStg*/, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  if (!lpszFileName) return E_INVALIDARG;
  const QString szPath = PathOf(lpszFileName);
  const HRESULT hr = CheckFile(szPath);
  if (FAILED(hr)) return hr;
  ComPtr<IOleObject> pLink = richedit::CreateLinkObject(QFileInfo(szPath).absoluteFilePath());
  return Finish(pLink.Get(), riid, pClientSite, ppvObj);
}

HRESULT OleSetContainedObject(IUnknown* pUnknown, BOOL fContained) {
  if (!pUnknown) return E_INVALIDARG;
  ComPtr<IOleObject> pOleObject = ComPtr<IOleObject>::Query(pUnknown, IID_IOleObject);
  if (!pOleObject) return E_NOINTERFACE;
  return pOleObject->SetContainedObject(fContained);
}
