#include "tests/support/FakeModules.h"

#include "platform/com/Bstr.h"
#include "platform/text/CodePage.h"
#include "tests/support/FakeDataStore.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace pvtest {

namespace {

// Empties an out-value and puts a text into it.
void PutText(VARIANT* out, const std::string& text) {
  // Clearing frees whatever the caller's VARIANT held, so it must arrive initialised; a random
  // type tag would make VariantClear free a random pointer.
  VariantClear(out);
  out->vt = VT_BSTR;
  out->bstrVal = SysAllocStringUtf8(text);
}

}  // namespace

// --- IHostStatus ---------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostStatus, CCmdTarget)
INTERFACE_PART(GUID_HostStatus, m_xStatus)
END_INTERFACE_MAP()

FakeHostStatus::FakeHostStatus(CallLog* log) : FakeObject("HostStatus", log) {}

HRESULT FakeHostStatus::XStatus::GetSelfStatus(SelfStatus* status) {
  const HRESULT hr = m_pOwner->Record("GetSelfStatus");
  if (!status) return E_POINTER;
  // The caller states its structure size in cbSize beforehand. A larger one is accepted, but only
  // the part known as SelfStatus is written.
  if (status->cbSize < sizeof(SelfStatus)) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  // The assignment below overwrites the whole structure, cbSize included, so the caller's own size
  // is saved and put back.
  const uint32_t cbSize = status->cbSize;
  *status = m_pOwner->selfStatus;
  status->cbSize = cbSize;
  return S_OK;
}

HRESULT FakeHostStatus::XStatus::GetUserStatus(VARIANT userId, LONG* state) {
  const HRESULT hr = m_pOwner->Record("GetUserStatus", DescribeVariant(userId));
  if (!state) return E_POINTER;
  if (hr != S_OK) return hr;
  // A user without an entry gets nDefaultUserState and S_OK; GetUserInfo, by contrast, fails for
  // an unknown user.
  auto it = m_pOwner->userStates.find(VariantKey(userId));
  *state = it == m_pOwner->userStates.end() ? m_pOwner->nDefaultUserState : it->second;
  return S_OK;
}

// --- IHostUserInfo -------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostUserInfo, CCmdTarget)
INTERFACE_PART(GUID_HostUserInfo, m_xUserInfo)
END_INTERFACE_MAP()

FakeHostUserInfo::FakeHostUserInfo(CallLog* log) : FakeObject("HostUserInfo", log) {}

// Null texts are stored as empty ones, and adding the same id again replaces the whole earlier
// record.
void FakeHostUserInfo::AddUser(const std::string& id, int32_t uin, const char* name,
                               const char* second, BYTE face) {
  UserInfo info{};
  info.cbSize = sizeof(UserInfo);
  info.nUin = uin;
  text::CopyToField(info.szName, sizeof info.szName, name ? name : "");
  text::CopyToField(info.szSecondText, sizeof info.szSecondText, second ? second : "");
  info.bFace = face;
  users[id] = info;
}

FakeDiscussion& FakeHostUserInfo::AddDiscussion(const GUID& id, std::string title,
                                                std::vector<int32_t> members, int32_t option) {
  // Creates the entry or reuses the one already filed under this GUID, whose title, members and
  // option are then overwritten. The returned reference is the stored entry itself, so a test can
  // go on changing what GetDiscussInfo answers.
  FakeDiscussion& d = discussions[GuidToString(id)];
  d.title = std::move(title);
  d.members = std::move(members);
  d.nOption = option;
  return d;
}

HRESULT FakeHostUserInfo::XUserInfo::GetUserInfo(VARIANT userId, UserInfo* info) {
  const HRESULT hr = m_pOwner->Record("GetUserInfo", DescribeVariant(userId));
  if (!info) return E_POINTER;
  if (info->cbSize < sizeof(UserInfo)) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  auto it = m_pOwner->users.find(VariantKey(userId));
  if (it == m_pOwner->users.end()) return E_FAIL;
  // As in GetSelfStatus, the caller's cbSize must survive the copy of the whole record.
  const uint32_t cbSize = info->cbSize;
  *info = it->second;
  info->cbSize = cbSize;
  return S_OK;
}

HRESULT FakeHostUserInfo::XUserInfo::GetDiscussInfo(VARIANT discussId, DiscussInfo* info) {
  const HRESULT hr = m_pOwner->Record(
      "GetDiscussInfo",
      DescribeVariant(discussId) + (info && info->pMembers ? ", members" : ", no members"));
  if (!info) return E_POINTER;
  m_pOwner->lastDiscussInfoIn = *info;
  if (info->cbSize < sizeof(DiscussInfo)) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  auto it = m_pOwner->discussions.find(DiscussKey(discussId));
  if (it == m_pOwner->discussions.end()) return E_FAIL;
  const FakeDiscussion& d = it->second;
  std::memset(info->szTitle, 0, sizeof info->szTitle);
  text::CopyToField(info->szTitle, sizeof info->szTitle, d.title);
  info->nMemberCount = d.nReportedCount.value_or(static_cast<uint32_t>(d.members.size()));
  info->nOption = d.nOption;
  if (info->pMembers) {
    const std::size_t n = std::min<std::size_t>(d.members.size(), kDiscussMemberCapacity);
    std::copy_n(d.members.begin(), n, info->pMembers);
  }
  return S_OK;
}

HRESULT FakeHostUserInfo::XUserInfo::SetDiscussInfo(VARIANT discussId, const DiscussInfo* info) {
  const HRESULT hr = m_pOwner->Record(
      "SetDiscussInfo",
      DescribeVariant(discussId) + (info ? ", option " + std::to_string(info->nOption) : ""));
  if (!info) return E_POINTER;
  if (info->cbSize < sizeof(DiscussInfo)) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  auto it = m_pOwner->discussions.find(DiscussKey(discussId));
  if (it == m_pOwner->discussions.end()) return E_FAIL;
  // Only the option and the title are taken over; the member count and member buffer in info are
  // ignored, so the stored members do not change.
  it->second.nOption = info->nOption;
  // A title that fills the field leaves no room for a terminator, so strnlen stops at the field's
  // end instead of reading on.
  it->second.title.assign(info->szTitle, strnlen(info->szTitle, sizeof info->szTitle));
  return S_OK;
}

// --- IHostUserInfo2 ------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostUserInfo2, CCmdTarget)
INTERFACE_PART(GUID_HostUserInfo2, m_xUserInfo2)
END_INTERFACE_MAP()

FakeHostUserInfo2::FakeHostUserInfo2(CallLog* log) : FakeObject("HostUserInfo2", log) {}

// --- IHostDiscussEditor --------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostDiscussEditor, CCmdTarget)
INTERFACE_PART(GUID_HostDiscussEditor, m_xEditor)
END_INTERFACE_MAP()

FakeHostDiscussEditor::FakeHostDiscussEditor(CallLog* log) : FakeObject("HostDiscussEditor", log) {}

HRESULT FakeHostDiscussEditor::XEditor::CreateNewDiscuss(VARIANT* newId, HWND owner) {
  const HRESULT hr = m_pOwner->Record("CreateNewDiscuss", DescribeHandle(owner));
  if (!newId) return E_POINTER;
  if (hr != S_OK) return hr;
  PutText(newId, m_pOwner->newDiscussId);
  return S_OK;
}

HRESULT FakeHostDiscussEditor::XEditor::EditDiscuss(VARIANT* id, HWND owner) {
  const HRESULT hr =
      m_pOwner->Record("EditDiscuss", (id ? DescribeVariant(*id) : std::string("null")) + ", " +
                                          DescribeHandle(owner));
  if (!id) return E_POINTER;
  if (hr != S_OK) return hr;
  // Without an editedDiscussId the caller's id is left exactly as it came in, and the call still
  // succeeds.
  if (!m_pOwner->editedDiscussId.empty()) PutText(id, m_pOwner->editedDiscussId);
  return S_OK;
}

HRESULT FakeHostDiscussEditor::XEditor::ResolveMembers(VARIANT* members, LONG reserved,
                                                       VARIANT* discussId) {
  const HRESULT hr = m_pOwner->Record(
      "ResolveMembers", (members ? DescribeVariant(*members) : std::string("null")) + ", " +
                            std::to_string(reserved));
  // The two pointers fail differently: a null input is E_INVALIDARG, a null output E_POINTER, and
  // the input is checked first.
  if (!members) return E_INVALIDARG;
  if (!discussId) return E_POINTER;
  if (hr != S_OK) return hr;
  PutText(discussId, m_pOwner->resolvedDiscussId);
  return S_OK;
}

// --- IHostFrame ----------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostFrame, CCmdTarget)
INTERFACE_PART(GUID_HostFrame, m_xFrame)
END_INTERFACE_MAP()

FakeHostFrame::FakeHostFrame(CallLog* log) : FakeObject("HostFrame", log) {}

HRESULT FakeHostFrame::XFrame::GetMainWnd(HWND* wnd) {
  const HRESULT hr = m_pOwner->Record("GetMainWnd");
  if (!wnd) return E_POINTER;
  if (hr != S_OK) return hr;
  *wnd = m_pOwner->hMainWnd;
  return S_OK;
}

// --- IHostCommands -------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostCommands, CCmdTarget)
INTERFACE_PART(GUID_HostCommands, m_xCommands)
END_INTERFACE_MAP()

FakeHostCommands::FakeHostCommands(CallLog* log) : FakeObject("HostCommands", log) {}

// Runs nothing: the call is recorded with its arguments, and the recorded result is the whole
// answer. The same holds for the user menu and notify fakes below.
HRESULT FakeHostCommands::XCommands::ExecuteCommand(const GUID* command, VARIANT arg1,
                                                    VARIANT arg2) {
  return m_pOwner->Record("ExecuteCommand", (command ? GuidToString(*command) : "null") + ", " +
                                                DescribeVariant(arg1) + ", " +
                                                DescribeVariant(arg2));
}

// --- IHostImages ---------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostImages, CCmdTarget)
INTERFACE_PART(GUID_HostImages, m_xImages)
END_INTERFACE_MAP()

FakeHostImages::FakeHostImages(CallLog* log) : FakeObject("HostImages", log) {}

HRESULT FakeHostImages::XImages::GetIcon(LONG id, HICON* icon, BOOL small) {
  const HRESULT hr =
      m_pOwner->Record("GetIcon", std::to_string(id) + (small ? ", small" : ", large"));
  if (!icon) return E_POINTER;
  *icon = nullptr;
  if (hr != S_OK) return hr;
  // The size is part of the key, so one id can have a small and a large icon. Comparing with FALSE
  // turns any nonzero BOOL into true; a small of 5 finds the same icon as 1.
  auto it = m_pOwner->icons.find({id, small != FALSE});
  if (it == m_pOwner->icons.end()) return E_FAIL;
  *icon = it->second;
  return S_OK;
}

HRESULT FakeHostImages::XImages::GetImageLists(HIMAGELIST* large, HIMAGELIST* small) {
  const HRESULT hr = m_pOwner->Record("GetImageLists");
  // Both outputs are required, and neither is written when one is missing.
  if (!large || !small) return E_POINTER;
  if (hr != S_OK) return hr;
  *large = m_pOwner->hLargeImages;
  *small = m_pOwner->hSmallImages;
  return S_OK;
}

// --- IHostEvents ---------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostEvents, CCmdTarget)
INTERFACE_PART(GUID_HostEvents, m_xEvents)
INTERFACE_PART(IID_IConnectionPointContainer, m_xContainer)
END_INTERFACE_MAP()

FakeHostEvents::FakeHostEvents(CallLog* log) : FakeObject("HostEvents", log) {}

// Fails the test when a plug-in has left a sink connected, then disconnects the leftovers.
FakeHostEvents::~FakeHostEvents() {
  // The loop below walks this snapshot, so disconnecting does not disturb the iteration. It names
  // the base class's Unadvise explicitly to bypass the override in XPoint, which would record the
  // cleanup as if a plug-in had called it.
  const auto connections = m_point.Snapshot();
  if (connections.empty()) return;
  ADD_FAILURE() << Name() << ": " << connections.size() << " sink(s) still connected";
  // Let them go while this object is whole: a sink's teardown may call back into it.
  for (const auto& connection : connections)
    m_point.CConnectionPoint::Unadvise(connection.dwCookie);
}

HRESULT FakeHostEvents::XContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  // The recorded result is not used here, so one set by the test does not change the answer.
  m_pOwner->Record("EnumConnectionPoints");
  return EnumSingleConnectionPoint(m_pOwner->m_point, ppEnum);
}

HRESULT FakeHostEvents::XContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  const HRESULT hr = m_pOwner->Record("FindConnectionPoint", GuidToString(riid));
  if (hr != S_OK) {
    // The helper that would fill the output is not reached on this path, so the pointer is emptied
    // here.
    if (ppCP) *ppCP = nullptr;
    return hr;
  }
  return FindSingleConnectionPoint(m_pOwner->m_point, riid, ppCP);
}

FakeHostEvents::XPoint::XPoint(FakeHostEvents* owner)
    : CConnectionPoint(&owner->m_xContainer, IID_HostEventInterface), m_pOwner(owner) {}

HRESULT FakeHostEvents::XPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  const HRESULT hr = m_pOwner->Record("Advise");
  if (hr != S_OK) {
    // A refused connection leaves cookie 0 behind, so the caller does not keep an old value that
    // could pass for a live connection.
    if (pdwCookie) *pdwCookie = 0;
    return hr;
  }
  return CConnectionPoint::Advise(pUnkSink, pdwCookie);
}

HRESULT FakeHostEvents::XPoint::Unadvise(DWORD dwCookie) {
  // The result of recording is dropped on purpose of the flow: whatever a test has set, the
  // request goes on to the base class, which does the disconnecting.
  m_pOwner->Record("Unadvise", std::to_string(dwCookie));
  return CConnectionPoint::Unadvise(dwCookie);
}

// Sends one event to the connected sinks. The vector is taken by value, so the reversal touches
// only this copy. Its VARIANTs are not cleared here, so a caller that passes a string keeps
// ownership of it.
UINT FakeHostEvents::FireEvent(DISPID dispid, std::vector<VARIANT> args) {
  // FireObjectEvent6(1, 2, 3) reaches a sink as rgvarg[0] = 3, rgvarg[1] = 2, rgvarg[2] = 1 with
  // cArgs = 3.
  std::reverse(args.begin(), args.end());  // the last argument first, as dispatch calls have them
  DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  return InvokeOnConnections(m_point, dispid, &params);
}

UINT FakeHostEvents::FireObjectEvent1() {
  return FireEvent(1, {});
}
UINT FakeHostEvents::FireObjectEvent2(LONG a, LONG b) {
  return FireEvent(2, {VariantOfLong(a), VariantOfLong(b)});
}
UINT FakeHostEvents::FireObjectEvent3(LONG a) {
  return FireEvent(3, {VariantOfLong(a)});
}
UINT FakeHostEvents::FireObjectEvent4(LONG a, LONG b) {
  return FireEvent(4, {VariantOfLong(a), VariantOfLong(b)});
}
UINT FakeHostEvents::FireStatusChange(LONG kind, VARIANT* id, LONG c) {
  return FireEvent(5, {VariantOfLong(kind), VariantByRef(id), VariantOfLong(c)});
}
UINT FakeHostEvents::FireObjectEvent6(LONG a, LONG b, LONG c) {
  return FireEvent(6, {VariantOfLong(a), VariantOfLong(b), VariantOfLong(c)});
}
UINT FakeHostEvents::FireObjectEvent7(LONG a, VARIANT* v, LONG c) {
  return FireEvent(7, {VariantOfLong(a), VariantByRef(v), VariantOfLong(c)});
}
UINT FakeHostEvents::FireObjectEvent8(LONG a) {
  return FireEvent(8, {VariantOfLong(a)});
}
UINT FakeHostEvents::FireProfileChange(LONG kind, VARIANT* id) {
  return FireEvent(9, {VariantOfLong(kind), VariantByRef(id)});
}

// --- IHostStoreManager ---------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostStoreManager, CCmdTarget)
INTERFACE_PART(GUID_HostStoreManager, m_xManager)
END_INTERFACE_MAP()

FakeHostStoreManager::FakeHostStoreManager(CallLog* log, FakeDataStore* store)
    : FakeObject("HostStoreManager", log), pStore(store) {}

HRESULT FakeHostStoreManager::XManager::GetPluginStore(const GUID* owner, IUnknown** store) {
  const HRESULT hr =
      m_pOwner->Record("GetPluginStore", owner ? GuidToString(*owner) : std::string("null"));
  if (!store) return E_POINTER;
  *store = nullptr;
  if (!owner) return E_INVALIDARG;
  if (hr != S_OK) return hr;
  // The owner is only logged, so every owner gets the same store. The caller receives its own
  // counted reference, unlike modules from GetModule, which are borrowed.
  if (!m_pOwner->pStore) return E_FAIL;
  *store = m_pOwner->pStore->Get();
  (*store)->AddRef();
  return S_OK;
}

// --- IHostUserMenu -------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostUserMenu, CCmdTarget)
INTERFACE_PART(GUID_HostUserMenu, m_xMenu)
END_INTERFACE_MAP()

FakeHostUserMenu::FakeHostUserMenu(CallLog* log) : FakeObject("HostUserMenu", log) {}

HRESULT FakeHostUserMenu::XMenu::AddMenuSet(LONG set) {
  return m_pOwner->Record("AddMenuSet", std::to_string(set));
}

// A real text is logged in quotes and a missing one as a bare null, so an item labelled "null"
// stays distinguishable from one without text.
HRESULT FakeHostUserMenu::XMenu::AppendMenuItem(UINT flags, UINT id, const char* text,
                                                HMENU subMenu) {
  return m_pOwner->Record(
      "AppendMenuItem", std::to_string(flags) + ", " + std::to_string(id) + ", " +
                            (text ? "\"" + std::string(text) + "\"" : std::string("null")) + ", " +
                            DescribeHandle(subMenu));
}

HRESULT FakeHostUserMenu::XMenu::ShowUserMenu(HWND owner, VARIANT users, LONG flags) {
  return m_pOwner->Record("ShowUserMenu", DescribeHandle(owner) + ", " + DescribeVariant(users) +
                                              ", " + std::to_string(flags));
}

// --- IHostNotify ---------------------------------------------------------------------------------

BEGIN_INTERFACE_MAP(FakeHostNotify, CCmdTarget)
INTERFACE_PART(GUID_HostNotify, m_xNotify)
END_INTERFACE_MAP()

FakeHostNotify::FakeHostNotify(CallLog* log) : FakeObject("HostNotify", log) {}

// Passes nothing on to other fakes; a test sees the notification only in the recorded calls.
HRESULT FakeHostNotify::XNotify::NotifyChange(LONG what, VARIANT id) {
  return m_pOwner->Record("NotifyChange", std::to_string(what) + ", " + DescribeVariant(id));
}

}  // namespace pvtest
