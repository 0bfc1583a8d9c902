// What the objects of our own (pictures, links to files) share: one counted identity answering
// IOleObject and IViewObject, the site and the contained flag kept for the container, and the
// few things each kind says about itself (class, extent, drawing, verbs).
#pragma once

#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"
#include "platform/richedit/ole/OleObjects.h"

class QPainter;
class QRect;

namespace richedit {

class CSimpleOleObject : public CCmdTarget {
 public:
  DECLARE_INTERFACE_MAP()

  IOleObject* OleObject() { return &m_xOleObject; }
  bool IsContained() const { return m_bContained; }
  IOleClientSite* Site() const { return m_pSite.Get(); }

 protected:
  virtual CLSID ClassId() const = 0;
  // The extent in HIMETRIC of the aspect; false for an aspect the object does not draw in.
  virtual bool ExtentIn(DWORD dwAspect, SIZEL* pSizel) const = 0;
  virtual bool DrawIn(DWORD dwAspect, QPainter& painter, const QRect& bounds) = 0;
  virtual HRESULT RunVerb(LONG iVerb, HWND hwndParent);

 public:
  struct XOleObject : CInterfacePart<CSimpleOleObject, IOleObject> {
    using CInterfacePart::CInterfacePart;
    HRESULT SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT Close(DWORD dwSaveOption) override;
    HRESULT DoVerb(LONG iVerb, const MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                   HWND hwndParent, LPCRECT lprcPosRect) override;
    HRESULT GetUserClassID(CLSID* pClsid) override;
    HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT SetContainedObject(BOOL fContained) override;
  } m_xOleObject{this};

  struct XViewObject : CInterfacePart<CSimpleOleObject, IViewObject> {
    using CInterfacePart::CInterfacePart;
    HRESULT Draw(DWORD dwDrawAspect, LONG lindex, HDC hdc, LPCRECT lprcBounds) override;
  } m_xViewObject{this};

 private:
  ComPtr<IOleClientSite> m_pSite;
  bool m_bContained = false;
};

}  // namespace richedit
