// The host's requests other than the arrival of data: open a discussion for reading, open or
// start one for writing, send a ready-made item at once, and run one of the plug-in's commands.
#include "plugin/TEWPlugin.h"

#include "identifiers/IdentifierList.h"
#include "kestrum/HostModules.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/VariantHolder.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/resources/Resources.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/Parlavox.h"

namespace {

// The host's command that the plug-in's command 2 runs.
constexpr GUID kCommandGuid = GuidLiteral("{BF433D35-BF99-41DF-8D93-9D6344DDE2DB}");
constexpr UINT IDS_ABOUT_TEXT = 1345;
constexpr UINT IDS_ABOUT_CAPTION = 1346;

}  // namespace

HRESULT CTEWPlugin::OnViewData(VARIANT* id) {
  DISCUSS_TRACE("CTEWPlugin::OnViewData");
  CreateDiscuss(id);
  BuffDiscuss(id);
  if (Discuss_DocView* pView = FindDiscuss(id)) FlushDiscuss(pView);
  DISCUSS_RETURN(S_OK);
}

HRESULT CTEWPlugin::OnSendData(VARIANT* target, LONG) {
  DISCUSS_TRACE("CTEWPlugin::OnSendData");
  if (target == nullptr) DISCUSS_RETURN(E_INVALIDARG);
  if (target->vt == VT_EMPTY) {
    HWND hOwner = GetHostMainWnd();
    auto* pEditor = static_cast<IHostDiscussEditor*>(GetModule(&GUID_HostDiscussEditor));
    if (pEditor == nullptr) DISCUSS_RETURN(E_NOINTERFACE);
    CVariantHolder newId;
    if (pEditor->CreateNewDiscuss(&newId.v, hOwner) != S_OK) DISCUSS_RETURN(E_FAIL);
    // The caller's value was empty: it takes the new identifier over, and nothing stays here.
    *target = newId.v;
    VariantInit(&newId.v);
  }

  CIdentifierList list(kIdDefaultGranularity);
  list.AddFromVariant(target, IdNumber, 0, 0, kIdAllElements);
  CVariantHolder discussId;
  if (list.GetCount() == 1 && list.GetItemKind(0) == IdGuid) {
    if (FAILED(VariantCopy(&discussId.v, target))) DISCUSS_RETURN(E_INVALIDARG);
  } else {
    CVariantHolder members;
    list.ToVariant(&members.v, false);
    auto* pEditor = static_cast<IHostDiscussEditor*>(GetModule(&GUID_HostDiscussEditor));
    if (pEditor == nullptr) DISCUSS_RETURN(E_NOINTERFACE);
    if (pEditor->ResolveMembers(&members.v, 0, &discussId.v) != S_OK) DISCUSS_RETURN(E_INVALIDARG);
  }
  Discuss_DocView* pView = CreateDiscuss(&discussId.v);
  if (pView == nullptr) DISCUSS_RETURN(E_INVALIDARG);
  // Queued items are taken only when the caller's value itself names the discussion.
  BuffDiscuss(target);
  FlushDiscuss(pView);
  DISCUSS_RETURN(S_OK);
}

HRESULT CTEWPlugin::OnSendDataNow(VARIANT* first, VARIANT* item) {
  DISCUSS_TRACE("CTEWPlugin::OnSendDataNow");
  if (first == nullptr || item == nullptr || first->vt == VT_EMPTY || item->vt == VT_EMPTY)
    DISCUSS_RETURN(E_INVALIDARG);
  if (item->vt != (VT_BYREF | VT_UNKNOWN)) DISCUSS_RETURN(E_NOTIMPL);
  // The by-reference slot holds the object's interface pointer itself, not its address.
  auto* pObject = static_cast<IUnknown*>(item->byref);
  if (pObject == nullptr) DISCUSS_RETURN(E_INVALIDARG);
  ComPtr<ITEWPluginData> pData;
  if (FAILED(pObject->QueryInterface(IID_ITEWPluginData, pData.PutVoid())) || !pData)
    DISCUSS_RETURN(E_INVALIDARG);
  DISCUSS_RETURN(SendData(pData.Get(), 0) ? S_OK : S_FALSE);
}

HRESULT CTEWPlugin::OnCommand(LONG id) {
  DISCUSS_TRACE("CTEWPlugin::OnCommand");
  switch (id) {
    case 1: {
      std::string text;
      std::string caption;
      LoadStringResource(IDS_ABOUT_TEXT, &text);
      LoadStringResource(IDS_ABOUT_CAPTION, &caption);
      MessageBox(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
      DISCUSS_RETURN(S_OK);
    }
    case 2: {
      if (auto* pCommands = static_cast<IHostCommands*>(GetModule(&GUID_HostCommands))) {
        CVariantHolder text;
        text.v.vt = VT_BSTR;
        text.v.bstrVal = SysAllocStringUtf8(GuidToString(GUID_NULL));
        CVariantHolder one;
        one.v.vt = VT_I4;
        one.v.lVal = 1;
        pCommands->ExecuteCommand(&kCommandGuid, text.v, one.v);
      }
      DISCUSS_RETURN(S_OK);
    }
    default:
      DISCUSS_RETURN(E_NOTIMPL);
  }
}
