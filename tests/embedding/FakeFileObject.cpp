#include "tests/embedding/FakeFileObject.h"

#include "kestrum/IFileObject.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/gdi/DC.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace pvtest {

namespace {

std::string SetOrNull(const void* p) {
  return p != nullptr ? "set" : "null";
}

// The drawing both kinds of object share: a framed box with a caption.
void DrawBox(HDC hdc, LPCRECT lprcBounds, const std::string& caption) {
  CDC* pDC = CDC::FromHandle(hdc);
  if (pDC == nullptr || lprcBounds == nullptr) return;
  pDC->FillSolidRect(lprcBounds, RGB(0xFF, 0xF4, 0xD6));
  pDC->Rectangle(lprcBounds);
  RECT rc = *lprcBounds;
  pDC->SetBkMode(TRANSPARENT);
  pDC->DrawText(caption, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// An object with IOleObject and IViewObject; what it records goes to a log function.
class CObjectBase : public CCmdTarget {
 public:
  virtual void Record(const std::string& line) = 0;
  virtual HRESULT UserClassId(CLSID* pClsid) = 0;
  virtual std::string Caption() const = 0;
  virtual void OnLoad(const std::string&) {}

  class XOleObject : public CInterfacePart<CObjectBase, IOleObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT SetClientSite(IOleClientSite* pSite) override {
      m_pOwner->Record("SetClientSite(" + SetOrNull(pSite) + ")");
      m_pOwner->m_pSite = ComPtr<IOleClientSite>(pSite);
      return S_OK;
    }
    // Detaching a temporary copy hands the caller a reference of its own to release, while m_pSite
    // keeps the object's. Without a site the caller gets null and still S_OK.
    HRESULT GetClientSite(IOleClientSite** ppSite) override {
      if (ppSite == nullptr) return E_POINTER;
      *ppSite = ComPtr<IOleClientSite>(m_pOwner->m_pSite).Detach();
      return S_OK;
    }
    HRESULT Close(DWORD) override {
      m_pOwner->Record("Close()");
      m_pOwner->m_pSite.Reset();
      return S_OK;
    }
    // The load verb carries the path as a C string in the message's wParam: "/tmp/a" is logged as
    // "DoVerb(1000, /tmp/a)". Without a message, or with a zero wParam, the stored path stays as
    // it was. Other verbs are logged and succeed without doing anything.
    HRESULT DoVerb(LONG iVerb, const MSG* lpmsg, IOleClientSite*, LONG, HWND, LPCRECT) override {
      std::string line = "DoVerb(" + std::to_string(iVerb);
      if (iVerb == kFileObjectVerbLoad && lpmsg != nullptr && lpmsg->wParam != 0) {
        const std::string strPath = reinterpret_cast<const char*>(lpmsg->wParam);
        m_pOwner->OnLoad(strPath);
        line += ", " + strPath;
      }
      m_pOwner->Record(line + ")");
      return S_OK;
    }
    HRESULT GetUserClassID(CLSID* pClsid) override { return m_pOwner->UserClassId(pClsid); }
    // The unit is 0.01 mm, at 96 pixels to the inch: 100 * 2540 / 96 = 2645.8, rounded to 2646,
    // and 50 pixels give 1322.9, rounded to 1323.
    HRESULT GetExtent(DWORD, SIZEL* pSizel) override {
      if (pSizel == nullptr) return E_POINTER;
      *pSizel = SIZEL{2646, 1323};  // 100 x 50 pixels
      return S_OK;
    }
    HRESULT SetContainedObject(BOOL fContained) override {
      m_pOwner->Record("SetContainedObject(" + std::to_string(fContained ? 1 : 0) + ")");
      return S_OK;
    }
  } m_xOleObject{this};

  class XViewObject : public CInterfacePart<CObjectBase, IViewObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Draw(DWORD, LONG, HDC hdc, LPCRECT lprcBounds) override {
      DrawBox(hdc, lprcBounds, m_pOwner->Caption());
      return S_OK;
    }
  } m_xViewObject{this};

  ComPtr<IOleClientSite> m_pSite;
};

class CFakeFileObject final : public CObjectBase {
 public:
  explicit CFakeFileObject(CFakeFileObjectClass* pClass);
  ~CFakeFileObject() override;

  void Record(const std::string& line) override { m_pClass->Record(line); }
  HRESULT UserClassId(CLSID* pClsid) override {
    if (pClsid == nullptr) return E_POINTER;
    if (!m_pClass->Settings().bClassId) return E_FAIL;
    *pClsid = CLSID_FileObject;
    return S_OK;
  }
  void OnLoad(const std::string& strPath) override { m_strPath = strPath; }
  std::string Caption() const override {
    // "/tmp/a.txt" gives "a.txt"; a path without a slash is taken whole, and before a load the
    // caption is empty.
    const std::size_t nSlash = m_strPath.rfind('/');
    return nSlash == std::string::npos ? m_strPath : m_strPath.substr(nSlash + 1);
  }

  // IOleObject and IFileObject are there as the class is told; the identity is the view.
  IUnknown* GetInterfaceHook(REFIID riid) override {
    // Null at the end sends the query on to the interface map, where this class lists IViewObject
    // alone. Listing either of these two there would make its setting useless.
    if (riid == IID_IFileObject && m_pClass->Settings().bFileInterface) return &m_xFileObject;
    if (riid == IID_IOleObject && m_pClass->Settings().bOleObject) return &m_xOleObject;
    return nullptr;
  }

  class XFileObject : public CInterfacePart<CFakeFileObject, IFileObject> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT LoadFile(const char* lpszPath) override {
      m_pOwner->m_strPath = lpszPath != nullptr ? lpszPath : "";
      m_pOwner->Record("LoadFile(" + m_pOwner->m_strPath + ")");
      return S_OK;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT GetFileSize(LONG* pnSize) override {
      if (pnSize == nullptr) return E_POINTER;
      *pnSize = static_cast<LONG>(m_pOwner->m_strPath.size());
      if (m_pOwner->m_pClass->Settings().bSizeFromDisk) {
        m_pOwner->Record("GetFileSize()");
        struct stat info;
        *pnSize =
            ::stat(m_pOwner->m_strPath.c_str(), &info) == 0 ? static_cast<LONG>(info.st_size) : 0;
      }
      return S_OK;
    }
  } m_xFileObject{this};

  DECLARE_INTERFACE_MAP()

  // Set by LoadFile and by the load verb.
  std::string m_strPath;

 private:
  CFakeFileObjectClass* m_pClass;
};

// The objects of the class alive, so a path is asked only of a fake.
std::vector<CFakeFileObject*>& LiveFakes() {
  // Holds no references, so listing an object does not keep it alive; the destructor takes it out
  // again, so no entry dangles.
  static std::vector<CFakeFileObject*> fakes;
  return fakes;
}

CFakeFileObject::CFakeFileObject(CFakeFileObjectClass* pClass) : m_pClass(pClass) {
  m_pClass->OnObjectMade();
  LiveFakes().push_back(this);
}

CFakeFileObject::~CFakeFileObject() {
  std::erase(LiveFakes(), this);
  m_pClass->OnObjectGone();
}

BEGIN_INTERFACE_MAP(CFakeFileObject, CCmdTarget)
INTERFACE_PART(IID_IViewObject, m_xViewObject)
END_INTERFACE_MAP()

class CPlainObject final : public CObjectBase {
 public:
  // The counter must not be null and must outlive the object, since the destructor writes to it
  // again.
  explicit CPlainObject(int* pnAlive) : m_pnAlive(pnAlive) { ++*m_pnAlive; }
  ~CPlainObject() override { --*m_pnAlive; }
  void Record(const std::string&) override {}
  HRESULT UserClassId(CLSID* pClsid) override {
    if (pClsid == nullptr) return E_POINTER;
    *pClsid = GuidLiteral("{3F2A51C0-7D1B-4E55-9A0C-1B2C3D4E5F60}");
    return S_OK;
  }
  std::string Caption() const override { return "object"; }
  DECLARE_INTERFACE_MAP()

 private:
  int* m_pnAlive;
};

BEGIN_INTERFACE_MAP(CPlainObject, CCmdTarget)
INTERFACE_PART(IID_IOleObject, m_xOleObject)
INTERFACE_PART(IID_IViewObject, m_xViewObject)
END_INTERFACE_MAP()

class CFakeFactory final : public CCmdTarget {
 public:
  explicit CFakeFactory(CFakeFileObjectClass* pClass) : m_pClass(pClass) {}

  class XClassFactory : public CInterfacePart<CFakeFactory, IClassFactory> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override {
      if (ppv == nullptr) return E_POINTER;
      *ppv = nullptr;
      if (pOuter != nullptr) return CLASS_E_NOAGGREGATION;
      if (!m_pOwner->m_pClass->Settings().bCreate) return E_OUTOFMEMORY;
      // The object starts with one reference and the query adds the caller's. Releasing the first
      // leaves the caller as owner, or destroys the object when the query fails: asked for
      // IOleObject with bOleObject off, ObjectsMade() rises by one and ObjectsAlive() ends where
      // it was.
      auto* pObject = new CFakeFileObject(m_pOwner->m_pClass);
      const HRESULT hr = pObject->ExternalQueryInterface(riid, ppv);
      pObject->ExternalRelease();
      return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
  } m_xClassFactory{this};

  DECLARE_INTERFACE_MAP()

 private:
  CFakeFileObjectClass* m_pClass;
};

BEGIN_INTERFACE_MAP(CFakeFactory, CCmdTarget)
INTERFACE_PART(IID_IClassFactory, m_xClassFactory)
END_INTERFACE_MAP()

}  // namespace

CFakeFileObjectClass::CFakeFileObjectClass(const Options& options) : m_options(options) {
  auto* pFactory = new CFakeFactory(this);
  // A failure leaves the cookie 0, which tells the destructor there is nothing to revoke.
  if (FAILED(CoRegisterClassObject(CLSID_FileObject, &pFactory->m_xClassFactory,
                                   CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_dwCookie)))
    m_dwCookie = 0;
  pFactory->ExternalRelease();  // the registry holds it now
}

CFakeFileObjectClass::~CFakeFileObjectClass() {
  if (m_dwCookie != 0) CoRevokeClassObject(m_dwCookie);
}

std::vector<std::string> CFakeFileObjectClass::Loads() const {
  std::vector<std::string> loads;
  for (const std::string& line : m_calls)
    if (line.starts_with("LoadFile(") || line.starts_with("DoVerb(1000")) loads.push_back(line);
  return loads;
}

std::string LoadedPathOf(IUnknown* pObject) {
  // Interface pointers of one object may differ in address, but COM demands the same IUnknown
  // pointer from every query, so that one is compared.
  ComPtr<IUnknown> pIdentity = ComPtr<IUnknown>::Query(pObject, IID_IUnknown);
  for (CFakeFileObject* pFake : LiveFakes())
    if (pFake->GetInterface(IID_IUnknown) == pIdentity.Get()) return pFake->m_strPath;
  return {};
}

std::vector<std::string> LoadedPaths(IRichEditOle* pRichEditOle) {
  std::vector<std::string> paths;
  const LONG nCount = pRichEditOle != nullptr ? pRichEditOle->GetObjectCount() : 0;
  // An object that is no fake adds an empty string, so entry i belongs to object i. The first
  // object that cannot be fetched ends the list early.
  for (LONG i = 0; i < nCount; ++i) {
    REOBJECT reo{};
    reo.cbStruct = sizeof(REOBJECT);
    if (FAILED(pRichEditOle->GetObject(i, &reo, REO_GETOBJ_POLEOBJ))) break;
    ComPtr<IOleObject> pObject = ComPtr<IOleObject>::Adopt(reo.poleobj);
    paths.push_back(LoadedPathOf(pObject.Get()));
  }
  return paths;
}

// The pointer carries the reference the object was made with, so the caller must release it.
IOleObject* CreatePlainObject(int* pnAlive) {
  auto* pObject = new CPlainObject(pnAlive);
  return &pObject->m_xOleObject;
}

}  // namespace pvtest
