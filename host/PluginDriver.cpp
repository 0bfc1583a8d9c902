#include "host/PluginDriver.h"

#include "host/HostLog.h"
#include "host/modules/HostIds.h"
#include "platform/com/VariantHolder.h"

#include <cstdio>
#include <exception>

namespace {

// what: the call's argument as the log names it.
template <class Call>
void Guarded(const char* szCall, const std::string& what, Call&& call) {
  HRESULT hr = E_FAIL;
  try {
    hr = call();
  } catch (const std::exception& e) {
    HostLog(std::string(szCall) + "(" + what + ") threw: " + e.what());
    return;
  } catch (...) {
    HostLog(std::string(szCall) + "(" + what + ") threw");
    return;
  }
  if (FAILED(hr)) {
    char szHr[16];
    std::snprintf(szHr, sizeof szHr, "0x%08X", static_cast<unsigned>(hr));
    HostLog(std::string(szCall) + "(" + what + ") failed: " + szHr);
  }
}

}  // namespace

void CPluginDriver::ViewDiscussion(const GUID& discussion) {
  Guarded("OnViewData", GuidToString(discussion), [&] {
    CVariantHolder id;
    PutDiscussId(&id.v, discussion);
    return m_pPlugin->OnViewData(&id.v);
  });
}

void CPluginDriver::DataCame(const GUID& discussion) {
  Guarded("OnDataCome", GuidToString(discussion), [&] {
    CVariantHolder id;
    PutDiscussId(&id.v, discussion);
    return m_pPlugin->OnDataCome(&id.v);
  });
}

void CPluginDriver::NewDiscussion() {
  Guarded("OnSendData", "empty target", [&] {
    CVariantHolder target;  // empty: the plug-in asks for the new discussion's members
    return m_pPlugin->OnSendData(&target.v, 0);
  });
}
