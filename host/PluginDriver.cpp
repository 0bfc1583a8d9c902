#include "host/PluginDriver.h"

#include "host/HostLog.h"
#include "host/modules/HostIds.h"
#include "platform/com/VariantHolder.h"

#include <cstdio>
#include <exception>

namespace {

template <class Call>
void Guarded(const char* szCall, const GUID& discussion, Call&& call) {
  HRESULT hr = E_FAIL;
  try {
    hr = call();
  } catch (const std::exception& e) {
    HostLog(std::string(szCall) + "(" + GuidToString(discussion) + ") threw: " + e.what());
    return;
  } catch (...) {
    HostLog(std::string(szCall) + "(" + GuidToString(discussion) + ") threw");
    return;
  }
  if (FAILED(hr)) {
    char szHr[16];
    std::snprintf(szHr, sizeof szHr, "0x%08X", static_cast<unsigned>(hr));
    HostLog(std::string(szCall) + "(" + GuidToString(discussion) + ") failed: " + szHr);
  }
}

}  // namespace

void CPluginDriver::ViewDiscussion(const GUID& discussion) {
  Guarded("OnViewData", discussion, [&] {
    CVariantHolder id;
    PutDiscussId(&id.v, discussion);
    return m_pPlugin->OnViewData(&id.v);
  });
}

void CPluginDriver::DataCame(const GUID& discussion) {
  Guarded("OnDataCome", discussion, [&] {
    CVariantHolder id;
    PutDiscussId(&id.v, discussion);
    return m_pPlugin->OnDataCome(&id.v);
  });
}
