// Fakes for the embedded-object tests: an object that answers IOleObject, IViewObject and
// IPersistRtf and records what its container did to it; a factory that makes such objects; and
// an owner's callback with answers a test sets. Objects count the live instances, so a test can
// see that every one was let go.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <vector>

namespace pvtest {

inline constexpr CLSID kFakeClsid = GuidLiteral("{9D3A1E52-6B7C-4D8E-A1F2-3B4C5D6E7F80}");
inline constexpr char16_t kFakeProgId[] = u"Test.FakeObject";

class CFakeObject final : public IOleObject, public IViewObject, public IPersistRtf {
 public:
  static int s_nAlive;

  CFakeObject() { ++s_nAlive; }
  CFakeObject(const CFakeObject&) = delete;
  CFakeObject& operator=(const CFakeObject&) = delete;

  // ---- IUnknown
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override;
  // ---- IOleObject
  HRESULT SetClientSite(IOleClientSite* pClientSite) override;
  HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
  HRESULT Close(DWORD) override;
  HRESULT DoVerb(LONG iVerb, const MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override;
  HRESULT GetUserClassID(CLSID* pClsid) override;
  HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
  HRESULT SetContainedObject(BOOL fContained) override;
  // ---- IViewObject
  HRESULT Draw(DWORD dwDrawAspect, LONG lindex, HDC hdc, LPCRECT lprcBounds) override;
  // ---- IPersistRtf
  HRESULT GetObjClass(BSTR* pbstrClass) override;
  HRESULT Save(VARIANT* pvarData) override;
  HRESULT Load(const BYTE* pData, ULONG cbData, DWORD* pdwAspect) override;

  ULONG Refs() const { return m_nRefs; }

  // What it shows and holds.
  QColor color = QColor(0, 160, 0);
  SIZEL extent{1000, 500};  // HIMETRIC: about 38 x 19 pixels
  QByteArray data = "fake bytes";
  DWORD dwLoadAspect = DVASPECT_ICON;

  // What was done to it.
  ComPtr<IOleClientSite> pSite;
  int nSetSite = 0;
  bool bContained = false;
  std::vector<BOOL> containedCalls;
  int nDraws = 0;
  DWORD dwLastDrawAspect = 0;
  int nLoads = 0;
  std::vector<LONG> verbs;

 private:
  ~CFakeObject() { --s_nAlive; }
  ULONG m_nRefs = 1;
};

// Inserts a picture object of a yellow image of the given size at cp, to be shown at sizel (0 x 0:
// at its own size) in an aspect, with a name; the insertion's result.
HRESULT InsertPictureObject(IRichEditOle* pOle, LONG cp, QSize size, SIZEL sizel = SIZEL{0, 0},
                            DWORD dwAspect = DVASPECT_CONTENT, const QString& szName = QString());

// Makes fake objects; lives on the test's stack. The last one made stays reachable (not
// counted) for inspection.
class CFakeObjectFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override { return --m_nRefs; }
  HRESULT CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
  HRESULT LockServer(BOOL) override { return S_OK; }

  CFakeObject* pLast = nullptr;
  int nCreated = 0;

 private:
  ULONG m_nRefs = 1;
};

// Serves the fake class under its ProgID for the life of a test.
class CFakeClassScope {
 public:
  CFakeClassScope();
  ~CFakeClassScope();
  CFakeObjectFactory factory;

 private:
  DWORD m_dwCookie = 0;
};

// The owner's callback with answers a test sets; counted, on the test's stack.
class CFakeCallback : public IRichEditOleCallback {
 public:
  struct CAcceptCall {
    DWORD reco;
    BOOL fReally;
    bool bFileList;        // the data object offered "Shell IDList Array"
    QByteArray fileBlock;  // what it gave for it
  };

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override {
    if (m_nRefs == 0) ADD_FAILURE() << "callback released too often";
    return m_nRefs ? --m_nRefs : 0;
  }
  HRESULT GetNewStorage(IStorage** lplpstg) override;
  HRESULT GetInPlaceContext(IOleInPlaceFrame**, IOleInPlaceUIWindow**,
                            OLEINPLACEFRAMEINFO*) override {
    return E_NOTIMPL;
  }
  HRESULT ShowContainerUI(BOOL) override { return E_NOTIMPL; }
  HRESULT QueryInsertObject(CLSID* lpclsid, IStorage*, LONG cp) override;
  HRESULT DeleteObject(IOleObject* lpoleobj) override;
  HRESULT QueryAcceptData(IDataObject* lpdataobj, CLIPFORMAT* lpcfFormat, DWORD reco, BOOL fReally,
                          HGLOBAL hMetaPict) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT GetClipboardData(CHARRANGE*, DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT GetDragDropEffect(BOOL, DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetContextMenu(WORD seltype, IOleObject* lpoleobj, CHARRANGE* lpchrg,
                         HMENU* lphmenu) override;

  ULONG Extra() const { return m_nRefs - 1; }

  HRESULT hrQueryInsert = S_OK;
  HRESULT hrAccept = S_OK;
  std::vector<LONG> insertPositions;
  std::vector<IOleObject*> deleted;
  std::vector<CAcceptCall> acceptCalls;
  struct CMenuCall {
    WORD seltype;
    IOleObject* pObject;
    CHARRANGE chrg;
  };
  std::vector<CMenuCall> menuCalls;

 private:
  ULONG m_nRefs = 1;
};

}  // namespace pvtest
