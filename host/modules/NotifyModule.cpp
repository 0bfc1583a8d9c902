#include "host/modules/NotifyModule.h"

#include "common/DiscussId.h"
#include "host/modules/EventsModule.h"

BEGIN_INTERFACE_MAP(CNotifyModule, CCmdTarget)
INTERFACE_PART(GUID_HostNotify, m_xNotify)
END_INTERFACE_MAP()

HRESULT CNotifyModule::XNotify::NotifyChange(LONG what, VARIANT id) {
  const CHostSession& session = *m_pOwner->m_pSession;
  GUID discussion;
  if (what != kNotifyDiscussOption || !DiscussGuidOf(id, &discussion) || !session.pDirectory ||
      !session.pDirectory->FindDiscussion(discussion))
    return E_INVALIDARG;
  if (session.pEvents) session.pEvents->FireDiscussionProfile(discussion);
  return S_OK;
}
