#include "embedding/ObjectInsertion.h"

#include "embedding/TemporaryStorage.h"
#include "kestrum/IFileObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/CodePage.h"
#include "platform/ui/kernel/Services.h"

#include <string>

namespace {

// What every insertion takes from the control before it makes the object.
struct CInsertionParts {
  ComPtr<IRichEditOle> pRichEditOle;
  ComPtr<IStorage> pStorage;
  ComPtr<IOleClientSite> pSite;
};

// On false the caller can simply return: parts obtained before the failing step are released with
// its CInsertionParts. A success code that comes with a null storage or site also counts as
// failure.
bool PrepareInsertion(CRichEditCtrl& ctrl, CInsertionParts* pParts) {
  // GetIRichEditOle hands over a counted reference, so it is adopted; adding another would leak
  // the interface.
  pParts->pRichEditOle = ComPtr<IRichEditOle>::Adopt(ctrl.GetIRichEditOle());
  if (!pParts->pRichEditOle) return false;
  if (FAILED(CreateTemporaryStorage(pParts->pStorage.Put())) || !pParts->pStorage) return false;
  return SUCCEEDED(pParts->pRichEditOle->GetClientSite(pParts->pSite.Put())) && pParts->pSite;
}

// The object interface of a new instance; the reference the creation gave goes with pInstance.
ComPtr<IOleObject> ObjectInterfaceOf(ComPtr<IUnknown> pInstance) {
  return ComPtr<IOleObject>::Query(pInstance.Get(), IID_IOleObject);
}

// The record borrows its interface pointers without counting them, so parts and pObject must
// outlive the InsertObject call that reads it.
REOBJECT MakeRecord(const CLSID& clsid, const CInsertionParts& parts, IOleObject* pObject,
                    DWORD dwAspect) {
  REOBJECT reo{};
  reo.cbStruct = sizeof(REOBJECT);
  // The object goes wherever the selection is, which is why InsertAtEnd moves the caret before it
  // inserts.
  reo.cp = REO_CP_SELECTION;
  reo.clsid = clsid;
  reo.poleobj = pObject;
  reo.pstg = parts.pStorage.Get();
  reo.polesite = parts.pSite.Get();
  reo.sizel = SIZEL{0, 0};  // the object's own size
  reo.dvaspect = dwAspect;
  reo.dwFlags = REO_RESIZABLE | REO_BELOWBASELINE;
  reo.dwUser = 0;
  return reo;
}

// The caret after the last character, where the control keeps a position past the end.
void MoveCaretToEnd(CRichEditCtrl& ctrl) {
  // Selecting everything makes GetSel report the end of the text. If nEnd comes back as 12, the
  // caret is requested at 13 and the control limits it.
  ctrl.SetSel(0, -1);
  long nStart = 0;
  long nEnd = 0;
  ctrl.GetSel(nStart, nEnd);
  ctrl.SetSel(nEnd + 1, nEnd + 1);
}

// Inserts at the end of the text and shows the caret after the object.
bool InsertAtEnd(CRichEditCtrl& ctrl, REOBJECT& reo, IRichEditOle* pRichEditOle) {
  MoveCaretToEnd(ctrl);
  if (FAILED(pRichEditOle->InsertObject(&reo))) return false;
  ctrl.ScrollCaret();
  return true;
}

// A file object loads its file through IFileObject, or, without it, through its load verb with
// the path in the message record.
void LoadFileInto(IOleObject* pObject, const char* lpszPath) {
  if (auto pFile = ComPtr<IFileObject>::Query(pObject, IID_IFileObject)) {
    pFile->LoadFile(lpszPath);
    return;
  }
  // The verb receives the caller's pointer itself, so the string must stay valid until DoVerb
  // returns.
  MSG msg{};
  msg.wParam = reinterpret_cast<WPARAM>(lpszPath);
  pObject->DoVerb(kFileObjectVerbLoad, &msg, nullptr, 0, nullptr, nullptr);
}

// No clipboard format and no medium: with OLERENDER_DRAW the request only has to say which aspect
// is to be drawn.
FORMATETC AspectRequest(DWORD dwAspect) {
  return FORMATETC{0, nullptr, dwAspect, -1, TYMED_NULL};
}

}  // namespace

int InsertFileObject(CRichEditCtrl& ctrl, const char* lpszPath) {
  if (lpszPath == nullptr) return 0;
  CInsertionParts parts;
  if (!PrepareInsertion(ctrl, &parts)) return 0;

  FORMATETC request = AspectRequest(DVASPECT_ICON);
  ComPtr<IUnknown> pInstance;
  if (FAILED(OleCreate(CLSID_FileObject, IID_IUnknown, OLERENDER_DRAW, &request, parts.pSite.Get(),
                       parts.pStorage.Get(), pInstance.PutVoid())))
    return 0;
  ComPtr<IOleObject> pObject = ObjectInterfaceOf(std::move(pInstance));
  if (!pObject) return 0;

  // Loading comes before the insertion, so the control receives an object that has already been
  // given its file. The outcome is not looked at.
  LoadFileInto(pObject.Get(), lpszPath);

  // Marks the object as embedded, so that the container's references alone do not keep a running
  // server alive.
  OleSetContainedObject(pObject.Get(), TRUE);
  CLSID clsid{};
  if (FAILED(pObject->GetUserClassID(&clsid))) return 0;
  REOBJECT reo = MakeRecord(clsid, parts, pObject.Get(), DVASPECT_ICON);
  parts.pRichEditOle->InsertObject(&reo);
  return 0;
}

int InsertFromFile(CRichEditCtrl& ctrl, const char* lpszPath) {
  if (lpszPath == nullptr || *lpszPath == '\0') return 0;
  CInsertionParts parts;
  if (!PrepareInsertion(ctrl, &parts)) return 0;

  // OLE takes paths as UTF-16. The converted string is a named local because its buffer must last
  // through the creation call.
  const std::u16string strWidePath = text::Utf8ToUtf16(lpszPath);
  ComPtr<IUnknown> pInstance;
  // The class argument is a null GUID because OLE determines the class from the file;
  // GetUserClassID reads it back below.
  if (FAILED(OleCreateFromFile(GUID_NULL, strWidePath.c_str(), IID_IUnknown, OLERENDER_DRAW,
                               nullptr, parts.pSite.Get(), parts.pStorage.Get(),
                               pInstance.PutVoid())))
    return 0;
  ComPtr<IOleObject> pObject = ObjectInterfaceOf(std::move(pInstance));
  if (!pObject) return 0;
  OleSetContainedObject(pObject.Get(), TRUE);
  CLSID clsid{};
  if (FAILED(pObject->GetUserClassID(&clsid))) return 0;

  REOBJECT reo = MakeRecord(clsid, parts, pObject.Get(), DVASPECT_CONTENT);
  return InsertAtEnd(ctrl, reo, parts.pRichEditOle.Get()) ? 1 : 0;
}

int InsertObjectFromDialog(CRichEditCtrl& ctrl) {
  InsertObjectRecord choice;
  choice.choice = InsertObjectRecord::Choice::CreateNew;
  // The dialog runs before anything is taken from the control, so a cancel leaves nothing to undo.
  if (!GetUiServices()->InsertObject(ctrl.GetSafeHwnd(), &choice)) return 0;

  CInsertionParts parts;
  if (!PrepareInsertion(ctrl, &parts)) return 0;
  // One aspect serves both the creation request and the record, so the control displays the same
  // aspect that the object was asked to prepare.
  const DWORD dwAspect = choice.bDisplayAsIcon ? DVASPECT_ICON : DVASPECT_CONTENT;
  FORMATETC request = AspectRequest(dwAspect);
  const bool bCreateNew = choice.choice == InsertObjectRecord::Choice::CreateNew;

  ComPtr<IUnknown> pInstance;
  HRESULT hr = E_FAIL;
  if (bCreateNew) {
    hr = OleCreate(choice.clsid, IID_IUnknown, OLERENDER_DRAW, &request, parts.pSite.Get(),
                   parts.pStorage.Get(), pInstance.PutVoid());
  } else {
    const std::u16string strWidePath = text::Utf8ToUtf16(choice.szFile);
    // The link choice matters only for a file; a new object never gets here.
    if (choice.bLink) {
      hr = OleCreateLinkToFile(strWidePath.c_str(), IID_IUnknown, OLERENDER_DRAW, &request,
                               parts.pSite.Get(), parts.pStorage.Get(), pInstance.PutVoid());
    } else {
      hr = OleCreateFromFile(GUID_NULL, strWidePath.c_str(), IID_IUnknown, OLERENDER_DRAW, &request,
                             parts.pSite.Get(), parts.pStorage.Get(), pInstance.PutVoid());
    }
  }
  if (FAILED(hr)) return 0;
  ComPtr<IOleObject> pObject = ObjectInterfaceOf(std::move(pInstance));
  if (!pObject) return 0;
  OleSetContainedObject(pObject.Get(), TRUE);

  // A new object is of the class the user chose; one made from a file says what it is.
  CLSID clsid = choice.clsid;
  // The test stops at bCreateNew, so a new object is never asked for its class and keeps the
  // chosen one.
  if (!bCreateNew && FAILED(pObject->GetUserClassID(&clsid))) return 0;
  REOBJECT reo = MakeRecord(clsid, parts, pObject.Get(), dwAspect);
  if (!InsertAtEnd(ctrl, reo, parts.pRichEditOle.Get())) return 0;

  // The verb runs only after a successful insertion, so an object the control refused is never
  // shown. Its result does not change the return value.
  if (bCreateNew)
    pObject->DoVerb(OLEIVERB_SHOW, nullptr, parts.pSite.Get(), 0, ctrl.GetSafeHwnd(), nullptr);
  return 1;
}
