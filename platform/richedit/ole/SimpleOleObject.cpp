#include "platform/richedit/ole/SimpleOleObject_p.h"

#include "platform/ui/gdi/DC.h"

#include <QPainter>
#include <QRect>

namespace richedit {

BEGIN_INTERFACE_MAP(CSimpleOleObject, CCmdTarget)
INTERFACE_PART(IID_IOleObject, m_xOleObject)
INTERFACE_PART(IID_IViewObject, m_xViewObject)
END_INTERFACE_MAP()

HRESULT CSimpleOleObject::RunVerb(LONG /*iVerb*/, HWND /*hwndParent*/) {
  return OLEOBJ_E_NOVERBS;
}

HRESULT CSimpleOleObject::XOleObject::SetClientSite(IOleClientSite* pClientSite) {
  m_pOwner->m_pSite = ComPtr<IOleClientSite>(pClientSite);
  return S_OK;
}

HRESULT CSimpleOleObject::XOleObject::GetClientSite(IOleClientSite** ppClientSite) {
  if (!ppClientSite) return E_POINTER;
  *ppClientSite = ComPtr<IOleClientSite>(m_pOwner->m_pSite).Detach();
  return S_OK;
}

HRESULT CSimpleOleObject::XOleObject::Close(DWORD /*dwSaveOption*/) {
  m_pOwner->m_pSite.Reset();
  return S_OK;
}

HRESULT CSimpleOleObject::XOleObject::DoVerb(LONG iVerb, const MSG*, IOleClientSite*, LONG,
                                             HWND hwndParent, LPCRECT) {
  return m_pOwner->RunVerb(iVerb, hwndParent);
}

HRESULT CSimpleOleObject::XOleObject::GetUserClassID(CLSID* pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = m_pOwner->ClassId();
  return S_OK;
}

HRESULT CSimpleOleObject::XOleObject::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
  if (!psizel) return E_POINTER;
  *psizel = SIZEL{0, 0};
  return m_pOwner->ExtentIn(dwDrawAspect, psizel) ? S_OK : DV_E_DVASPECT;
}

HRESULT CSimpleOleObject::XOleObject::SetContainedObject(BOOL fContained) {
  m_pOwner->m_bContained = fContained != FALSE;
  return S_OK;
}

HRESULT CSimpleOleObject::XViewObject::Draw(DWORD dwDrawAspect, LONG, HDC hdc, LPCRECT lprcBounds) {
  if (!hdc || !lprcBounds) return E_INVALIDARG;
  QPainter* pPainter = CDC::FromHandle(hdc)->GetPainter();
  if (!pPainter) return E_FAIL;
  const QRect bounds(QPoint(lprcBounds->left, lprcBounds->top),
                     QPoint(lprcBounds->right - 1, lprcBounds->bottom - 1));
  if (bounds.isEmpty()) return S_OK;
  pPainter->save();
  const bool bDrawn = m_pOwner->DrawIn(dwDrawAspect, *pPainter, bounds);
  pPainter->restore();
  return bDrawn ? S_OK : DV_E_DVASPECT;
}

}  // namespace richedit
