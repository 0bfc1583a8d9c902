// CPluginBase: the framework's base of a plug-in object.
//
// A host drives the plug-in through IKestrumPlugin (kestrum/PluginHost.h), which this base answers
// through its interface table and forwards to the virtual operations below; the plug-in overrides
// the ones it implements. The slot order of the virtual operations (after CModuleBase's) is part of
// the contract with hosts and must not change.
//
// The base also embeds the plug-in's automation object (m_xPluginDispatch, an IDispatch whose
// Invoke reaches OnInvoke) but does not list it: a plug-in class that offers it adds
//     INTERFACE_PART(IID_ITEWPluginDispatch, m_xPluginDispatch)
// to its own interface table.
//
// Host pointers: once attached, m_pModuleLookup, m_pDataStore and m_pDiscussState hold counted
// references taken from the host's site; Detach (or destruction) releases them. Any of them may be
// null: the host may lack it, or the plug-in is not attached.
#pragma once

#include "kestrum/KestrumApi.h"
#include "kestrum/ModuleBase.h"
#include "kestrum/PluginDataStore.h"
#include "kestrum/PluginHost.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/Dispatch.h"

class KESTRUM_API CPluginBase : public CModuleBase {
 public:
  CPluginBase();
  ~CPluginBase() override;

  // --- Virtual operations, in contract order, after CModuleBase's. ---------------------------
  virtual void OnSetUser(LONG number);             // nothing
  virtual HRESULT GetClassID(GUID* clsid);         // the id given to SetClassID
  virtual BOOL OnPluginInitialize();               // TRUE
  virtual void OnDataCome(VARIANT* discussId);     // nothing
  virtual HRESULT OnViewData(VARIANT* discussId);  // E_NOTIMPL
  // reserved: a 32-bit value of the host's that plug-ins do not read.
  virtual HRESULT OnSendData(VARIANT* target, LONG reserved);    // E_NOTIMPL
  virtual HRESULT OnSendDataNow(VARIANT* first, VARIANT* item);  // E_NOTIMPL
  virtual HRESULT OnCommand(LONG id);                            // E_NOTIMPL
  // An automation call with its first argument (empty when there was none); result arrives
  // empty and the base leaves it so.
  virtual void OnInvoke(LONG dispid, VARIANT& arg, VARIANT& result);
  // --- end of the plug-in slots ----------------------------------------------------------------

  // Called while still attached, right before the host's pointers are released: a plug-in drops
  // whatever it took from the host (copies of the module lookup, the host's resource module).
  // From the base's destructor only the base's own (empty) one runs: the plug-in's destructor
  // does its own clean-up.
  virtual void OnDetach();

  // The class id GetClassID reports (GUID_NULL until set).
  void SetClassID(REFCLSID clsid) { m_clsid = clsid; }

  // Sets one of the plug-in's properties in the host; the caller keeps its value. FALSE when
  // not attached or refused.
  BOOL SetProperty(LONG id, VARIANT value);
  // Hands an item to the host; nonzero when the host took it. flags is 0.
  BOOL SendData(ITEWPluginData* item, LONG flags);
  // The next item the host holds queued for the discussion named by id, taken out of the queue
  // when remove is TRUE and only looked at when it is FALSE; the caller releases it. Null when
  // the queue is empty or the plug-in is not attached.
  ITEWPluginData* GetPluginData(VARIANT& id, BOOL remove);
  // The host's data store (borrowed: valid while attached), or null.
  ITEWPluginDataStore* GetPluginDataStore() const { return m_pDataStore; }

  // The host side of attaching, also reached through IKestrumPlugin.
  HRESULT AttachSite(IKestrumHost* site);
  void DetachSite();
  IKestrumHost* GetSite() const { return m_pSite; }

 protected:
  IModuleLookup* m_pModuleLookup = nullptr;
  ITEWPluginDataStore* m_pDataStore = nullptr;
  IDiscussState* m_pDiscussState = nullptr;

  // IKestrumPlugin: forwards to the virtual operations.
  class XKestrumPlugin : public CInterfacePart<CPluginBase, IKestrumPlugin> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Attach(IKestrumHost* site) override;
    HRESULT Initialize() override;
    HRESULT OnPluginInitialize() override;
    HRESULT OnSetUser(LONG number) override;
    HRESULT OnDataCome(VARIANT* discussId) override;
    HRESULT OnViewData(VARIANT* discussId) override;
    HRESULT OnSendData(VARIANT* target, LONG reserved) override;
    HRESULT OnSendDataNow(VARIANT* first, VARIANT* item) override;
    HRESULT OnCommand(LONG id) override;
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT GetModuleName(BSTR* name) override;
    HRESULT Detach() override;
  } m_xKestrumPlugin{this};

  // The automation object of IID_ITEWPluginDispatch: Invoke reaches OnInvoke.
  class XPluginDispatch : public CInterfacePart<CPluginBase, IDispatch> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;
  } m_xPluginDispatch{this};

  DECLARE_INTERFACE_MAP()

 private:
  IKestrumHost* m_pSite = nullptr;
  CLSID m_clsid = GUID_NULL;
};
