// Every method a caller reaches by position lands where the contract puts it: each call goes
// through the raw function table of the interface and the fake behind it names what ran.
#include "kestrum/HostModules.h"
#include "kestrum/PluginDataStore.h"
#include "kestrum/PluginHost.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "tests/kestrum/RawSlot.h"
#include "tests/kestrum/RecordingPlugin.h"
#include "tests/support/FakeDataItem.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using pvtest::FakeHost;
using pvtest::FakeObject;

namespace {

using pvtest::CRecordingPlugin;
using pvtest::RawSlot;
using pvtest::VirtualIndex;

// One row per host method, holding where to find the recording fake and how to make the raw call.
// The members take the host as an argument because the table is built before any host exists.
struct HostSlotCase {
  const char* interfaceName;
  // Only the trace message reads this number. The slot really called is the one handed to Through
  // in the same row, so the two must change together.
  std::size_t slot;
  const char* method;                          // what the fake must record
  std::function<FakeObject&(FakeHost&)> fake;  // the object that records it
  std::function<void(FakeHost&)> call;         // calls the slot with harmless arguments
};

// Sig is the method's signature without the object pointer, and each row must spell it out. The
// deduced argument types are not enough, since nullptr is held as std::nullptr_t and 3 as int. The
// compiler cannot check Sig against the method behind the slot.
template <class Sig, class... A>
std::function<void(FakeHost&)> Through(std::function<void*(FakeHost&)> iface, std::size_t slot,
                                       A... args) {
  // Everything is captured by copy, because the row outlives the call to Through that made it. The
  // interface pointer is fetched only when the row runs, from the host of that moment.
  return [=](FakeHost& h) { RawSlot<Sig>::Call(iface(h), slot, args...); };
}

// The return type is written out because a lambda without one would return a copy of the fake, and
// the calls would then be read from the wrong object.
#define FAKE(accessor) [](FakeHost& h) -> FakeObject& { return h.accessor(); }
// Once the pointer is a void*, no cast can adjust it, so Get() must already give the interface
// whose table is to be called.
#define IFACE(accessor) [](FakeHost& h) -> void* { return h.accessor().Get(); }

// A zeroed VARIANT is VT_EMPTY and owns nothing, so the rows can pass copies by value without
// clearing them.
const VARIANT kEmpty{};

// Slots count from zero and IUnknown fills 0 to 2, so 3 is the first position an interface can use
// for a method of its own. Out-pointers are passed as null, so a fake must record its call without
// relying on them. Fetching the interface must leave no record either, as the test expects exactly
// one.
const HostSlotCase kHostSlots[] = {
    {"IHostStatus", 3, "GetSelfStatus", FAKE(Status),
     Through<HRESULT(SelfStatus*)>(IFACE(Status), 3, nullptr)},
    {"IHostStatus", 5, "GetUserStatus", FAKE(Status),
     Through<HRESULT(VARIANT, LONG*)>(IFACE(Status), 5, kEmpty, nullptr)},
    {"IHostUserInfo", 3, "GetUserInfo", FAKE(UserInfo),
     Through<HRESULT(VARIANT, UserInfo*)>(IFACE(UserInfo), 3, kEmpty, nullptr)},
    {"IHostUserInfo", 12, "GetDiscussInfo", FAKE(UserInfo),
     Through<HRESULT(VARIANT, DiscussInfo*)>(IFACE(UserInfo), 12, kEmpty, nullptr)},
    {"IHostUserInfo", 13, "SetDiscussInfo", FAKE(UserInfo),
     Through<HRESULT(VARIANT, const DiscussInfo*)>(IFACE(UserInfo), 13, kEmpty, nullptr)},
    {"IHostDiscussEditor", 3, "CreateNewDiscuss", FAKE(DiscussEditor),
     Through<HRESULT(VARIANT*, HWND)>(IFACE(DiscussEditor), 3, nullptr, nullptr)},
    {"IHostDiscussEditor", 4, "EditDiscuss", FAKE(DiscussEditor),
     Through<HRESULT(VARIANT*, HWND)>(IFACE(DiscussEditor), 4, nullptr, nullptr)},
    {"IHostDiscussEditor", 5, "ResolveMembers", FAKE(DiscussEditor),
     Through<HRESULT(VARIANT*, LONG, VARIANT*)>(IFACE(DiscussEditor), 5, nullptr, 0, nullptr)},
    {"IHostFrame", 7, "GetMainWnd", FAKE(Frame), Through<HRESULT(HWND*)>(IFACE(Frame), 7, nullptr)},
    {"IHostCommands", 9, "ExecuteCommand", FAKE(Commands),
     Through<HRESULT(const GUID*, VARIANT, VARIANT)>(IFACE(Commands), 9, nullptr, kEmpty, kEmpty)},
    {"IHostImages", 3, "GetIcon", FAKE(Images),
     Through<HRESULT(LONG, HICON*, BOOL)>(IFACE(Images), 3, 117, nullptr, TRUE)},
    {"IHostImages", 6, "GetImageLists", FAKE(Images),
     Through<HRESULT(HIMAGELIST*, HIMAGELIST*)>(IFACE(Images), 6, nullptr, nullptr)},
    {"IHostStoreManager", 3, "GetPluginStore", FAKE(StoreManager),
     Through<HRESULT(const GUID*, IUnknown**)>(IFACE(StoreManager), 3, nullptr, nullptr)},
    {"IHostUserMenu", 3, "AddMenuSet", FAKE(UserMenu),
     Through<HRESULT(LONG)>(IFACE(UserMenu), 3, 1)},
    {"IHostUserMenu", 4, "AppendMenuItem", FAKE(UserMenu),
     Through<HRESULT(UINT, UINT, const char*, HMENU)>(IFACE(UserMenu), 4, 2048u, 0u, "", nullptr)},
    {"IHostUserMenu", 5, "ShowUserMenu", FAKE(UserMenu),
     Through<HRESULT(HWND, VARIANT, LONG)>(IFACE(UserMenu), 5, nullptr, kEmpty, 0)},
    {"IHostNotify", 15, "NotifyChange", FAKE(Notify),
     Through<HRESULT(LONG, VARIANT)>(IFACE(Notify), 15, 2, kEmpty)},
    {"ITEWPluginDataStore", 7, "SaveDataItem", FAKE(Store),
     Through<HRESULT(ITEWPluginData*, VARIANT*)>(IFACE(Store), 7, nullptr, nullptr)},
    {"ITEWPluginDataStore", 8, "LinkDataItem", FAKE(Store),
     Through<HRESULT(VARIANT, VARIANT)>(IFACE(Store), 8, kEmpty, kEmpty)},
    {"ITEWPluginDataStore", 9, "GetDataItem", FAKE(Store),
     Through<HRESULT(VARIANT, LONG, ITEWPluginData**)>(IFACE(Store), 9, kEmpty, 1, nullptr)},
    {"ITEWPluginDataStore", 10, "DeleteDataItem", FAKE(Store),
     Through<HRESULT(VARIANT, VARIANT)>(IFACE(Store), 10, kEmpty, kEmpty)},
    {"ITEWPluginDataStore", 11, "Commit", FAKE(Store), Through<HRESULT()>(IFACE(Store), 11)},
    {"ITEWPluginDataStore", 12, "QueryDataItems", FAKE(Store),
     Through<HRESULT(VARIANT, IUnknown**)>(IFACE(Store), 12, kEmpty, nullptr)},
    {"IKestrumHost", 3, "GetModuleLookup", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(IModuleLookup**)>([](FakeHost& h) -> void* { return h.Site(); }, 3, nullptr)},
    {"IKestrumHost", 4, "GetDataStore", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(ITEWPluginDataStore**)>([](FakeHost& h) -> void* { return h.Site(); }, 4,
                                             nullptr)},
    {"IKestrumHost", 5, "GetDiscussState", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(IDiscussState**)>([](FakeHost& h) -> void* { return h.Site(); }, 5, nullptr)},
    {"IKestrumHost", 6, "SetProperty", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(LONG, VARIANT*)>([](FakeHost& h) -> void* { return h.Site(); }, 6, 1,
                                      nullptr)},
    {"IKestrumHost", 7, "SendData", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(ITEWPluginData*, LONG)>([](FakeHost& h) -> void* { return h.Site(); }, 7,
                                             nullptr, 0)},
    {"IKestrumHost", 8, "GetPluginData", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(const VARIANT*, BOOL, ITEWPluginData**)>(
         [](FakeHost& h) -> void* { return h.Site(); }, 8, nullptr, FALSE, nullptr)},
    {"IModuleLookup", 3, "GetModule", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(const GUID*, IUnknown**)>([](FakeHost& h) -> void* { return h.Lookup(); }, 3,
                                               nullptr, nullptr)},
    {"IDiscussState", 9, "GetDiscussCount", [](FakeHost& h) -> FakeObject& { return h; },
     Through<HRESULT(VARIANT, LONG*)>([](FakeHost& h) -> void* { return h.DiscussState(); }, 9,
                                      kEmpty, nullptr)},
};

// A method that has moved shows up as another method's name in the record, or as no record at all.
TEST(SlotOrder, EveryHostMethodSitsAtItsPosition) {
  for (const HostSlotCase& c : kHostSlots) {
    SCOPED_TRACE(std::string(c.interfaceName) + " slot " + std::to_string(c.slot));
    // A new host for each row keeps the record to one call. Rows such as GetSelfStatus and
    // GetUserStatus share a fake, whose record would otherwise grow to two.
    FakeHost host;
    c.call(host);
    const auto& calls = c.fake(host).Calls();
    // Fatal, because the next line reads calls[0]. It ends the whole test, so later rows do not
    // run after a failure here.
    ASSERT_EQ(calls.size(), 1u);
    // A record is the name followed by its arguments in brackets. Cutting at the first bracket
    // turns "Reserved3()" into "Reserved3".
    EXPECT_EQ(calls[0].substr(0, calls[0].find('(')), c.method);
  }
}

TEST(SlotOrder, ReservedPositionsAnswerNotImplemented) {
  FakeHost host;
  // These positions hold the place of slot 15, where the table above expects NotifyChange.
  // Removing one would move that method down.
  for (std::size_t slot = 3; slot <= 14; ++slot)
    EXPECT_EQ((RawSlot<HRESULT()>::Call(host.Notify().Get(), slot)), E_NOTIMPL) << slot;
  // The loop calls in slot order, so the first record belongs to slot 3 and the last to slot 14.
  EXPECT_EQ(host.Notify().Calls().front(), "Reserved3()");
  EXPECT_EQ(host.Notify().Calls().back(), "Reserved14()");
}

TEST(SlotOrder, QueryObjectGivesItsEnumeratorAtPosition7) {
  FakeHost host;
  pvtest::CTestVariant discussion("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  ComPtr<IUnknown> query;
  // Called by name, since the position of QueryDataItems has its own row in the host table.
  ASSERT_EQ(host.Store().Get()->QueryDataItems(discussion.Get(), query.Put()), S_OK);
  // Slot 7 may only be called on the query interface itself. The pointer received is an IUnknown,
  // whose table promises no more than slots 0 to 2.
  auto typed = ComPtr<ITEWPluginDataQuery>::Query(query.Get(), IID_ITEWPluginDataQuery);
  ASSERT_TRUE(typed);
  ComPtr<IUnknown> enumerator;
  ASSERT_EQ((RawSlot<HRESULT(IUnknown**)>::Call(typed.Get(), 7, enumerator.Put())), S_OK);
  // The slot hands out a plain IUnknown, so asking it for IEnumVARIANT is what proves that an
  // enumerator came back.
  EXPECT_TRUE(ComPtr<IEnumVARIANT>::Query(enumerator.Get(), IID_IEnumVARIANT));
}

// --- The plug-in's side -------------------------------------------------------------------------

struct PluginSlotCase {
  // Used for the trace only; the lambda in the same row repeats the number it calls.
  std::size_t slot;
  const char* virtualName;  // what the recording plug-in notes
  std::function<HRESULT(void*)> call;
};

// At namespace scope so that the lambdas can use it without a capture, and not const because the
// methods take a VARIANT*.
VARIANT g_arg{};

// Slots 3, 13 and 14 are left to the next test, because they note no operation in the plug-in's
// record.
const PluginSlotCase kPluginSlots[] = {
    {4, "Initialize", [](void* p) { return RawSlot<HRESULT()>::Call(p, 4); }},
    {5, "OnPluginInitialize", [](void* p) { return RawSlot<HRESULT()>::Call(p, 5); }},
    {6, "OnSetUser", [](void* p) { return RawSlot<HRESULT(LONG)>::Call(p, 6, 88); }},
    {7, "OnDataCome", [](void* p) { return RawSlot<HRESULT(VARIANT*)>::Call(p, 7, &g_arg); }},
    {8, "OnViewData", [](void* p) { return RawSlot<HRESULT(VARIANT*)>::Call(p, 8, &g_arg); }},
    {9, "OnSendData",
     [](void* p) { return RawSlot<HRESULT(VARIANT*, LONG)>::Call(p, 9, &g_arg, 0); }},
    {10, "OnSendDataNow",
     [](void* p) { return RawSlot<HRESULT(VARIANT*, VARIANT*)>::Call(p, 10, &g_arg, &g_arg); }},
    {11, "OnCommand", [](void* p) { return RawSlot<HRESULT(LONG)>::Call(p, 11, 3); }},
    {12, "GetClassID",
     [](void* p) {
       // Gives the method a real place to write to; the value itself is not examined.
       CLSID id;
       return RawSlot<HRESULT(CLSID*)>::Call(p, 12, &id);
     }},
};

TEST(SlotOrder, PluginInterfaceForwardsEachPositionToItsOperation) {
  for (const PluginSlotCase& c : kPluginSlots) {
    SCOPED_TRACE("IKestrumPlugin slot " + std::to_string(c.slot));
    // On the heap because a command target ends through its reference count, here with the
    // ExternalRelease below. A new one per row starts with an empty record.
    auto* plugin = new CRecordingPlugin;
    auto iface =
        ComPtr<IKestrumPlugin>::Query(plugin->GetInterface(IID_IUnknown), IID_IKestrumPlugin);
    ASSERT_TRUE(iface);
    EXPECT_EQ(c.call(iface.Get()), S_OK);
    // Comparing the whole record also rules out a second operation run by the same call.
    EXPECT_EQ(plugin->calls, std::vector<std::string>{c.virtualName});
    // Gives back the interface's reference first, so that ExternalRelease drops the one from
    // creation.
    iface.Reset();
    plugin->ExternalRelease();
  }
}

TEST(SlotOrder, PluginInterfaceAttachNameAndDetachPositions) {
  FakeHost host;
  auto* plugin = new CRecordingPlugin;
  plugin->SetModuleName("Parrlavox");
  // Held as a raw pointer with no Release to match, so it may be used only until the
  // ExternalRelease at the end.
  IUnknown* iface = plugin->GetInterface(IID_IKestrumPlugin);
  ASSERT_NE(iface, nullptr);

  EXPECT_EQ((RawSlot<HRESULT(IKestrumHost*)>::Call(iface, 3, host.Site())), S_OK);
  EXPECT_EQ(plugin->GetSite(), host.Site());

  BSTR name = nullptr;
  EXPECT_EQ((RawSlot<HRESULT(BSTR*)>::Call(iface, 13, &name)), S_OK);
  EXPECT_EQ(BstrView(name), u"Parrlavox");
  // The string returned by slot 13 belongs to the caller, who must free it.
  SysFreeString(name);

  EXPECT_EQ((RawSlot<HRESULT()>::Call(iface, 14)), S_OK);
  EXPECT_EQ(plugin->GetSite(), nullptr);
  // Attaching, naming and detaching are handled without reaching any of the recorded operations.
  EXPECT_TRUE(plugin->calls.empty());
  plugin->ExternalRelease();
}

// The framework's virtual operations follow the command target's own, in contract order: a
// host built against that order reaches each operation by its position.
TEST(SlotOrder, FrameworkVirtualOperationsFollowTheCommandTarget) {
  // Counts from the command target's last virtual rather than from a fixed number. If
  // GetInterfaceMap had index 10, the first operation would be at 11 and OnInvoke, at first + 16,
  // at 27.
  const std::size_t first = VirtualIndex(&CCmdTarget::GetInterfaceMap) + 1;
  CRecordingPlugin plugin;
  // The index was taken from CCmdTarget's table, so the address must be that of the CCmdTarget
  // part before its type is lost.
  void* p = static_cast<CCmdTarget*>(&plugin);
  CFile file;
  VARIANT a{}, b{};

  RawSlot<BOOL(const char*, CFile*)>::Call(p, first + 0, "x", &file);
  RawSlot<BOOL()>::Call(p, first + 1);
  RawSlot<void()>::Call(p, first + 2);
  RawSlot<BOOL(const char*, CFile*)>::Call(p, first + 3, "x", &file);
  RawSlot<HRESULT(CFile*)>::Call(p, first + 4, &file);
  RawSlot<BOOL(const char*, CFile*)>::Call(p, first + 5, "x", &file);
  RawSlot<HRESULT(CFile*)>::Call(p, first + 6, &file);
  RawSlot<BOOL()>::Call(p, first + 7);
  RawSlot<void(LONG)>::Call(p, first + 8, 88);
  GUID id;
  // This order is not the one of IKestrumPlugin: GetClassID comes before OnPluginInitialize here,
  // but sits at slot 12 there, after slot 5.
  RawSlot<HRESULT(GUID*)>::Call(p, first + 9, &id);
  RawSlot<BOOL()>::Call(p, first + 10);
  RawSlot<void(VARIANT*)>::Call(p, first + 11, &a);
  RawSlot<HRESULT(VARIANT*)>::Call(p, first + 12, &a);
  RawSlot<HRESULT(VARIANT*, LONG)>::Call(p, first + 13, &a, 0);
  RawSlot<HRESULT(VARIANT*, VARIANT*)>::Call(p, first + 14, &a, &b);
  RawSlot<HRESULT(LONG)>::Call(p, first + 15, 1);
  RawSlot<void(LONG, VARIANT&, VARIANT&)>::Call(p, first + 16, 5, a, b);

  // Entry n is the operation at first + n. The overloads share a name, so the record tells them
  // apart by the word in brackets.
  const std::vector<std::string> expected = {
      "OnInitNew(path)",    "OnInitNew()",  "OnHandsOff", "OnSave(path)", "OnSave(file)",
      "OnLoad(path)",       "OnLoad(file)", "Initialize", "OnSetUser",    "GetClassID",
      "OnPluginInitialize", "OnDataCome",   "OnViewData", "OnSendData",   "OnSendDataNow",
      "OnCommand",          "OnInvoke"};
  EXPECT_EQ(plugin.calls, expected);
  // Frees whatever the calls may have left in b; an empty VARIANT is unaffected.
  VariantClear(&b);
}

}  // namespace
