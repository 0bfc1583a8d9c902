#include "tests/platform/richedit/FakeOleObjects.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/VariantBytes.h"
#include "platform/richedit/ole/PictureObject.h"
#include "platform/ui/gdi/DC.h"

#include <QImage>
#include <QPainter>

namespace pvtest {

int CFakeObject::s_nAlive = 0;

HRESULT InsertPictureObject(IRichEditOle* pOle, LONG cp, QSize size, SIZEL sizel, DWORD dwAspect,
                            const QString& szName) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  ComPtr<IOleObject> pPicture = richedit::CreatePictureObject(image, QSize(), szName);
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = cp;
  record.clsid = richedit::CLSID_PictureObject;
  record.poleobj = pPicture.Get();
  record.dvaspect = dwAspect;
  record.sizel = sizel;
  return pOle->InsertObject(&record);
}

// IUnknown is answered through the IOleObject base, because the cast would be ambiguous with three
// interface bases and COM identity needs the same pointer each time.
HRESULT CFakeObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IID_IOleObject)
    *ppv = static_cast<IOleObject*>(this);
  else if (riid == IID_IViewObject)
    *ppv = static_cast<IViewObject*>(this);
  else if (riid == IID_IPersistRtf)
    *ppv = static_cast<IPersistRtf*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CFakeObject::Release() {
  if (m_nRefs == 0) {
    ADD_FAILURE() << "object released too often";
    return 0;
  }
  // The count is copied first because m_nRefs is gone once the object has deleted itself.
  const ULONG n = --m_nRefs;
  if (n == 0) delete this;
  return n;
}

HRESULT CFakeObject::SetClientSite(IOleClientSite* pClientSite) {
  ++nSetSite;
  pSite = ComPtr<IOleClientSite>(pClientSite);
  return S_OK;
}

HRESULT CFakeObject::GetClientSite(IOleClientSite** ppClientSite) {
  *ppClientSite = ComPtr<IOleClientSite>(pSite).Detach();
  return S_OK;
}

// Drops the site reference, so an object and its site don't keep each other alive. The save option
// is ignored.
HRESULT CFakeObject::Close(DWORD) {
  pSite.Reset();
  return S_OK;
}

HRESULT CFakeObject::DoVerb(LONG iVerb, const MSG*, IOleClientSite*, LONG, HWND, LPCRECT) {
  verbs.push_back(iVerb);
  return S_OK;
}

HRESULT CFakeObject::GetUserClassID(CLSID* pClsid) {
  *pClsid = kFakeClsid;
  return S_OK;
}

HRESULT CFakeObject::GetExtent(DWORD, SIZEL* psizel) {
  *psizel = extent;
  return S_OK;
}

HRESULT CFakeObject::SetContainedObject(BOOL fContained) {
  containedCalls.push_back(fContained);
  bContained = fContained != FALSE;
  return S_OK;
}

HRESULT CFakeObject::Draw(DWORD dwDrawAspect, LONG, HDC hdc, LPCRECT lprcBounds) {
  ++nDraws;
  dwLastDrawAspect = dwDrawAspect;
  CDC* pDC = CDC::FromHandle(hdc);
  pDC->FillSolidRect(lprcBounds,
                     RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
                         static_cast<BYTE>(color.blue())));
  return S_OK;
}

HRESULT CFakeObject::GetObjClass(BSTR* pbstrClass) {
  *pbstrClass = SysAllocString(kFakeProgId);
  return S_OK;
}

HRESULT CFakeObject::Save(VARIANT* pvarData) {
  return VariantFromBytes(data.constData(), static_cast<std::size_t>(data.size()), pvarData);
}

HRESULT CFakeObject::Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) {
  ++nLoads;
  if (pData == nullptr) return E_INVALIDARG;
  const QByteArray bytes(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(cbData));
  if (bytes.startsWith("CORRUPT")) return E_FAIL;  // data it cannot read
  data = bytes;
  *pdwAspect = dwLoadAspect;
  return S_OK;
}

HRESULT CFakeObjectFactory::QueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// A new object starts with one reference, QueryInterface makes it two, and Release leaves the
// caller's one. If the interface is refused, that Release brings the count to zero and destroys
// the object.
HRESULT CFakeObjectFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
  if (pOuter) return CLASS_E_NOAGGREGATION;
  auto* pObject = new CFakeObject;
  ++nCreated;
  pLast = pObject;
  const HRESULT hr = pObject->QueryInterface(riid, ppv);
  pObject->Release();
  return hr;
}

CFakeClassScope::CFakeClassScope() {
  EXPECT_EQ(S_OK, CoRegisterClassObject(kFakeClsid, &factory, CLSCTX_INPROC_SERVER,
                                        REGCLS_MULTIPLEUSE, &m_dwCookie));
  EXPECT_EQ(S_OK, CoRegisterClassName(kFakeClsid, kFakeProgId, u"Fake object", TRUE));
}

// The factory is a member, so it is still alive while its registration is revoked here.
CFakeClassScope::~CFakeClassScope() {
  CoRevokeClassObject(m_dwCookie);
}

HRESULT CFakeCallback::QueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IUnknown || riid == IID_IRichEditOleCallback) {
    *ppv = static_cast<IRichEditOleCallback*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT CFakeCallback::GetNewStorage(IStorage** lplpstg) {
  return StgCreateDocfile(nullptr, STGM_READWRITE | STGM_DELETEONRELEASE, 0, lplpstg);
}

// The position is recorded before the answer is given, so refused insertions show up as well.
HRESULT CFakeCallback::QueryInsertObject(CLSID*, IStorage*, LONG cp) {
  insertPositions.push_back(cp);
  return hrQueryInsert;
}

HRESULT CFakeCallback::DeleteObject(IOleObject* lpoleobj) {
  deleted.push_back(lpoleobj);
  return S_OK;
}

// Records every query, even one without a data object, which leaves bFileList false and the block
// empty.
HRESULT CFakeCallback::QueryAcceptData(IDataObject* lpdataobj, CLIPFORMAT*, DWORD reco,
                                       BOOL fReally, HGLOBAL) {
  CAcceptCall call{reco, fReally, false, {}};
  if (lpdataobj) {
    FORMATETC format{static_cast<CLIPFORMAT>(RegisterClipboardFormat(CFSTR_SHELLIDLIST)), nullptr,
                     DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (lpdataobj->GetData(&format, &medium) == S_OK) {
      call.bFileList = true;
      const void* pBytes = GlobalLock(medium.hGlobal);
      // A deep copy, since the block may be freed with the medium. The unlock must precede the
      // release: a locked block is not freed.
      call.fileBlock = QByteArray(static_cast<const char*>(pBytes),
                                  static_cast<qsizetype>(GlobalSize(medium.hGlobal)));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
  }
  acceptCalls.push_back(call);
  return hrAccept;
}

HRESULT CFakeCallback::GetContextMenu(WORD seltype, IOleObject* lpoleobj, CHARRANGE* lpchrg,
                                      HMENU* lphmenu) {
  menuCalls.push_back({seltype, lpoleobj, *lpchrg});
  *lphmenu = nullptr;
  return E_NOTIMPL;
}

}  // namespace pvtest
