// The control's object interface and its client sites. Both hold the control through a link
// that the control clears when it goes, so references kept longer answer E_UNEXPECTED.
#include "platform/com/CmdTarget.h"
#include "platform/richedit/RichEditObjects_p.h"

namespace richedit {
namespace {

// Serves one embedded object, or the control as a whole when built with a null object. The object
// is held weakly, so a site that outlives it doesn't keep it in memory.
class CObjectSite : public CCmdTarget {
 public:
  CObjectSite(const ContainerLinkPtr& pLink, const QWeakPointer<CEmbeddedObject>& pObject)
      : m_pLink(pLink), m_pObject(pObject), m_bForObject(!pObject.isNull()) {}

  DECLARE_INTERFACE_MAP()

  struct XSite : CInterfacePart<CObjectSite, IOleClientSite> {
    using CInterfacePart::CInterfacePart;
    // Writes nothing itself: the answer only tells whether the control is still there.
    HRESULT SaveObject() override { return m_pOwner->Impl() ? S_OK : E_UNEXPECTED; }
    HRESULT ShowObject() override {
      // The link is read anew on each call, because the control may have gone since the last one.
      // A pointer kept from an earlier call could dangle.
      CObjectContainer* pImpl = m_pOwner->Impl();
      if (!pImpl) return E_UNEXPECTED;
      pImpl->ShowPosition(m_pOwner->Position(pImpl));
      return S_OK;
    }
    HRESULT RequestNewObjectLayout() override {
      CObjectContainer* pImpl = m_pOwner->Impl();
      if (!pImpl) return E_UNEXPECTED;
      pImpl->Relayout(m_pOwner->Position(pImpl));
      return S_OK;
    }
    HRESULT GetWindow(HWND* phwnd) override {
      if (!phwnd) return E_POINTER;
      // The caller's handle is written on failure too, as null. A control that is there but has no
      // window also answers E_UNEXPECTED.
      CObjectContainer* pImpl = m_pOwner->Impl();
      *phwnd = pImpl ? pImpl->Window() : nullptr;
      return *phwnd ? S_OK : E_UNEXPECTED;
    }
  } m_xSite{this};

 private:
  CObjectContainer* Impl() const { return m_pLink->pImpl; }
  // The object's position; -1 (all objects, or the caret) for the control's general site.
  int Position(CObjectContainer* pImpl) const {
    if (!m_bForObject) return -1;
    // The strong reference keeps the object alive while its position is looked up.
    const EmbeddedObjectPtr pObject = m_pObject.toStrongRef();
    return pObject ? pImpl->PositionOf(pObject.data()) : -1;
  }

  ContainerLinkPtr m_pLink;
  QWeakPointer<CEmbeddedObject> m_pObject;
  bool m_bForObject;
};

BEGIN_INTERFACE_MAP(CObjectSite, CCmdTarget)
INTERFACE_PART(IID_IOleClientSite, m_xSite)
END_INTERFACE_MAP()

class CRichEditContainer : public CCmdTarget {
 public:
  explicit CRichEditContainer(const ContainerLinkPtr& pLink) : m_pLink(pLink) {}

  DECLARE_INTERFACE_MAP()

  struct XRichEditOle : CInterfacePart<CRichEditContainer, IRichEditOle> {
    using CInterfacePart::CInterfacePart;
    // Each call makes a new site with no object, so its requests carry position -1. Detach hands
    // the reference to the caller, who must release it. The out pointer is nulled before the
    // control is checked, so a failed call leaves no stale value.
    HRESULT GetClientSite(IOleClientSite** lplpolesite) override {
      if (!lplpolesite) return E_INVALIDARG;
      *lplpolesite = nullptr;
      if (!m_pOwner->Impl()) return E_UNEXPECTED;
      *lplpolesite = CreateObjectSite(m_pOwner->m_pLink, {}).Detach();
      return S_OK;
    }
    // There is no error code to return here, so a control that has gone counts as 0 objects.
    LONG GetObjectCount() override {
      CObjectContainer* pImpl = m_pOwner->Impl();
      return pImpl ? static_cast<LONG>(pImpl->Objects().size()) : 0;
    }
    HRESULT GetObject(LONG iob, REOBJECT* lpreobject, DWORD dwFlags) override {
      CObjectContainer* pImpl = m_pOwner->Impl();
      if (!pImpl) return E_UNEXPECTED;
      // The caller must fill in cbStruct beforehand; a record of another size is refused before
      // anything is written to it.
      if (!lpreobject || lpreobject->cbStruct != sizeof(REOBJECT)) return E_INVALIDARG;
      CObjectContainer::CObjectAt at;
      // Tested before the range check, since this constant is -1 as a LONG and would be refused
      // there as a negative index.
      if (iob == REO_IOB_SELECTION) {
        if (!pImpl->pEdit || !pImpl->SelectedObject(pImpl->pEdit->textCursor(), &at))
          return E_INVALIDARG;
      } else {
        const auto objects = pImpl->Objects();
        // With 3 objects, 0 to 2 pass and 3 is refused. The sign is tested first because the cast
        // would turn a negative index into a huge one.
        if (iob < 0 || static_cast<std::size_t>(iob) >= objects.size()) return E_INVALIDARG;
        at = objects[static_cast<std::size_t>(iob)];
      }
      return pImpl->FillRecord(at, lpreobject, dwFlags);
    }
    HRESULT InsertObject(REOBJECT* lpreobject) override {
      CObjectContainer* pImpl = m_pOwner->Impl();
      if (!pImpl) return E_UNEXPECTED;
      if (!lpreobject) return E_INVALIDARG;
      return pImpl->InsertObject(*lpreobject);
    }
  } m_xRichEditOle{this};

 private:
  CObjectContainer* Impl() const { return m_pLink->pImpl; }

  // Also passed on to the sites GetClientSite makes, so clearing the one link cuts them off
  // together with this object.
  ContainerLinkPtr m_pLink;
};

BEGIN_INTERFACE_MAP(CRichEditContainer, CCmdTarget)
INTERFACE_PART(IID_IRichEditOle, m_xRichEditOle)
END_INTERFACE_MAP()

}  // namespace

ComPtr<IOleClientSite> CreateObjectSite(const ContainerLinkPtr& pLink,
                                        const QWeakPointer<CEmbeddedObject>& pObject) {
  auto* pSite = new CObjectSite(pLink, pObject);
  // The interface is a member of the site, so the pointer is good only while the site lives. Adopt
  // takes over the reference the new site starts with; adding another would leak it.
  return ComPtr<IOleClientSite>::Adopt(&pSite->m_xSite);
}

ComPtr<IRichEditOle> CreateRichEditOle(const ContainerLinkPtr& pLink) {
  auto* pContainer = new CRichEditContainer(pLink);
  return ComPtr<IRichEditOle>::Adopt(&pContainer->m_xRichEditOle);
}

}  // namespace richedit
