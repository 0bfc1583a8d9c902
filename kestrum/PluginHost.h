// The boundary through which a host drives a plug-in. The host services the framework hands to
// it (the module lookup, the discussion counter) are in kestrum/HostModules.h.
//
// A host creates a plug-in object through the plug-in library's class factory and asks it for
// IKestrumPlugin. It then makes one site (IKestrumHost) for that plug-in and calls, in order:
//
//   Attach(site)            the plug-in takes the module lookup, the data store and the
//                           discussion-state interface from the site and keeps the site
//   Initialize()            only from here on may the plug-in use host modules
//   OnPluginInitialize()
//   OnSetUser(number)
//   ... OnDataCome, OnViewData, OnSendData, OnSendDataNow, OnCommand as things happen ...
//   Detach()                the plug-in releases every host pointer and the site
//   Release()               the host's last reference
//
// The plug-in calls back through its site: SendData hands an item to the host, GetPluginData
// takes or looks at the items the host holds queued for a discussion, SetProperty sets the
// plug-in's properties in the host.
//
// Rules on both sides: a null out-pointer gives E_POINTER, a null in-pointer that is required
// gives E_INVALIDARG, no exception crosses (an operation that fails inside answers E_FAIL), and
// out-pointers carry a counted reference the caller releases (except the module lookup's
// GetModule, whose modules are borrowed). CPluginBase (kestrum/PluginBase.h) implements the plug-in
// side; a host implements IKestrumHost, IModuleLookup and IDiscussState.
#pragma once

#include "kestrum/HostModules.h"
#include "kestrum/PluginDataStore.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

struct IKestrumHost;

// Host to plug-in. Each operation forwards to the framework's virtual operation of the same name
// (kestrum/PluginBase.h); BOOL results come back as S_OK (TRUE) or S_FALSE (FALSE).
struct IKestrumPlugin : IUnknown {
  // Takes the host pointers from the site and keeps the site (counted). A plug-in attached
  // before drops its old site first. Missing host pointers stay null.
  virtual HRESULT Attach(IKestrumHost* site) = 0;                    // 3
  virtual HRESULT Initialize() = 0;                                  // 4
  virtual HRESULT OnPluginInitialize() = 0;                          // 5
  virtual HRESULT OnSetUser(LONG number) = 0;                        // 6
  virtual HRESULT OnDataCome(VARIANT* discussId) = 0;                // 7
  virtual HRESULT OnViewData(VARIANT* discussId) = 0;                // 8
  virtual HRESULT OnSendData(VARIANT* target, LONG reserved) = 0;    // 9
  virtual HRESULT OnSendDataNow(VARIANT* first, VARIANT* item) = 0;  // 10
  virtual HRESULT OnCommand(LONG id) = 0;                            // 11
  virtual HRESULT GetClassID(CLSID* clsid) = 0;                      // 12
  // The plug-in's module name as a new text the caller frees.
  virtual HRESULT GetModuleName(BSTR* name) = 0;  // 13
  // Drops every host pointer and the site. The host calls it before its last Release.
  virtual HRESULT Detach() = 0;  // 14

 protected:
  ~IKestrumPlugin() = default;
};
inline constexpr IID IID_IKestrumPlugin = GuidLiteral("{31121769-9010-430F-8755-07F448EC0F59}");

// Plug-in to host: one site per plug-in.
struct IKestrumHost : IUnknown {
  // Each gives a counted reference, or S_FALSE and null when the host has none to give.
  virtual HRESULT GetModuleLookup(IModuleLookup** out) = 0;     // 3
  virtual HRESULT GetDataStore(ITEWPluginDataStore** out) = 0;  // 4
  virtual HRESULT GetDiscussState(IDiscussState** out) = 0;     // 5
  // Sets property id of the plug-in; the host copies the value.
  virtual HRESULT SetProperty(LONG id, VARIANT* value) = 0;  // 6
  // Hands an item to the host: S_OK when the host took it (and a reference to it), S_FALSE when
  // it refused. flags is 0.
  virtual HRESULT SendData(ITEWPluginData* item, LONG flags) = 0;  // 7
  // The next item queued for the discussion named by id (a counted reference), taken out of the
  // queue when remove is TRUE and only looked at when it is FALSE; S_FALSE and null when the
  // queue is empty.
  virtual HRESULT GetPluginData(const VARIANT* id, BOOL remove, ITEWPluginData** out) = 0;  // 8

 protected:
  ~IKestrumHost() = default;
};
inline constexpr IID IID_IKestrumHost = GuidLiteral("{9BB185C3-528D-4FF7-99FF-00A8481C18B5}");

// The automation interface of a plug-in: an IDispatch whose Invoke reaches OnInvoke.
inline constexpr IID IID_ITEWPluginDispatch = GuidLiteral("{0CBE47AF-8A37-4F44-BBE2-A5A04BA2A8D0}");
