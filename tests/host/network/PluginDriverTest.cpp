// The host's calls into its plug-in: a failure or a throw is logged with the call's name, and the
// host goes on.
#include "host/HostLog.h"
#include "host/PluginDriver.h"
#include "host/modules/HostIds.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr GUID kTalk = GuidLiteral("{11111111-2222-3333-4444-555555555555}");

// Answers OnViewData with hrView and throws from OnDataCome when bThrow; counts the calls.
class CFailingPlugin : public IKestrumPlugin {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Attach(IKestrumHost*) override { return S_OK; }
  HRESULT Initialize() override { return S_OK; }
  HRESULT OnPluginInitialize() override { return S_OK; }
  HRESULT OnSetUser(LONG) override { return S_OK; }
  HRESULT OnDataCome(VARIANT* id) override {
    ++nCalls;
    seen = id && id->vt == VT_BSTR;
    if (bThrow) throw std::runtime_error("boom");
    return S_OK;
  }
  HRESULT OnViewData(VARIANT*) override {
    ++nCalls;
    return hrView;
  }
  HRESULT OnSendData(VARIANT* target, LONG) override {
    ++nCalls;
    seenEmpty = target && target->vt == VT_EMPTY;
    return E_FAIL;
  }
  HRESULT OnSendDataNow(VARIANT*, VARIANT*) override { return S_OK; }
  HRESULT OnCommand(LONG) override { return S_OK; }
  HRESULT GetClassID(CLSID*) override { return S_OK; }
  HRESULT GetModuleName(BSTR*) override { return S_OK; }
  HRESULT Detach() override { return S_OK; }

  HRESULT hrView = S_OK;
  bool bThrow = false;
  bool seen = false;
  bool seenEmpty = false;
  int nCalls = 0;
};

TEST(PluginDriverTest, AFailingOrThrowingCallIsLoggedWithItsNameAndTheHostGoesOn) {
  std::vector<std::string> log;
  SetHostLogHook([&](const std::string& line) { log.push_back(line); });
  CFailingPlugin plugin;
  CPluginDriver driver(&plugin);
  driver.ViewDiscussion(kTalk);
  plugin.hrView = E_NOTIMPL;
  driver.ViewDiscussion(kTalk);
  plugin.bThrow = true;
  driver.DataCame(kTalk);
  driver.NewDiscussion();
  SetHostLogHook({});
  EXPECT_EQ(plugin.nCalls, 4);
  EXPECT_TRUE(plugin.seen) << "the discussion's identifier as a text";
  EXPECT_TRUE(plugin.seenEmpty) << "a new discussion is asked for with an empty target";
  EXPECT_EQ(log, (std::vector<std::string>{
                     "tewhost: OnViewData(" + GuidToString(kTalk) + ") failed: 0x80004001",
                     "tewhost: OnDataCome(" + GuidToString(kTalk) + ") threw: boom",
                     "tewhost: OnSendData(empty target) failed: 0x80004005"}));
}

}  // namespace
