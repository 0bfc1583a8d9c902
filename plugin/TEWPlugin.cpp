#include "plugin/TEWPlugin.h"

#include "common/DiscussId.h"
#include "kestrum/HostModules.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/Parlavox.h"

#include <vector>

BEGIN_INTERFACE_MAP(CTEWPlugin, CPluginBase)
INTERFACE_PART(IID_ITEWPluginDispatch, m_xPluginDispatch)
END_INTERFACE_MAP()

CTEWPlugin::CTEWPlugin() {
  DISCUSS_TRACE("CTEWPlugin::CTEWPlugin");
  m_pDiscussState = nullptr;
  GetModuleCount().Lock();
  // "Parrlavox", with two r's, is the name the host contract registers the module under; hosts
  // match it exactly, so it is not the product's spelling and must not be corrected.
  SetModuleName("Parrlavox");
  SetClassID(CLSID_TEWPlugin);
  EnableMFCFramework();
}

CTEWPlugin::~CTEWPlugin() {
  DISCUSS_TRACE("CTEWPlugin::~CTEWPlugin");
  DeleteAllDiscuss();
  DeleteSpecialSinks();
  ForgetHostModules();
  GetModuleCount().Unlock();
}

void CTEWPlugin::OnDetach() {
  DISCUSS_TRACE("CTEWPlugin::OnDetach");
  ForgetHostModules();
}

void CTEWPlugin::ForgetHostModules() {
  // The module-wide lookup and resource module came from this object's host; they must not
  // outlive its site, or the next call through them reaches a host that has let go.
  if (m_pSharedLookup && GetModuleLookup() == m_pSharedLookup) {
    SetModuleLookup(nullptr);
    SetResourceModule(nullptr);
  }
  m_pSharedLookup = nullptr;
}

BOOL CTEWPlugin::Initialize() {
  DISCUSS_TRACE("CTEWPlugin::Initialize");
  SetModuleLookup(m_pModuleLookup);
  m_pSharedLookup = m_pModuleLookup;

  SelfStatus status{};
  status.cbSize = kSelfStatusSize;
  if (auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus))) {
    // The handle is taken whatever the call answered: a host that failed leaves it null.
    pStatus->GetSelfStatus(&status);
    SetResourceModule(status.hResourceModule);
  }
  DeleteAllDiscuss();
  DISCUSS_RETURN(TRUE);
}

BOOL CTEWPlugin::OnPluginInitialize() {
  DISCUSS_TRACE("CTEWPlugin::OnPluginInitialize");
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = 1;
  SetProperty(1, v);
  SetProperty(2, v);
  DISCUSS_RETURN(TRUE);
}

void CTEWPlugin::OnSetUser(LONG number) {
  DISCUSS_TRACE("CTEWPlugin::OnSetUser");
  SetSelfUin(number);
}

bool CTEWPlugin::DiscussKeyOf(const VARIANT* id, GUID* pKey) {
  // Only a text itself names a discussion here, not a reference to one: the window keeps a copy
  // of the identifier, and a copied reference would point into storage the caller takes back.
  return id && id->vt == VT_BSTR && DiscussGuidOf(*id, pKey);
}

Discuss_DocView* CTEWPlugin::FindDiscuss(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::FindDiscuss");
  GUID key;
  if (!DiscussKeyOf(id, &key)) DISCUSS_RETURN(nullptr);
  DISCUSS_RETURN(m_mapDiscuss.Lookup(key));
}

Discuss_DocView* CTEWPlugin::CreateDiscuss(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::CreateDiscuss");
  GUID key;
  if (!DiscussKeyOf(id, &key)) DISCUSS_RETURN(nullptr);
  DISCUSS_PRINT("DISCUSS GUID:", "GUID: %s", GuidToString(key).c_str());

  Discuss_DocView* pView = m_mapDiscuss.Lookup(key);
  if (!pView) {
    pView = new Discuss_DocView;
    m_mapDiscuss.SetAt(key, pView);
  }
  if (!pView->pDlg) {
    auto pDlg = std::make_unique<CSendAGMsgDlg>();
    pDlg->SetPlugin(this);
    // A top-level window: its parent is the desktop. It shows once a flush has something for it.
    if (pDlg->SetDiscussId(id) && pDlg->Create(CSendAGMsgDlg::IDD, nullptr)) {
      pView->pDlg = std::move(pDlg);
    } else {
      // Without its window the object could never report that it is gone: it goes now.
      DISCUSS_PRINT("DISCUSS WINDOW:", "no window: %s", pDlg->GetLastErrorText().c_str());
      pDlg->SetPlugin(nullptr);
    }
  }
  DISCUSS_RETURN(pView);
}

BOOL CTEWPlugin::RemoveDiscuss(const GUID* pGuid) {
  DISCUSS_TRACE("CTEWPlugin::RemoveDiscuss");
  if (!pGuid) DISCUSS_RETURN(TRUE);
  DISCUSS_PRINT("DISCUSS GUID:", "GUID: %s", GuidToString(*pGuid).c_str());
  Discuss_DocView* pView = m_mapDiscuss.Lookup(*pGuid);
  if (!pView) DISCUSS_RETURN(TRUE);
  if (!pView->lstPending.empty()) {
    // The record stays so that its pending items can still be saved when they complete; the
    // next window shows them afresh.
    pView->pDlg.reset();
    for (auto& pSink : pView->lstPending) pSink->m_bShown = false;
  } else {
    m_mapDiscuss.RemoveKey(*pGuid);
    delete pView;
  }
  DISCUSS_RETURN(TRUE);
}

BOOL CTEWPlugin::RefileDiscuss(const GUID& from, const GUID& to) {
  DISCUSS_TRACE("CTEWPlugin::RefileDiscuss");
  Discuss_DocView* pView = m_mapDiscuss.Lookup(from);
  if (!pView || m_mapDiscuss.Lookup(to)) DISCUSS_RETURN(FALSE);
  m_mapDiscuss.RemoveKey(from);
  m_mapDiscuss.SetAt(to, pView);
  DISCUSS_RETURN(TRUE);
}

BOOL CTEWPlugin::GetDiscussCount(const VARIANT& id, LONG* pCount) {
  if (!m_pDiscussState || !pCount) return FALSE;
  return SUCCEEDED(m_pDiscussState->GetDiscussCount(id, pCount)) ? TRUE : FALSE;
}

void CTEWPlugin::DeleteAllDiscuss() {
  DISCUSS_TRACE("CTEWPlugin::DeleteAllDiscuss");
  // The registry is emptied before the records go, so that a window that reports its removal
  // while it is deleted finds nothing left to remove.
  std::vector<Discuss_DocView*> records;
  records.reserve(m_mapDiscuss.GetCount());
  m_mapDiscuss.ForEach([&](const GUID&, Discuss_DocView* pView) { records.push_back(pView); });
  m_mapDiscuss.RemoveAll();
  for (Discuss_DocView* pView : records) delete pView;
}
