// The host's requests to the plug-in: open a discussion for writing (a new one, one named by its
// identifier, or one the host finds for a list of members), send a ready-made item at once, and
// run one of the plug-in's commands.
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "tests/plugin/DiscussMessagesFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussMessagesTest;
using pvtest::kWindowDiscuss;
using pvtest::kWindowDiscussGuid;

class SendRequestTest : public DiscussMessagesTest {
 protected:
  bool HasWindow(const char* szId = kWindowDiscuss) {
    Discuss_DocView* pView = Record(szId);
    return pView != nullptr && pView->pDlg != nullptr;
  }
  bool LogHas(const std::string& entry) const {
    const auto& log = m_host.Log();
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
};

TEST_F(SendRequestTest, AnEmptyTargetStartsANewDiscussionAndHandsItsIdentifierBack) {
  m_host.Frame().hMainWnd = reinterpret_cast<HWND>(0x90);
  m_host.DiscussEditor().newDiscussId = kWindowDiscuss;
  CTestVariant target;
  EXPECT_EQ(m_pPlugin->OnSendData(&target.Get(), 7), S_OK);
  EXPECT_EQ(pvtest::VariantKey(target.Get()), kWindowDiscuss);
  EXPECT_TRUE(LogHas("HostDiscussEditor.CreateNewDiscuss(0x90)"));
  EXPECT_EQ(m_host.DiscussEditor().CountOf("ResolveMembers"), 0u);
  ASSERT_TRUE(HasWindow());
  EXPECT_TRUE(Record()->pDlg->IsWindowVisible());
}

TEST_F(SendRequestTest, EveryFailureHasItsResultAndOpensNothing) {
  struct Case {
    const char* szName;
    const char* szTarget;  // null: empty
    const char* szFailing;
    bool bNoEditor;
    HRESULT hr;
  } cases[] = {
      {"no editor for a new one", nullptr, nullptr, true, E_NOINTERFACE},
      {"no new discussion", nullptr, "CreateNewDiscuss", false, E_FAIL},
      {"no editor for members", "89.0.1", nullptr, true, E_NOINTERFACE},
      {"members not resolved", "89.0.1", "ResolveMembers", false, E_INVALIDARG},
      {"resolved to no discussion", "89.0.1", nullptr, false, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    m_host.DiscussEditor().newDiscussId = kWindowDiscuss;
    m_host.DiscussEditor().resolvedDiscussId = c.szFailing ? kWindowDiscuss : "not one";
    if (c.bNoEditor) m_host.RemoveModule(GUID_HostDiscussEditor);
    if (c.szFailing) m_host.DiscussEditor().SetResult(c.szFailing, E_FAIL);
    CTestVariant target;
    if (c.szTarget) {
      target.Get().vt = VT_BSTR;
      target.Get().bstrVal = SysAllocStringUtf8(c.szTarget);
    }
    EXPECT_EQ(m_pPlugin->OnSendData(&target.Get(), 0), c.hr);
    if (!c.szTarget) {
      EXPECT_EQ(target.Get().vt, VT_EMPTY);
    }
    EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
    m_host.RestoreModule(GUID_HostDiscussEditor);
    if (c.szFailing) m_host.DiscussEditor().SetResult(c.szFailing, S_OK);
  }
}

TEST_F(SendRequestTest, AUserIsResolvedByTheHostIntoItsDiscussion) {
  m_host.DiscussEditor().resolvedDiscussId = kWindowDiscuss;
  CTestVariant target("89.0.1");
  EXPECT_EQ(m_pPlugin->OnSendData(&target.Get(), 0), S_OK);
  EXPECT_TRUE(LogHas("HostDiscussEditor.ResolveMembers(\"89.0.1\", 0)"));
  EXPECT_TRUE(HasWindow());
  // The caller's value stays its own.
  EXPECT_EQ(pvtest::VariantKey(target.Get()), "89.0.1");
}

TEST_F(SendRequestTest, ADiscussionIdentifierIsItsOwnTargetAndItsQueueIsTakenIn) {
  ITEWPluginData* pItem = MakeIncoming("waiting");
  ASSERT_TRUE(m_host.QueueItem(kWindowDiscussGuid, reinterpret_cast<IUnknown*>(pItem)));
  CTestVariant target(kWindowDiscuss);
  EXPECT_EQ(m_pPlugin->OnSendData(&target.Get(), 0), S_OK);
  EXPECT_EQ(m_host.DiscussEditor().CallCount(), 0u);
  ASSERT_TRUE(HasWindow());
  EXPECT_EQ(CountOf(DisplayText(Record()->pDlg.get()), "waiting"), 1u);
  EXPECT_EQ(m_host.Store().StoredCount(), 1u);
  pItem->Release();
}

TEST_F(SendRequestTest, AOneElementArrayOfADiscussionIsNoDiscussionIdentifier) {
  CTestVariant target;
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 1);
  ASSERT_NE(psa, nullptr);
  LONG nIndex = 0;
  BSTR bstr = SysAllocStringUtf8(kWindowDiscuss);
  ASSERT_EQ(SafeArrayPutElement(psa, &nIndex, bstr), S_OK);
  SysFreeString(bstr);
  target.Get().vt = VT_ARRAY | VT_BSTR;
  target.Get().parray = psa;
  EXPECT_EQ(m_pPlugin->OnSendData(&target.Get(), 0), E_INVALIDARG);
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
}

TEST_F(SendRequestTest, OnViewDataOfNoDiscussionMakesNothing) {
  CTestVariant id("89.0.1");
  EXPECT_EQ(m_pPlugin->OnViewData(&id.Get()), S_OK);
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
}

// ---- an item sent at once ----------------------------------------------------------------------

TEST_F(SendRequestTest, SendDataNowTakesOnlyADataItemByReference) {
  ITEWPluginData* pItem = MakeIncoming("now");
  auto ByRef = [](void* p) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_UNKNOWN;
    v.byref = p;
    return v;
  };
  CTestVariant first(1);
  VARIANT item = ByRef(pItem);
  VARIANT empty;
  VariantInit(&empty);
  CTestVariant number(5);
  VARIANT none = ByRef(nullptr);
  VARIANT other = ByRef(static_cast<IUnknown*>(m_host.Frame().Get()));

  EXPECT_EQ(m_pPlugin->OnSendDataNow(&empty, &item), E_INVALIDARG);
  EXPECT_EQ(m_pPlugin->OnSendDataNow(&first.Get(), &empty), E_INVALIDARG);
  EXPECT_EQ(m_pPlugin->OnSendDataNow(&first.Get(), &number.Get()), E_NOTIMPL);
  EXPECT_EQ(m_pPlugin->OnSendDataNow(&first.Get(), &none), E_INVALIDARG);
  EXPECT_EQ(m_pPlugin->OnSendDataNow(&first.Get(), &other), E_INVALIDARG);
  EXPECT_TRUE(m_host.SentItems().empty());

  EXPECT_EQ(m_pPlugin->OnSendDataNow(&first.Get(), &item), S_OK);
  ASSERT_EQ(m_host.SentItems().size(), 1u);
  EXPECT_EQ(m_host.SentItems()[0], Identity(pItem));
  m_host.SetResult("SendData", E_FAIL);
  EXPECT_EQ(m_pPlugin->OnSendDataNow(&first.Get(), &item), S_FALSE);
  m_host.SetResult("SendData", S_OK);
  pItem->Release();
}

// ---- commands -----------------------------------------------------------------------------------

TEST_F(SendRequestTest, CommandOneShowsTheHostsNoticeWithoutAnOwner) {
  m_overlay.strings[1345] = "关于讨论";
  m_overlay.strings[1346] = "讨论组";
  m_services.ClearCalls();
  EXPECT_EQ(m_pPlugin->OnCommand(1), S_OK);
  EXPECT_EQ(ServiceCalls(), std::vector<std::string>{"MessageBox(null, 关于讨论, 讨论组, 0x40)"});
}

TEST_F(SendRequestTest, CommandTwoRunsTheHostsCommandWhenItHasOne) {
  EXPECT_EQ(m_pPlugin->OnCommand(2), S_OK);
  EXPECT_TRUE(
      LogHas("HostCommands.ExecuteCommand({BF433D35-BF99-41DF-8D93-9D6344DDE2DB}, "
             "\"{00000000-0000-0000-0000-000000000000}\", 1)"));
  m_host.RemoveModule(GUID_HostCommands);
  m_host.ClearLog();
  EXPECT_EQ(m_pPlugin->OnCommand(2), S_OK);
  EXPECT_EQ(m_host.Commands().CallCount(), 0u);
}

TEST_F(SendRequestTest, OtherCommandsAreNotThePluginsAndShowNothing) {
  m_services.ClearCalls();
  for (LONG id : {0, 3, -1}) EXPECT_EQ(m_pPlugin->OnCommand(id), E_NOTIMPL);
  EXPECT_TRUE(ServiceCalls().empty());
}

}  // namespace
