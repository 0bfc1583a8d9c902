// FakeHost: the recording host that plug-in and framework tests attach to.
//
// It is the plug-in's site (IKestrumHost), its module lookup (IModuleLookup) and its discussion
// counter (IDiscussState), and it holds one fake per host module and a fake data store. Every
// call on any of them is recorded, in order, in Log() as "Object.Method(args)" and in each fake's
// own Calls() as "Method(args)". Tests set what the fakes answer through their public fields and
// SetResult, remove modules to make GetModule answer "absent", queue data items per discussion
// and read what the plug-in sent and set.
//
// The fakes live as long as the FakeHost (a test's local object). When it goes, every reference
// that was taken on it or on one of its fakes must have been released: a plug-in must be detached
// first. A leftover or doubled release fails the test.
#pragma once

#include "kestrum/PluginHost.h"
#include "tests/support/FakeDataStore.h"
#include "tests/support/FakeModules.h"
#include "tests/support/FakeObject.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace pvtest {

class FakeHost : public FakeObject {
 public:
  FakeHost();
  ~FakeHost() override;

  // The interfaces a plug-in gets (no new reference).
  IKestrumHost* Site() { return &m_xHost; }
  IModuleLookup* Lookup() { return &m_xLookup; }
  IDiscussState* DiscussState() { return &m_xState; }

  // Every call on the host and its fakes, in order.
  const std::vector<std::string>& Log() const { return m_log.entries; }
  void ClearLog();
  // Makes every call on the host or any fake fail the test.
  void ExpectNoCallsAnywhere(bool on = true);

  FakeHostStatus& Status() { return m_status; }
  FakeHostUserInfo& UserInfo() { return m_userInfo; }
  FakeHostUserInfo2& UserInfo2() { return m_userInfo2; }
  FakeHostDiscussEditor& DiscussEditor() { return m_editor; }
  FakeHostFrame& Frame() { return m_frame; }
  FakeHostCommands& Commands() { return m_commands; }
  FakeHostImages& Images() { return m_images; }
  FakeHostEvents& Events() { return m_events; }
  FakeHostStoreManager& StoreManager() { return m_storeManager; }
  FakeHostUserMenu& UserMenu() { return m_userMenu; }
  FakeHostNotify& Notify() { return m_notify; }
  FakeDataStore& Store() { return m_store; }

  // GetModule answers E_NOINTERFACE and null for a removed module, until it is restored.
  void RemoveModule(const GUID& module);
  void RestoreModule(const GUID& module);
  // GetModule hands out module instead of the fake (borrowed, as the host lends its modules), for
  // a test that runs on a real host module such as the host's store manager; null: the fake again.
  // The call is still recorded under the fake's name.
  void OfferModule(const GUID& id, IUnknown* module);
  // The site then gives no module lookup, data store or discussion counter (S_FALSE, null).
  void RemoveModuleLookup() { m_bHasLookup = false; }
  void RemoveDataStore() { m_bHasStore = false; }
  void RemoveDiscussState() { m_bHasState = false; }

  // Queues an item (an object answering the data item's interface id) for the discussion; the
  // host holds its own reference. False when the object is no data item.
  bool QueueItem(const GUID& discussion, IUnknown* item);
  std::size_t QueuedCount(const GUID& discussion) const;
  // A name for the item in the logs ("SendData(a, 0)").
  void NameItem(IUnknown* item, std::string name);

  // Items the host took through SendData, in order (their IUnknown identities, held).
  const std::vector<IUnknown*>& SentItems() const { return m_sent; }
  // The last value set for the property, as DescribeVariant shows it; "" when never set.
  std::string Property(LONG id) const;
  // What GetDiscussCount answers for the discussion (0 unless set).
  void SetDiscussCount(const GUID& discussion, LONG count);

  DECLARE_INTERFACE_MAP()

 private:
  struct ModuleEntry {
    GUID id;
    FakeObject* fake;
    IUnknown* iface;
    bool present;
    IUnknown* offered = nullptr;  // handed out instead of iface
  };
  ModuleEntry* FindModule(const GUID& id);

  CallLog m_log;
  FakeDataStore m_store{&m_log};
  FakeHostStatus m_status{&m_log};
  FakeHostUserInfo m_userInfo{&m_log};
  FakeHostUserInfo2 m_userInfo2{&m_log};
  FakeHostDiscussEditor m_editor{&m_log};
  FakeHostFrame m_frame{&m_log};
  FakeHostCommands m_commands{&m_log};
  FakeHostImages m_images{&m_log};
  FakeHostEvents m_events{&m_log};
  FakeHostStoreManager m_storeManager{&m_log, &m_store};
  FakeHostUserMenu m_userMenu{&m_log};
  FakeHostNotify m_notify{&m_log};
  std::vector<ModuleEntry> m_modules;

  bool m_bHasLookup = true;
  bool m_bHasStore = true;
  bool m_bHasState = true;
  // Queued items by braced GUID text, each the item's data-item interface, held.
  std::map<std::string, std::deque<IUnknown*>> m_queues;
  std::vector<IUnknown*> m_sent;
  std::map<LONG, VARIANT> m_properties;
  std::map<std::string, LONG> m_discussCounts;

  class XHost : public CInterfacePart<FakeHost, IKestrumHost> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetModuleLookup(IModuleLookup** out) override;
    HRESULT GetDataStore(ITEWPluginDataStore** out) override;
    HRESULT GetDiscussState(IDiscussState** out) override;
    HRESULT SetProperty(LONG id, VARIANT* value) override;
    HRESULT SendData(ITEWPluginData* item, LONG flags) override;
    HRESULT GetPluginData(const VARIANT* id, BOOL remove, ITEWPluginData** out) override;
  } m_xHost{this};

  class XLookup : public CInterfacePart<FakeHost, IModuleLookup> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetModule(const GUID* module, IUnknown** out) override;
  } m_xLookup{this};

  class XState : public CInterfacePart<FakeHost, IDiscussState> {
   public:
    using CInterfacePart::CInterfacePart;
    PVTEST_RESERVED(3)
    PVTEST_RESERVED(4)
    PVTEST_RESERVED(5)
    PVTEST_RESERVED(6)
    PVTEST_RESERVED(7)
    PVTEST_RESERVED(8)
    HRESULT GetDiscussCount(VARIANT discussId, LONG* count) override;
  } m_xState{this};
};

}  // namespace pvtest
