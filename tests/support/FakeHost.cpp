/*
 * Answers a plug-in's calls from state that a test sets up beforehand, and keeps what the plug-in
 * sends back. Calls on the site, the module lookup and the discussion counter all pass through
 * Record first; a result other than S_OK from it keeps the call from changing or handing out host
 * state. Queues and discussion counts are keyed by text made from the discussion id, so what a
 * test files under a GUID is found again through the VARIANT a plug-in passes. The destructor
 * gives back the references still held in the queues and the sent list.
 */
#include "tests/support/FakeHost.h"

#include "tests/support/FakeDataItem.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

namespace pvtest {

namespace {

// Hands out a counted reference to iface, or S_FALSE and null when the host has none.
template <class I>
HRESULT GiveCounted(bool present, I* iface, I** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // S_FALSE passes SUCCEEDED, so a caller that tests only for failure must still check the
  // pointer.
  if (!present) return S_FALSE;
  iface->AddRef();
  *out = iface;
  return S_OK;
}

}  // namespace

BEGIN_INTERFACE_MAP(FakeHost, CCmdTarget)
INTERFACE_PART(IID_IKestrumHost, m_xHost)
INTERFACE_PART(IID_IModuleLookup, m_xLookup)
INTERFACE_PART(IID_IDiscussState, m_xState)
END_INTERFACE_MAP()

FakeHost::FakeHost() : FakeObject("Host", &m_log) {
  // Each row points at sibling members and holds no reference on them. The fake supplies the log
  // name and call list, the interface is what GetModule lends out, and every module starts present
  // with nothing offered in its place.
  m_modules = {
      {GUID_HostStatus, &m_status, m_status.Get(), true},
      {GUID_HostUserInfo, &m_userInfo, m_userInfo.Get(), true},
      {GUID_HostUserInfo2, &m_userInfo2, m_userInfo2.Get(), true},
      {GUID_HostDiscussEditor, &m_editor, m_editor.Get(), true},
      {GUID_HostFrame, &m_frame, m_frame.Get(), true},
      {GUID_HostCommands, &m_commands, m_commands.Get(), true},
      {GUID_HostImages, &m_images, m_images.Get(), true},
      {GUID_HostEvents, &m_events, m_events.Get(), true},
      {GUID_HostStoreManager, &m_storeManager, m_storeManager.Get(), true},
      {GUID_HostUserMenu, &m_userMenu, m_userMenu.Get(), true},
      {GUID_HostNotify, &m_notify, m_notify.Get(), true},
  };
}

FakeHost::~FakeHost() {
  // These are the references QueueItem obtained and no taking GetPluginData call has passed on;
  // items already taken belong to their caller and are no longer in a queue.
  for (auto& [key, queue] : m_queues)
    for (IUnknown* item : queue) item->Release();
  for (IUnknown* item : m_sent) item->Release();
  // The map holds raw VARIANTs, which free nothing themselves, so the copies made by SetProperty
  // must be cleared here.
  for (auto& [id, value] : m_properties) VariantClear(&value);
}

// Empties the shared log and the separate call list of each fake. The store is no row of m_modules
// and needs its own line. Queued items, sent items, properties and counts stay as they are.
void FakeHost::ClearLog() {
  m_log.entries.clear();
  ClearCalls();
  for (auto& m : m_modules) m.fake->ClearCalls();
  m_store.ClearCalls();
}

void FakeHost::ExpectNoCallsAnywhere(bool on) {
  ExpectNoCalls(on);
  for (auto& m : m_modules) m.fake->ExpectNoCalls(on);
  m_store.ExpectNoCalls(on);
}

// The pointer goes into m_modules and stays valid because the vector is not resized after the
// constructor.
FakeHost::ModuleEntry* FakeHost::FindModule(const GUID& id) {
  for (auto& m : m_modules)
    if (m.id == id) return &m;
  return nullptr;
}

void FakeHost::RemoveModule(const GUID& module) {
  if (ModuleEntry* m = FindModule(module)) m->present = false;
}

void FakeHost::RestoreModule(const GUID& module) {
  if (ModuleEntry* m = FindModule(module)) m->present = true;
}

void FakeHost::OfferModule(const GUID& id, IUnknown* module) {
  // No reference is taken on the module, so the test must keep it alive for as long as GetModule
  // may lend it out. An id missing from the table is ignored.
  if (ModuleEntry* m = FindModule(id)) m->offered = module;
}

bool FakeHost::QueueItem(const GUID& discussion, IUnknown* item) {
  void* data = nullptr;
  // A successful QueryInterface already adds the reference the queue keeps, so no AddRef follows.
  // The pointer stored is the data item interface, not the IUnknown identity, because
  // GetPluginData casts it straight back to that interface.
  if (!item || FAILED(item->QueryInterface(kPluginDataIid, &data)) || !data) return false;
  m_queues[GuidToString(discussion)].push_back(static_cast<IUnknown*>(data));
  return true;
}

std::size_t FakeHost::QueuedCount(const GUID& discussion) const {
  auto it = m_queues.find(GuidToString(discussion));
  return it == m_queues.end() ? 0 : it->second.size();
}

void FakeHost::NameItem(IUnknown* item, std::string name) {
  IUnknown* identity = IdentityOf(item);
  if (!identity) return;
  // The identity serves only as a lookup key for the logs, so the reference from IdentityOf is
  // dropped and naming an item does not keep it alive.
  identity->Release();
  m_log.itemNames[identity] = std::move(name);
}

std::string FakeHost::Property(LONG id) const {
  auto it = m_properties.find(id);
  return it == m_properties.end() ? std::string() : DescribeVariant(it->second);
}

void FakeHost::SetDiscussCount(const GUID& discussion, LONG count) {
  m_discussCounts[GuidToString(discussion)] = count;
}

// --- IKestrumHost --------------------------------------------------------------------------------

HRESULT FakeHost::XHost::GetModuleLookup(IModuleLookup** out) {
  const HRESULT hr = m_pOwner->Record("GetModuleLookup");
  if (hr != S_OK) return hr;
  return GiveCounted(m_pOwner->m_bHasLookup, m_pOwner->Lookup(), out);
}

HRESULT FakeHost::XHost::GetDataStore(ITEWPluginDataStore** out) {
  const HRESULT hr = m_pOwner->Record("GetDataStore");
  if (hr != S_OK) return hr;
  return GiveCounted(m_pOwner->m_bHasStore, m_pOwner->m_store.Get(), out);
}

HRESULT FakeHost::XHost::GetDiscussState(IDiscussState** out) {
  const HRESULT hr = m_pOwner->Record("GetDiscussState");
  if (hr != S_OK) return hr;
  return GiveCounted(m_pOwner->m_bHasState, m_pOwner->DiscussState(), out);
}

HRESULT FakeHost::XHost::SetProperty(LONG id, VARIANT* value) {
  const HRESULT hr = m_pOwner->Record(
      "SetProperty", std::to_string(id) + ", " + (value ? DescribeVariant(*value) : "null"));
  // Checked after recording, so a call with a null value still shows in the log, and before the
  // set result, so E_INVALIDARG wins over it.
  if (!value) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  VARIANT& stored = m_pOwner->m_properties[id];  // a new entry starts zeroed: VT_EMPTY
  // VariantCopy clears the destination first, so setting the same property again frees the earlier
  // value.
  return VariantCopy(&stored, value);
}

HRESULT FakeHost::XHost::SendData(ITEWPluginData* item, LONG flags) {
  const HRESULT hr =
      m_pOwner->Record("SendData", DescribeItem(&m_pOwner->m_log, ItemAsUnknown(item)) + ", " +
                                       std::to_string(flags));
  if (!item) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  IUnknown* identity = IdentityOf(ItemAsUnknown(item));
  if (!identity) return E_INVALIDARG;
  // The reference that came with the identity moves into m_sent, which holds it until the
  // destructor.
  m_pOwner->m_sent.push_back(identity);
  return S_OK;
}

HRESULT FakeHost::XHost::GetPluginData(const VARIANT* id, BOOL remove, ITEWPluginData** out) {
  const HRESULT hr =
      m_pOwner->Record("GetPluginData", (id ? DescribeVariant(*id) : std::string("null")) +
                                            (remove ? ", take" : ", peek"));
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!id) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  auto it = m_pOwner->m_queues.find(DiscussKey(*id));
  // A queue whose last item was taken stays in the map as an empty deque, so both cases must count
  // as nothing waiting.
  if (it == m_pOwner->m_queues.end() || it->second.empty()) return S_FALSE;
  IUnknown* item = it->second.front();
  // With items a and b queued, a peek returns a and leaves two; a take returns a and leaves b
  // alone. Either way the caller ends up owning one reference.
  if (remove)
    it->second.pop_front();  // the queue's reference goes to the caller
  else
    item->AddRef();
  *out = reinterpret_cast<ITEWPluginData*>(item);
  return S_OK;
}

// --- IModuleLookup -------------------------------------------------------------------------------

HRESULT FakeHost::XLookup::GetModule(const GUID* module, IUnknown** out) {
  // Looked up before recording so that the log can show the fake's name; an id outside the table
  // is logged as GUID text.
  ModuleEntry* entry = module ? m_pOwner->FindModule(*module) : nullptr;
  const HRESULT hr = m_pOwner->Record("GetModule", entry    ? entry->fake->Name()
                                                   : module ? GuidToString(*module)
                                                            : "null");
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!module) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  // A removed module answers like an unknown one, even when another module has been offered in its
  // place.
  if (!entry || !entry->present) return E_NOINTERFACE;
  // borrowed: the caller does not release it
  *out = entry->offered ? entry->offered : entry->iface;
  return S_OK;
}

// --- IDiscussState -------------------------------------------------------------------------------

HRESULT FakeHost::XState::GetDiscussCount(VARIANT discussId, LONG* count) {
  const HRESULT hr = m_pOwner->Record("GetDiscussCount", DescribeVariant(discussId));
  if (!count) return E_POINTER;
  if (hr != S_OK) return hr;
  auto it = m_pOwner->m_discussCounts.find(DiscussKey(discussId));
  *count = it == m_pOwner->m_discussCounts.end() ? 0 : it->second;
  return S_OK;
}

}  // namespace pvtest
