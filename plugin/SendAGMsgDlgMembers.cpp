// The discussion window's member list: the entries with their online state, their order and the
// counts under the list, kept current from the host's status and profile events; the member combo
// box; and the host services the list hands its selected members to.
//
// The host is asked once per member when the list is filled. After that an event touches only the
// member it names: the window remembers what each entry shows (its state and name, by item data)
// and what the counts were taken from (the record's member numbers, each member's state as the
// host reports it and whether the host has a record of it), so that a status change moves one
// entry to its place and corrects the counts without asking the host about every member again.
// The counts stay those of a full recount over the host's states for as long as the host reports
// each change of a member's state as an event; a record whose members changed is recounted in
// full.
#include "plugin/SendAGMsgDlg.h"

#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"
#include "platform/text/CodePage.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/resources/Resources.h"
#include "plugin/DiscussTrace_p.h"
#include "plugin/Parlavox.h"
#include "plugin/SEHTranslator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The host command that opens a conversation with the members it is given.
constexpr GUID kOpenMembersCommand = GuidLiteral("{5AD72A1D-69E0-4A5B-96BB-83022861E9CF}");

// The combo box's count line (a format for the member count) and its two headers.
constexpr UINT IDS_MEMBER_COUNT = 1356;
constexpr UINT IDS_ONLINE_MEMBERS = 1357;
constexpr UINT IDS_OTHER_MEMBERS = 1358;
// The list's menu over no member: its two views.
constexpr UINT IDR_MEMBER_VIEWS = 256;
// The host's member menu: the set for one member, and the set added for several after a
// separator.
constexpr LONG kMenuSetMember = 1;
constexpr LONG kMenuSetMembers = 3;
constexpr UINT kMenuSeparator = 2048;

// A discussion's profile event names this window when its identifier's first 39 characters are
// the window's: the braced GUID and the character after it.
constexpr std::size_t kDiscussIdChars = 39;

// The caption under the list: members, online, offline, and the rest. Sized for the widest value
// of each number, so that no count is ever cut.
constexpr char kCaptionFormat[] = "%u人 (%d人在线/%d人离线/%lld人离开)";
constexpr std::size_t kCaptionBytes = sizeof kCaptionFormat + 4 * 20;

// A state the host could not give: none of the three, like any other value.
constexpr int32_t kStateUnknown = -1;

bool IsListedState(int32_t nState) {
  return nState == kStateOnline || nState == kStateOffline || nState == kStateAway;
}

// The entry's picture: three per face, online, offline and away; 0 for any other state.
int MemberImage(BYTE nFace, int32_t nState) {
  switch (nState) {
    case kStateOnline:
      return nFace * 3;
    case kStateOffline:
      return nFace * 3 + 1;
    case kStateAway:
      return nFace * 3 + 2;
    default:
      return 0;
  }
}

std::string_view NameOf(const UserInfo& info) {
  return {info.szName, strnlen(info.szName, sizeof info.szName)};
}

// "name(number)".
std::string EntryText(const UserInfo& info) {
  std::string text(NameOf(info));
  text += '(';
  text += std::to_string(info.nUin);
  text += ')';
  return text;
}

// The item data of a member's entry, and back.
DWORD_PTR EntryData(int32_t nUin) {
  return static_cast<DWORD_PTR>(static_cast<uint32_t>(nUin));
}
int32_t EntryUin(DWORD_PTR dwData) {
  return static_cast<int32_t>(static_cast<uint32_t>(dwData));
}

// A user identifier written as "%d.0.%d" with the number and kind 1.
VARIANT UserIdText(int32_t nNumber) {
  char szId[64];
  std::snprintf(szId, sizeof szId, "%d.0.%d", nNumber, static_cast<int>(IdNumber));
  VARIANT id;
  VariantInit(&id);
  id.vt = VT_BSTR;
  id.bstrVal = SysAllocStringUtf8(szId);
  if (id.bstrVal == nullptr) id.vt = VT_EMPTY;
  return id;
}

// A text value, cleared however the scope ends.
struct CIdValue {
  VARIANT v;
  explicit CIdValue(VARIANT value) : v(value) {}
  ~CIdValue() { VariantClear(&v); }
  CIdValue(const CIdValue&) = delete;
  CIdValue& operator=(const CIdValue&) = delete;
};

// The discussion's record with its member numbers, in a buffer of the record's capacity.
struct CMemberRecord {
  DiscussInfo info{};
  std::vector<int32_t> buffer;

  // Fills the record; on failure it holds an empty title and no members.
  bool Read(IHostUserInfo* pUserInfo, const VARIANT& discussId) {
    buffer.assign(kDiscussMemberCapacity, 0);
    info = DiscussInfo{};
    info.cbSize = kDiscussInfoSize;
    info.nOption = 1;
    info.pMembers = buffer.data();
    const bool bRead =
        pUserInfo != nullptr && SUCCEEDED(pUserInfo->GetDiscussInfo(discussId, &info));
    if (!bRead) info = DiscussInfo{};
    // The buffer is ours whatever the host wrote into the field.
    info.pMembers = bRead ? buffer.data() : nullptr;
    return bRead;
  }
  // The member numbers the buffer holds: never more than its capacity, whatever the count.
  std::span<const int32_t> Members() const { return {buffer.data(), DiscussMembersInBuffer(info)}; }
  std::string_view Title() const {
    return {info.szTitle, strnlen(info.szTitle, sizeof info.szTitle)};
  }
};

// Reads members' states and records from the host.
class CMemberReader {
 public:
  CMemberReader(IHostStatus* pStatus, IHostUserInfo* pUserInfo)
      : m_pStatus(pStatus), m_pUserInfo(pUserInfo), m_nSelfUin(GetSelfUin()) {}

  bool IsSelf(uint32_t nNumber) const { return static_cast<int32_t>(nNumber) == m_nSelfUin; }

  // The state the list shows: the own user's from its status record, anyone else's as the host
  // reports it.
  int32_t ShownState(uint32_t nNumber, const VARIANT& id) const {
    if (!IsSelf(nNumber)) return HostState(id);
    SelfStatus status{};
    status.cbSize = kSelfStatusSize;
    if (!FetchSelfStatus(&status)) status = SelfStatus{};
    return status.bState;
  }
  int32_t HostState(const VARIANT& id) const {
    LONG nState = kStateUnknown;
    if (m_pStatus == nullptr || FAILED(m_pStatus->GetUserStatus(id, &nState))) return kStateUnknown;
    return nState;
  }
  // The user's record; number 0 when the host has none.
  UserInfo Info(const VARIANT& id) const {
    UserInfo info{};
    info.cbSize = kUserInfoSize;
    if (m_pUserInfo == nullptr || FAILED(m_pUserInfo->GetUserInfo(id, &info))) {
      info = UserInfo{};
      info.cbSize = kUserInfoSize;
    }
    return info;
  }

 private:
  IHostStatus* m_pStatus;
  IHostUserInfo* m_pUserInfo;
  int32_t m_nSelfUin;
};

// What the order of two entries is made of.
struct MemberKey {
  int32_t nState = kStateUnknown;
  std::u32string name;  // folded for comparing without regard to case
};
using MemberKeys = std::unordered_map<int32_t, MemberKey>;

// 1 when a sorts after b: offline after everyone else, away after online, the same state by name
// ignoring case (equal names answer 1 both ways), any other pair 0.
int CompareKeys(const MemberKey& a, const MemberKey& b) {
  if (a.nState == kStateOffline && b.nState != kStateOffline) return 1;
  if (a.nState == kStateAway && b.nState == kStateOnline) return 1;
  if (a.nState == b.nState) return a.name.compare(b.name) >= 0 ? 1 : 0;
  return 0;
}

MemberKey HostKey(const CMemberReader& reader, int32_t nUin) {
  const CIdValue id(MakeIdVariant(static_cast<uint32_t>(nUin), IdNumber, 0));
  MemberKey key;
  key.nState = reader.ShownState(static_cast<uint32_t>(nUin), id.v);
  key.name = text::FoldNoCase(NameOf(reader.Info(id.v)));
  return key;
}

// Inserts a member's entry with its picture and item data in one step.
void InsertEntry(CListCtrl& list, int nAt, const std::string& text, int nImage, int32_t nUin) {
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = nAt;
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = nImage;
  item.lParam = static_cast<LPARAM>(EntryData(nUin));
  list.InsertItem(&item);
}

// The entry of the member numbered nUin (the first from the top), -1 when none.
int FindEntry(const CListCtrl& list, int32_t nUin) {
  const int nCount = list.GetItemCount();
  for (int n = 0; n < nCount; ++n) {
    if (EntryUin(list.GetItemData(n)) == nUin) return n;
  }
  return -1;
}

// The member an event names, as its entry would show it now.
struct ChangedMember {
  int32_t nState = kStateUnknown;
  UserInfo info{};
  int nEntry = -1;
  int nImage = 0;
};

// A resource string used as the format of one unsigned number: only a single %d, %i or %u
// (and %% for a percent sign) is allowed in it. False for any other conversion.
bool FormatWithNumber(std::string_view format, uint32_t nValue, std::string* pOut) {
  pOut->clear();
  bool bUsed = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      *pOut += format[i];
      continue;
    }
    if (++i >= format.size()) return false;
    const char c = format[i];
    if (c == '%') {
      *pOut += '%';
    } else if ((c == 'd' || c == 'i' || c == 'u') && !bUsed) {
      *pOut += std::to_string(nValue);
      bUsed = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- what the entries show and what the counts were taken from ---------------------------------

struct CSendAGMsgDlg::CMemberCache {
  // Each entry's state and name, by its item data.
  MemberKeys keys;
  // The entries stand in the order CompareMembers gives over keys.
  bool bSorted = true;

  // One member number of the record the counts were taken from.
  struct Counted {
    int32_t nHostState = kStateUnknown;
    bool bListed = false;  // the host has a record of it (its number is not 0)
    uint32_t nTimes = 0;   // how often the record names it
  };
  std::vector<int32_t> members;
  std::unordered_map<int32_t, Counted> counted;
  int nOnline = 0;
  int nOffline = 0;

  void StartCount(std::span<const int32_t> record) {
    members.assign(record.begin(), record.end());
    counted.clear();
    counted.reserve(record.size());
    nOnline = 0;
    nOffline = 0;
  }
  bool CountedFrom(std::span<const int32_t> record) const {
    return record.size() == members.size() &&
           std::equal(record.begin(), record.end(), members.begin());
  }
  // One more time the record names nNumber.
  void Count(int32_t nNumber, int32_t nHostState, bool bListed) {
    Counted& c = counted[nNumber];
    Add(c, -1);
    c.nHostState = nHostState;
    c.bListed = bListed;
    ++c.nTimes;
    Add(c, 1);
  }
  // Reads again what a recount would read of a member the counts were taken from: its state
  // and record under the identifier a recount writes.
  void Note(const CMemberReader& reader, int32_t nNumber) {
    auto it = counted.find(nNumber);
    if (it == counted.end()) return;
    const CIdValue id(UserIdText(nNumber));
    Add(it->second, -1);
    it->second.nHostState = reader.HostState(id.v);
    it->second.bListed = reader.Info(id.v).nUin != 0;
    Add(it->second, 1);
  }

  // The entry of the member numbered nUin, the first from the top; -1 when none. In a list in
  // order the member's entries stand among those of an equal key, where its key puts them.
  int Find(const CListCtrl& list, int32_t nUin) const {
    const auto key = keys.find(nUin);
    if (!bSorted || key == keys.end() || !IsListedState(key->second.nState))
      return FindEntry(list, nUin);
    auto keyAt = [&](int n) -> const MemberKey* {
      const auto it = keys.find(EntryUin(list.GetItemData(n)));
      return it != keys.end() ? &it->second : nullptr;
    };
    // The first entry that sorts after the key or with it.
    const int nCount = list.GetItemCount();
    int nLow = 0;
    int nHigh = nCount;
    while (nLow < nHigh) {
      const int nMid = nLow + (nHigh - nLow) / 2;
      const MemberKey* pKey = keyAt(nMid);
      if (pKey == nullptr) return FindEntry(list, nUin);
      if (CompareKeys(*pKey, key->second) > 0)
        nHigh = nMid;
      else
        nLow = nMid + 1;
    }
    for (int n = nLow; n < nCount; ++n) {
      const MemberKey* pKey = keyAt(n);
      if (pKey == nullptr || CompareKeys(key->second, *pKey) == 0) break;  // past the equal ones
      if (EntryUin(list.GetItemData(n)) == nUin) return n;
    }
    return FindEntry(list, nUin);
  }

  // Reads the member an event names and notes what a recount would read of it. False when the
  // host has no record of it or the list no entry.
  bool ReadChanged(const CMemberReader& reader, const VARIANT& id, const CListCtrl& list,
                   ChangedMember* pMember) {
    const uint32_t nNumber = VariantLeadingNumber(&id);
    pMember->nState = reader.ShownState(nNumber, id);
    pMember->info = reader.Info(id);
    Note(reader, static_cast<int32_t>(nNumber));
    if (pMember->info.nUin == 0) return false;
    pMember->nEntry = Find(list, static_cast<int32_t>(nNumber));
    pMember->nImage = MemberImage(pMember->info.bFace, pMember->nState);
    return pMember->nEntry >= 0;
  }

 private:
  void Add(const Counted& c, int nSign) {
    if (!c.bListed) return;
    const int n = nSign * static_cast<int>(c.nTimes);
    if (c.nHostState == kStateOnline) nOnline += n;
    if (c.nHostState == kStateOffline) nOffline += n;
  }
};

void CSendAGMsgDlg::CMemberCacheDeleter::operator()(CMemberCache* p) const {
  delete p;
}

CSendAGMsgDlg::CMemberCache& CSendAGMsgDlg::Members() {
  if (!m_pMembers) m_pMembers.reset(new CMemberCache);
  return *m_pMembers;
}

// ---- filling and the order ---------------------------------------------------------------------

void CSendAGMsgDlg::FillUsersToList() {
  DISCUSS_TRACE("CSendAGMsgDlg::FillUsersToList");
  if (m_lstMembers.GetSafeHwnd() == nullptr) return;
  m_lstMembers.DeleteAllItems();
  CMemberCache& cache = Members();
  cache.keys.clear();
  cache.bSorted = true;

  CMemberRecord record;
  if (!record.Read(m_pUserInfo, m_varDiscussId)) return;
  m_bMembersFilled = TRUE;
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (pStatus == nullptr) return;
  m_nOnline = 0;
  m_nOffline = 0;

  const CMemberReader reader(pStatus, m_pUserInfo);
  cache.StartCount(record.Members());
  cache.keys.reserve(record.Members().size());
  for (const int32_t nNumber : record.Members()) {
    const CIdValue id(MakeIdVariant(static_cast<uint32_t>(nNumber), IdNumber, 0));
    const int32_t nState = reader.ShownState(static_cast<uint32_t>(nNumber), id.v);
    const UserInfo info = reader.Info(id.v);
    // The counts of later changes are over the host's states, the own user's included.
    cache.Count(nNumber,
                reader.IsSelf(static_cast<uint32_t>(nNumber)) ? reader.HostState(id.v) : nState,
                info.nUin != 0);
    if (info.nUin == 0) continue;
    if (nState == kStateOnline) ++m_nOnline;
    if (nState == kStateOffline) ++m_nOffline;
    InsertEntry(m_lstMembers, 0, EntryText(info), MemberImage(info.bFace, nState), info.nUin);
    cache.keys[info.nUin] = MemberKey{nState, text::FoldNoCase(NameOf(info))};
  }
  m_lstMembers.SortItems(CompareMembers, reinterpret_cast<DWORD_PTR>(&cache.keys));
  ShowMemberCaption(record.info.nMemberCount);
}

int CSendAGMsgDlg::CompareMembers(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const int32_t nUin1 = EntryUin(static_cast<DWORD_PTR>(lParam1));
  const int32_t nUin2 = EntryUin(static_cast<DWORD_PTR>(lParam2));
  if (const auto* pKeys = reinterpret_cast<const MemberKeys*>(lParamSort)) {
    const auto it1 = pKeys->find(nUin1);
    const auto it2 = pKeys->find(nUin2);
    if (it1 != pKeys->end() && it2 != pKeys->end()) return CompareKeys(it1->second, it2->second);
  }
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (pStatus == nullptr) return 0;
  const CMemberReader reader(pStatus, static_cast<IHostUserInfo*>(GetModule(&GUID_HostUserInfo)));
  return CompareKeys(HostKey(reader, nUin1), HostKey(reader, nUin2));
}

void CSendAGMsgDlg::ShowMemberCaption(uint32_t nMembers) {
  CWnd* pCaption = GetDlgItem(IDC_MEMBER_COUNT);
  if (pCaption == nullptr) return;
  char szCaption[kCaptionBytes];
  const long long nRest = static_cast<long long>(nMembers) - m_nOnline - m_nOffline;
  std::snprintf(szCaption, sizeof szCaption, kCaptionFormat, nMembers, m_nOnline, m_nOffline,
                nRest);
  pCaption->SetWindowText(szCaption);
}

// ---- changes of one member ---------------------------------------------------------------------

void CSendAGMsgDlg::ChangeListUser(const VARIANT* pId) {
  DISCUSS_TRACE("CSendAGMsgDlg::ChangeListUser");
  if (pId == nullptr || m_lstMembers.GetSafeHwnd() == nullptr) return;
  CMemberRecord record;
  record.Read(m_pUserInfo, m_varDiscussId);
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (pStatus == nullptr) return;

  const CMemberReader reader(pStatus, m_pUserInfo);
  CMemberCache& cache = Members();
  ChangedMember member;
  if (!cache.ReadChanged(reader, *pId, m_lstMembers, &member)) return;
  const UserInfo& info = member.info;
  if (IsListedState(member.nState) && m_lstMembers.GetItemImage(member.nEntry) == member.nImage)
    return;

  m_lstMembers.DeleteItem(member.nEntry);
  cache.keys[info.nUin] = MemberKey{member.nState, text::FoldNoCase(NameOf(info))};
  // In a list in order, the entry goes straight to its place: the first entry it does not sort
  // after. Otherwise it goes to the top and the whole list is sorted.
  const bool bPlace = cache.bSorted && IsListedState(member.nState);
  int nAt = 0;
  if (bPlace) {
    const LPARAM lKeys = reinterpret_cast<LPARAM>(&cache.keys);
    int nHigh = m_lstMembers.GetItemCount();
    while (nAt < nHigh) {
      const int nMid = nAt + (nHigh - nAt) / 2;
      if (CompareMembers(static_cast<LPARAM>(EntryData(info.nUin)),
                         static_cast<LPARAM>(m_lstMembers.GetItemData(nMid)), lKeys) > 0)
        nAt = nMid + 1;
      else
        nHigh = nMid;
    }
  }
  InsertEntry(m_lstMembers, nAt, EntryText(info), member.nImage, info.nUin);
  m_lstMembers.Invalidate();
  if (!bPlace) {
    m_lstMembers.SortItems(CompareMembers, reinterpret_cast<DWORD_PTR>(&cache.keys));
    cache.bSorted = true;
  }

  if (!cache.CountedFrom(record.Members())) {
    // The record's members changed since the counts were taken: every member is read again.
    cache.StartCount(record.Members());
    for (const int32_t nMember : record.Members()) {
      const CIdValue id(UserIdText(nMember));
      cache.Count(nMember, reader.HostState(id.v), reader.Info(id.v).nUin != 0);
    }
  }
  m_nOnline = cache.nOnline;
  m_nOffline = cache.nOffline;
  ShowMemberCaption(record.info.nMemberCount);
}

void CSendAGMsgDlg::ChangeListUserProfile(const VARIANT* pId) {
  DISCUSS_TRACE("CSendAGMsgDlg::ChangeListUserProfile");
  if (pId == nullptr || m_lstMembers.GetSafeHwnd() == nullptr) return;
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (pStatus == nullptr) return;
  const CMemberReader reader(pStatus, m_pUserInfo);
  CMemberCache& cache = Members();
  ChangedMember member;
  if (!cache.ReadChanged(reader, *pId, m_lstMembers, &member)) return;
  const UserInfo& info = member.info;
  const std::string text = EntryText(info);
  if (m_lstMembers.GetItemText(member.nEntry, 0) == text &&
      m_lstMembers.GetItemImage(member.nEntry) == member.nImage)
    return;
  // The entry changes in place at the top; the order and the counts wait for the next status
  // change or fill.
  m_lstMembers.DeleteItem(member.nEntry);
  InsertEntry(m_lstMembers, 0, text, member.nImage, info.nUin);
  m_lstMembers.Invalidate();
  cache.keys[info.nUin] = MemberKey{member.nState, text::FoldNoCase(NameOf(info))};
  cache.bSorted = false;
}

// ---- the host's events -------------------------------------------------------------------------

void CSendAGMsgDlg::OnObjectStatusChange(int32_t nType, VARIANT* pId, int32_t) {
  DISCUSS_TRACE("CSendAGMsgDlg::OnObjectStatusChange");
  if (nType != 1) return;
  if (IsLocalGroupUser(pId))
    ChangeListUser(pId);
  else
    NoteCountedMember(pId);
}

void CSendAGMsgDlg::NoteCountedMember(const VARIANT* pId) {
  // A counted member the host no longer knows (so no longer a member for the events) still
  // counts differently at the next recount.
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (pId == nullptr || pStatus == nullptr || !m_pMembers) return;
  m_pMembers->Note(CMemberReader(pStatus, m_pUserInfo),
                   static_cast<int32_t>(VariantLeadingNumber(pId)));
}

void CSendAGMsgDlg::OnObjectProfileChange(int32_t nType, VARIANT* pId) {
  DISCUSS_TRACE("CSendAGMsgDlg::OnObjectProfileChange");
  if (pId == nullptr) return;
  if (nType == 1) {
    if (IsLocalGroupUser(pId))
      ChangeListUserProfile(pId);
    else
      NoteCountedMember(pId);
  } else if (nType == 4) {
    if (pId->vt != VT_BSTR || pId->bstrVal == nullptr || m_varDiscussId.vt != VT_BSTR ||
        m_varDiscussId.bstrVal == nullptr)
      return;
    const std::u16string_view changed = BstrView(pId->bstrVal);
    const std::u16string_view own = BstrView(m_varDiscussId.bstrVal);
    if (changed.substr(0, kDiscussIdChars) == own.substr(0, kDiscussIdChars)) FillUsersToList();
  }
}

bool CSendAGMsgDlg::IsLocalGroupUser(const VARIANT* pId) {
  bool bMember = false;
  // Any failure on the way answers "not a member".
  SEHTranslator::Guard([&] {
    CMemberRecord record;
    record.Read(m_pUserInfo, m_varDiscussId);
    const int32_t nUin = GetUserUin(pId);
    const std::span<const int32_t> members = record.Members();
    bMember = std::find(members.begin(), members.end(), nUin) != members.end();
  });
  return bMember;
}

int32_t CSendAGMsgDlg::GetUserUin(const VARIANT* pId) {
  if (pId == nullptr) return 0;
  CIdentifierList ids(kIdDefaultGranularity);
  ids.AddFromVariant(pId, IdNumber, 0, 0, kIdAllElements);
  if (ids.GetCount() != 1) return 0;
  const BYTE nKind = ids.GetItemKind(0);
  if (nKind != IdNumber && nKind != IdNumberLarge) return 0;
  auto* pUserInfo = static_cast<IHostUserInfo*>(GetModule(&GUID_HostUserInfo));
  if (pUserInfo == nullptr) return 0;
  UserInfo info{};
  info.cbSize = kUserInfoSize;
  if (FAILED(pUserInfo->GetUserInfo(*pId, &info))) return 0;
  return info.nUin;
}

// ---- the periodic refresh ----------------------------------------------------------------------

void CSendAGMsgDlg::JudgeSelfState() {
  SelfStatus status{};
  status.cbSize = kSelfStatusSize;
  if (!FetchSelfStatus(&status)) status = SelfStatus{};
  const int32_t nState = status.bState;
  if (nState != m_nSelfState) FillUsersToList();
  m_nSelfState = nState;
}

void CSendAGMsgDlg::RefreshDiscuss() {
  DISCUSS_TRACE("CSendAGMsgDlg::RefreshDiscuss");
  CMemberRecord record;
  record.Read(m_pUserInfo, m_varDiscussId);
  SetWindowText(std::string(record.Title()).c_str());
  if (!m_bMembersFilled) FillUsersToList();
  JudgeSelfState();
  if (m_bMembersFilled && record.info.nMemberCount == 0) PostMessage(WM_CLOSE);
}

void CSendAGMsgDlg::SetMemberImages() {
  auto* pImages = static_cast<IHostImages*>(GetModule(&GUID_HostImages));
  if (pImages == nullptr || m_lstMembers.GetSafeHwnd() == nullptr) return;
  HIMAGELIST hLarge = nullptr;
  HIMAGELIST hSmall = nullptr;
  if (FAILED(pImages->GetImageLists(&hLarge, &hSmall))) return;
  // The lists stay the host's.
  m_lstMembers.SetImageList(CImageList::FromHandle(hSmall), LVSIL_SMALL);
  m_lstMembers.SetImageList(CImageList::FromHandle(hLarge), LVSIL_NORMAL);
}

// ---- the combo box and the host's member services ----------------------------------------------

void CSendAGMsgDlg::FillMemberCombo() {
  DISCUSS_TRACE("CSendAGMsgDlg::FillMemberCombo");
  if (m_cboMembers.GetSafeHwnd() == nullptr) return;
  CMemberRecord record;
  record.Read(m_pUserInfo, m_varDiscussId);
  m_cboMembers.ResetContent();
  std::string format;
  std::string line;
  if (LoadStringResource(IDS_MEMBER_COUNT, &format) &&
      FormatWithNumber(format, record.info.nMemberCount, &line) &&
      m_cboMembers.AddString(line.c_str()) >= 0)
    m_cboMembers.SetCurSel(0);
  auto* pStatus = static_cast<IHostStatus*>(GetModule(&GUID_HostStatus));
  if (pStatus == nullptr) return;

  const CMemberReader reader(pStatus, m_pUserInfo);
  std::vector<int32_t> states;
  states.reserve(record.Members().size());
  for (const int32_t nNumber : record.Members()) {
    const CIdValue id(UserIdText(nNumber));
    states.push_back(reader.HostState(id.v));
  }
  auto addGroup = [&](UINT nHeader, bool bOnline) {
    std::string header;
    LoadStringResource(nHeader, &header);
    m_cboMembers.AddString(header.c_str());
    const std::span<const int32_t> members = record.Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
      if ((states[i] == kStateOnline) != bOnline) continue;
      const CIdValue id(UserIdText(members[i]));
      const UserInfo info = reader.Info(id.v);
      m_cboMembers.AddString(("   " + EntryText(info)).c_str());
    }
  };
  addGroup(IDS_ONLINE_MEMBERS, true);
  addGroup(IDS_OTHER_MEMBERS, false);
}

void CSendAGMsgDlg::SelectedMemberIds(VARIANT* pOut) const {
  CIdentifierList ids(kIdDefaultGranularity);
  for (POSITION pos = m_lstMembers.GetFirstSelectedItemPosition(); pos != nullptr;) {
    const int nItem = m_lstMembers.GetNextSelectedItem(pos);
    const CIdValue id(UserIdText(EntryUin(m_lstMembers.GetItemData(nItem))));
    ids.AddFromVariant(&id.v, IdNumber, 0, 0, kIdAllElements);
  }
  ids.ToVariant(pOut, false, -1);
}

void CSendAGMsgDlg::OnMembersDblClk(NMHDR*, LRESULT* pResult) {
  DISCUSS_TRACE("CSendAGMsgDlg::OnMembersDblClk");
  *pResult = 0;
  if (m_lstMembers.GetSelectedCount() == 0) return;
  VARIANT ids;
  VariantInit(&ids);
  SelectedMemberIds(&ids);
  if (auto* pCommands = static_cast<IHostCommands*>(GetModule(&GUID_HostCommands))) {
    VARIANT empty;
    VariantInit(&empty);
    pCommands->ExecuteCommand(&kOpenMembersCommand, ids, empty);
  }
  VariantClear(&ids);
}

void CSendAGMsgDlg::OnMembersRClick(NMHDR*, LRESULT* pResult) {
  DISCUSS_TRACE("CSendAGMsgDlg::OnMembersRClick");
  *pResult = 0;
  const UINT nSelected = m_lstMembers.GetSelectedCount();
  if (nSelected == 0) {
    // Over no member: the list's views.
    CMenu menu;
    if (!menu.LoadMenu(IDR_MEMBER_VIEWS)) return;
    CMenu* pViews = menu.GetSubMenu(0);
    POINT pt{};
    if (pViews == nullptr || !GetCursorPos(&pt)) return;
    pViews->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    return;
  }
  auto* pMenu = static_cast<IHostUserMenu*>(GetModule(&GUID_HostUserMenu));
  if (pMenu == nullptr) return;
  pMenu->AddMenuSet(kMenuSetMember);
  if (nSelected >= 2) {
    pMenu->AppendMenuItem(kMenuSeparator, 0, "", nullptr);
    pMenu->AddMenuSet(kMenuSetMembers);
  }
  VARIANT ids;
  VariantInit(&ids);
  SelectedMemberIds(&ids);
  pMenu->ShowUserMenu(m_hWnd, ids, 0);
  VariantClear(&ids);
}
