#include "host/modules/EventsModule.h"

#include "host/directory/HostDirectory.h"
#include "host/modules/HostIds.h"
#include "platform/com/VariantHolder.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

constexpr LONG kKindUser = 1;
constexpr LONG kKindDiscussion = 4;

}  // namespace

BEGIN_INTERFACE_MAP(CEventsModule, CCmdTarget)
INTERFACE_PART(GUID_HostEvents, m_xEvents)
INTERFACE_PART(IID_IConnectionPointContainer, m_xContainer)
END_INTERFACE_MAP()

CEventsModule::CEventsModule() = default;

CEventsModule::~CEventsModule() {
  if (m_pWatched) m_pWatched->RemoveObserver(m_nObserver);
  // A sink's teardown may call back into this object: it goes while the object is whole.
  m_point.DisconnectAll();
}

HRESULT CEventsModule::XContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  return EnumSingleConnectionPoint(m_pOwner->m_point, ppEnum);
}

HRESULT CEventsModule::XContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  return FindSingleConnectionPoint(m_pOwner->m_point, riid, ppCP);
}

void CEventsModule::Watch(CHostDirectory* pDirectory, int32_t nSelfUin) {
  m_nSelfUin = nSelfUin;
  m_pWatched = pDirectory;
  m_nObserver = pDirectory->AddObserver(
      [this, pDirectory](const CDirectoryChange& change) { OnDirectoryChange(change, pDirectory); });
}

void CEventsModule::OnDirectoryChange(const CDirectoryChange& change, CHostDirectory* pDirectory) {
  switch (change.kind) {
    case CDirectoryChange::kUserAdded:
      FireUserAdded(change.nUin);
      break;
    case CDirectoryChange::kUserProfile:
      FireUserProfile(change.nUin);
      break;
    case CDirectoryChange::kUserState:
      if (std::optional<CDirectoryUser> user = pDirectory->FindUser(change.nUin)) {
        FireUserState(change.nUin, user->nState);
        if (change.nUin == m_nSelfUin) FireSelfState(user->nState);
      }
      break;
    case CDirectoryChange::kDiscussionAdded:
      if (std::optional<CDirectoryDiscussion> d = pDirectory->FindDiscussion(change.discussion))
        FireDiscussionAdded(change.discussion, LONG(d->members.size()));
      break;
    case CDirectoryChange::kDiscussionProfile:
    case CDirectoryChange::kDiscussionMembers:
      FireDiscussionProfile(change.discussion);
      break;
  }
}

UINT CEventsModule::Fire(DISPID dispid, VARIANT* pArgs, UINT nArgs) {
  std::reverse(pArgs, pArgs + nArgs);  // dispatch calls carry the last argument first
  DISPPARAMS params{pArgs, nullptr, nArgs, 0};
  return InvokeOnConnections(m_point, dispid, &params);
}

UINT CEventsModule::FireDirectoryLoaded() {
  return Fire(1, nullptr, 0);
}

UINT CEventsModule::FireUserAdded(int32_t nUin) {
  VARIANT args[] = {VariantOfLong(kKindUser), VariantOfLong(nUin)};
  return Fire(2, args, 2);
}

UINT CEventsModule::FireSelfState(int32_t nState) {
  VARIANT args[] = {VariantOfLong(nState)};
  return Fire(3, args, 1);
}

UINT CEventsModule::FireSendDone(LONG nLeft, LONG nCode) {
  VARIANT args[] = {VariantOfLong(nLeft), VariantOfLong(nCode)};
  return Fire(4, args, 2);
}

UINT CEventsModule::FireUserState(int32_t nUin, int32_t nState) {
  CVariantHolder id;
  PutUserId(&id.v, nUin);
  VARIANT args[] = {VariantOfLong(kKindUser), VariantByRef(&id.v), VariantOfLong(nState)};
  return Fire(5, args, 3);
}

UINT CEventsModule::FireNetwork(bool bUp, LONG nMembers) {
  VARIANT args[] = {VariantOfLong(bUp ? 1 : 0), VariantOfLong(nMembers), VariantOfLong(0)};
  return Fire(6, args, 3);
}

UINT CEventsModule::FireDiscussionAdded(const GUID& discussion, LONG nMembers) {
  CVariantHolder id;
  PutDiscussId(&id.v, discussion);
  VARIANT args[] = {VariantOfLong(kKindDiscussion), VariantByRef(&id.v), VariantOfLong(nMembers)};
  return Fire(7, args, 3);
}

UINT CEventsModule::FireItemArrived(LONG nQueued) {
  VARIANT args[] = {VariantOfLong(nQueued)};
  return Fire(8, args, 1);
}

UINT CEventsModule::FireUserProfile(int32_t nUin) {
  CVariantHolder id;
  PutUserId(&id.v, nUin);
  VARIANT args[] = {VariantOfLong(kKindUser), VariantByRef(&id.v)};
  return Fire(9, args, 2);
}

UINT CEventsModule::FireDiscussionProfile(const GUID& discussion) {
  CVariantHolder id;
  PutDiscussId(&id.v, discussion);
  VARIANT args[] = {VariantOfLong(kKindDiscussion), VariantByRef(&id.v)};
  return Fire(9, args, 2);
}
