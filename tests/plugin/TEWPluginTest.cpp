// The plug-in object: Initialize with the host's modules, the module functions it makes work,
// and the discussion registry behind FindDiscuss, CreateDiscuss and RemoveDiscuss.
#include "plugin/Parlavox.h"
#include "plugin/TEWPlugin.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pvtest::CTestVariant;
using pvtest::PluginFixture;

// The same identifier as text and as a GUID: tests create records through the text and look them
// up or remove them through the GUID, so the two must stay equal.
constexpr char kDiscuss[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr GUID kDiscussGuid = GuidLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");

// Makes a handle out of a bare number. The tests only compare it with what comes back, so it need
// not name a loaded module.
HRESMODULE FakeHandle(std::uintptr_t n) {
  return reinterpret_cast<HRESMODULE>(n);
}

// rfind with position 0 can match only at the start of an entry, so "Host.GetModule" also finds an
// entry that goes on with arguments.
bool LogHas(const std::vector<std::string>& log, const std::string& prefix) {
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

// --- The module functions before and after Initialize ------------------------------------------

using ModuleFunctionsTest = PluginFixture;

TEST_F(ModuleFunctionsTest, NothingReachesTheHostBeforeInitialize) {
  Attach();
  // Cleared after Attach, so the empty log checked below speaks for the module functions alone.
  m_host.ClearLog();
  m_host.ExpectNoCallsAnywhere();
  EXPECT_EQ(GetModule(&GUID_HostStatus), nullptr);
  SelfStatus status{};
  status.cbSize = kSelfStatusSize;
  EXPECT_EQ(FetchSelfStatus(&status), FALSE);
  EXPECT_EQ(GetHostIcon(1, TRUE), nullptr);
  EXPECT_EQ(GetHostMainWnd(), nullptr);
  EXPECT_TRUE(m_host.Log().empty());
  // The ban ends with the checks, so whatever runs after the test body is not held to it.
  m_host.ExpectNoCallsAnywhere(false);
}

TEST_F(ModuleFunctionsTest, AfterInitializeTheyAskTheHostsModules) {
  m_host.Status().selfStatus.bState = static_cast<BYTE>(kStateAway);
  m_host.Status().selfStatus.nUin = 88;
  // The key is the icon's number and whether it is the small one; only the small icon 7 exists
  // here.
  m_host.Images().icons[{7, true}] = reinterpret_cast<HICON>(0x70);
  m_host.Frame().hMainWnd = reinterpret_cast<HWND>(0x90);
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);

  EXPECT_EQ(GetModule(&GUID_HostStatus), static_cast<IUnknown*>(m_host.Status().Get()));
  SelfStatus status{};
  status.cbSize = kSelfStatusSize;
  EXPECT_EQ(FetchSelfStatus(&status), TRUE);
  EXPECT_EQ(status.bState, kStateAway);
  EXPECT_EQ(status.nUin, 88);
  EXPECT_EQ(GetHostIcon(7, TRUE), reinterpret_cast<HICON>(0x70));
  EXPECT_EQ(GetHostIcon(7, FALSE), nullptr);  // the host has no large one
  EXPECT_EQ(GetHostMainWnd(), reinterpret_cast<HWND>(0x90));

  // Only S_OK counts as an answer.
  m_host.Status().SetResult("GetSelfStatus", S_FALSE);
  // S_FALSE passes the SUCCEEDED macro, so this would be TRUE if the function tested with that
  // instead of comparing with S_OK.
  EXPECT_EQ(FetchSelfStatus(&status), FALSE);
}

// Initialize succeeds without these two modules. The window and icon functions then have to cope
// with a null module themselves, and a null GUID pointer also gives null.
TEST_F(ModuleFunctionsTest, AModuleTheHostLacksIsNull) {
  m_host.RemoveModule(GUID_HostFrame);
  m_host.RemoveModule(GUID_HostImages);
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  EXPECT_EQ(GetModule(&GUID_HostFrame), nullptr);
  EXPECT_EQ(GetHostMainWnd(), nullptr);
  EXPECT_EQ(GetHostIcon(1, TRUE), nullptr);
  EXPECT_EQ(GetModule(nullptr), nullptr);
}

TEST_F(ModuleFunctionsTest, TheModuleLetsGoOfTheLookupWithThePlugin) {
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  ASSERT_NE(GetModule(&GUID_HostStatus), nullptr);
  DestroyPlugin();
  // The host may go now (the fixture's host checks that no reference is left on it).
  EXPECT_EQ(GetModuleLookup(), nullptr);
  // With the lookup gone the answer is null, and no call goes through a pointer to the deleted
  // plug-in.
  EXPECT_EQ(GetModule(&GUID_HostStatus), nullptr);
}

TEST_F(ModuleFunctionsTest, DetachLetsGoOfTheHostWhileThePluginLivesOn) {
  // Gives Initialize a handle to store, so the null at the end shows that Detach cleared it.
  m_host.Status().selfStatus.hResourceModule = FakeHandle(0x5000);
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  ASSERT_NE(GetModule(&GUID_HostStatus), nullptr);
  ASSERT_EQ(Kestrum()->Detach(), S_OK);
  // Windows may keep the plug-in alive past Detach; nothing of the host may be reached through
  // it then, and the host may go first.
  EXPECT_EQ(m_host.RefCount(), 1u);
  EXPECT_EQ(GetModule(&GUID_HostStatus), nullptr);
  EXPECT_EQ(GetResourceModule(), nullptr);
}

// Initialize is not called here: OnSetUser alone is enough for GetSelfUin to answer, and after
// OnPluginInitialize the host's properties 1 and 2 both read "1".
TEST_F(ModuleFunctionsTest, SetUserAndPluginInitialize) {
  Attach();
  ASSERT_EQ(Kestrum()->OnSetUser(88), S_OK);
  EXPECT_EQ(GetSelfUin(), 88);
  EXPECT_EQ(Kestrum()->OnPluginInitialize(), S_OK);
  EXPECT_EQ(m_host.Property(1), "1");
  EXPECT_EQ(m_host.Property(2), "1");
}

// --- Initialize
// -----------------------------------------------------------------------------------

using InitializeTest = PluginFixture;

TEST_F(InitializeTest, TakesTheResourceModuleAtOffset80) {
  m_host.Status().selfStatus.hResourceModule = FakeHandle(0x5000);
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  EXPECT_EQ(GetResourceModule(), FakeHandle(0x5000));
  // The handle arrives in the same record as the user's status, so one call is enough for
  // Initialize.
  EXPECT_EQ(m_host.Status().CountOf("GetSelfStatus"), 1u);
}

TEST_F(InitializeTest, TakesTheHandleEvenWhenTheStatusCallFails) {
  // A host that fails leaves the zeroed record: the module then has no resource source.
  SetResourceModule(FakeHandle(0x1111));
  m_host.Status().selfStatus.hResourceModule = FakeHandle(0x5000);
  m_host.Status().SetResult("GetSelfStatus", E_FAIL);
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  // Neither 0x5000 nor the earlier 0x1111 is left: Initialize stores the handle from the record
  // without looking at the call's result, and still returns S_OK.
  EXPECT_EQ(GetResourceModule(), nullptr);
}

TEST_F(InitializeTest, WithoutAStatusModuleTheResourceSourceStays) {
  SetResourceModule(FakeHandle(0x1111));
  m_host.RemoveModule(GUID_HostStatus);
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  EXPECT_EQ(GetResourceModule(), FakeHandle(0x1111));
  // The host was asked for its modules, so the old handle stayed because no status module came
  // back and not because Initialize skipped the lookup.
  EXPECT_TRUE(LogHas(m_host.Log(), "Host.GetModule"));
  // The resource module is global and outlives the test, so it is put back for the tests that
  // follow.
  SetResourceModule(nullptr);
}

TEST_F(InitializeTest, ASecondInitializeDeletesEveryRecordAndWindow) {
  Attach();
  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  CTestVariant a(kDiscuss), b("{11111111-2222-3333-4444-555555555555}.0.4");
  Discuss_DocView* pA = m_pPlugin->CreateDiscuss(&a);
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(m_pPlugin->CreateDiscuss(&b), nullptr);
  // A pending sink holds on to its item until its record goes.
  ITEWPluginData* pItem = pvtest::NewDataItem();
  pA->lstPending.push_back(pvtest::FollowingSink(m_pPlugin, pItem));
  EXPECT_EQ(pvtest::RefsOf(pItem), 2u);

  ASSERT_EQ(Kestrum()->Initialize(), S_OK);
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
  EXPECT_EQ(m_pPlugin->FindDiscuss(&a), nullptr);
  EXPECT_EQ(pvtest::RefsOf(pItem), 1u);
  pItem->Release();
}

// --- The registry
// ---------------------------------------------------------------------------------

using RegistryTest = PluginFixture;

TEST_F(RegistryTest, CreateDiscussFilesARecordWithAModelessWindow) {
  CTestVariant id(kDiscuss);
  Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&id);
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(m_pPlugin->GetDiscussMap().Lookup(kDiscussGuid), pView);
  EXPECT_TRUE(pView->lstPending.empty());
  EXPECT_TRUE(pView->lstShown.empty());
  EXPECT_TRUE(pView->posToSave == pView->lstPending.end());
  ASSERT_NE(pView->pDlg, nullptr);
  EXPECT_EQ(pView->pDlg->GetPlugin(), m_pPlugin);
  // A modeless top-level window from template 110, not shown until a flush shows it.
  ASSERT_NE(pView->pDlg->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(pView->pDlg->IsModal());
  EXPECT_EQ(pView->pDlg->GetTemplateId(), 110u);
  EXPECT_EQ(pView->pDlg->GetParent(), nullptr);  // the desktop
  EXPECT_FALSE(pView->pDlg->IsWindowVisible());
  // The window keeps a copy of its own.
  const VARIANT& kept = pView->pDlg->GetDiscussId();
  ASSERT_EQ(kept.vt, VT_BSTR);
  EXPECT_NE(kept.bstrVal, id.Get().bstrVal);
  EXPECT_EQ(pvtest::VariantKey(kept), kDiscuss);

  // A second call finds the same record and keeps its window.
  CSendAGMsgDlg* pDlg = pView->pDlg.get();
  EXPECT_EQ(m_pPlugin->CreateDiscuss(&id), pView);
  EXPECT_EQ(pView->pDlg.get(), pDlg);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&id), pView);
}

// Only the first 38 characters count, the GUID with its braces. The case of the hex digits and
// whatever follows the closing brace make no difference, so all four spellings lead to the record
// made from the suffixed one.
TEST_F(RegistryTest, IdentifiersWithTheSameGuidReachOneRecord) {
  CTestVariant braced(kDiscuss);
  CTestVariant suffixed("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4");
  CTestVariant lowerCase("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}.0.4.77");
  CTestVariant trailingText("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9} and more");
  Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&suffixed);
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&braced), pView);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&lowerCase), pView);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&trailingText), pView);
  EXPECT_EQ(m_pPlugin->CreateDiscuss(&braced), pView);
  EXPECT_EQ(m_pPlugin->GetDiscussMap().GetCount(), 1u);
}

TEST_F(RegistryTest, WhatIsNoDiscussionIdentifierFindsAndCreatesNothing) {
  struct Case {
    const char* szName;
    VARIANT value;
  };
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 42;
  VARIANT nullText;
  VariantInit(&nullText);
  nullText.vt = VT_BSTR;
  nullText.bstrVal = nullptr;
  CTestVariant empty(""), text("discussion"), unbraced("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  // The last group has 11 digits instead of 12, so the closing brace comes one place early.
  CTestVariant shortGuid("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}");
  CTestVariant badDigit("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}");
  CTestVariant badHyphen("{0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9}");
  // A dot stands where the closing brace has to be, so a suffix does not excuse a missing brace.
  CTestVariant unclosed("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.0.4");
  // Blanks are not trimmed: the opening brace must be the very first character.
  CTestVariant leadingBlank(" {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BSTR | VT_BYREF;
  // Points at the string slot inside text, so text has to live as long as this value is used.
  byRef.pbstrVal = &text.Get().bstrVal;
  VARIANT emptyValue;
  VariantInit(&emptyValue);

  // The entries are flat copies that share their strings with the CTestVariant objects above.
  // Those objects must outlive the loop, and nothing may clear a copy, or a string would be freed
  // twice.
  const Case cases[] = {
      {"empty variant", emptyValue},
      {"number", number},
      {"null text", nullText},
      {"empty text", empty.Get()},
      {"plain text", text.Get()},
      {"no braces", unbraced.Get()},
      {"short", shortGuid.Get()},
      {"bad digit", badDigit.Get()},
      {"bad hyphen", badHyphen.Get()},
      {"unclosed", unclosed.Get()},
      {"leading blank", leadingBlank.Get()},
      {"by reference", byRef},
  };
  for (const Case& c : cases) {
    VARIANT v = c.value;  // the test's values stay theirs: the plug-in only reads them
    EXPECT_EQ(m_pPlugin->FindDiscuss(&v), nullptr) << c.szName;
    EXPECT_EQ(m_pPlugin->CreateDiscuss(&v), nullptr) << c.szName;
  }
  EXPECT_EQ(m_pPlugin->FindDiscuss(nullptr), nullptr);
  EXPECT_EQ(m_pPlugin->CreateDiscuss(nullptr), nullptr);
  // A refused CreateDiscuss must not leave a record behind under some default GUID.
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
}

// RemoveDiscuss returns TRUE for an unknown GUID and for null as well, so its result does not tell
// whether a record was there; the map has to be checked.
TEST_F(RegistryTest, RemovingAnUnknownDiscussionChangesNothing) {
  CTestVariant id(kDiscuss);
  Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&id);
  const GUID other = GuidLiteral("{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(m_pPlugin->RemoveDiscuss(&other), TRUE);
  EXPECT_EQ(m_pPlugin->RemoveDiscuss(nullptr), TRUE);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&id), pView);
  EXPECT_NE(pView->pDlg, nullptr);
}

// With an empty pending list the window and the record go together. The next test shows the other
// case, where the record has to stay.
TEST_F(RegistryTest, RemovingADiscussionWithNothingPendingDeletesItsRecord) {
  CTestVariant id(kDiscuss);
  ASSERT_NE(m_pPlugin->CreateDiscuss(&id), nullptr);
  EXPECT_EQ(m_pPlugin->RemoveDiscuss(&kDiscussGuid), TRUE);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&id), nullptr);
  EXPECT_TRUE(m_pPlugin->GetDiscussMap().IsEmpty());
}

TEST_F(RegistryTest, ClosingAWindowWithAPendingItemKeepsTheRecordForANewWindow) {
  CTestVariant id(kDiscuss);
  Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&id);
  ASSERT_NE(pView, nullptr);
  ITEWPluginData* pItem = pvtest::NewDataItem();
  pView->lstPending.push_back(pvtest::FollowingSink(m_pPlugin, pItem));
  pView->posToSave = pView->lstPending.begin();

  EXPECT_EQ(m_pPlugin->RemoveDiscuss(&kDiscussGuid), TRUE);
  ASSERT_EQ(m_pPlugin->FindDiscuss(&id), pView);
  EXPECT_EQ(pView->pDlg, nullptr);
  ASSERT_EQ(pView->lstPending.size(), 1u);
  EXPECT_TRUE(pView->posToSave == pView->lstPending.begin());

  // The next view of the discussion gives the same record a new window.
  CTestVariant suffixed("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4");
  EXPECT_EQ(m_pPlugin->CreateDiscuss(&suffixed), pView);
  ASSERT_NE(pView->pDlg, nullptr);
  EXPECT_EQ(pvtest::VariantKey(pView->pDlg->GetDiscussId()),
            "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4");
  EXPECT_EQ(pView->lstPending.front()->GetSource(), pItem);
  pItem->Release();
}

TEST_F(RegistryTest, FindITEWPluginDataMatchesTheVeryItem) {
  CTestVariant id(kDiscuss);
  Discuss_DocView* pView = m_pPlugin->CreateDiscuss(&id);
  ITEWPluginData* pFirst = pvtest::NewDataItem();
  ITEWPluginData* pSecond = pvtest::NewDataItem();
  ITEWPluginData* pElsewhere = pvtest::NewDataItem();
  pView->lstPending.push_back(pvtest::FollowingSink(m_pPlugin, pFirst));
  pView->lstPending.push_back(pvtest::FollowingSink(m_pPlugin, pSecond));
  pView->lstPending.push_back(pvtest::FollowingSink(m_pPlugin, pSecond));
  pView->lstShown.push_back(pvtest::FollowingSink(m_pPlugin, pElsewhere));
  auto AsUnknown = [](ITEWPluginData* p) { return reinterpret_cast<IUnknown*>(p); };

  EXPECT_TRUE(pView->FindITEWPluginData(AsUnknown(pFirst)) == pView->lstPending.begin());
  EXPECT_TRUE(pView->FindITEWPluginData(AsUnknown(pSecond)) ==
              std::next(pView->lstPending.begin()));
  // Only pending sinks count.
  EXPECT_TRUE(pView->FindITEWPluginData(AsUnknown(pElsewhere)) == pView->lstPending.end());
  EXPECT_TRUE(pView->FindITEWPluginData(nullptr) == pView->lstPending.end());

  EXPECT_EQ(pvtest::RefsOf(pSecond), 3u);                    // the sinks hold them
  EXPECT_EQ(m_pPlugin->RemoveDiscuss(&kDiscussGuid), TRUE);  // pending: the record stays
  DestroyPlugin();
  for (ITEWPluginData* pItem : {pFirst, pSecond, pElsewhere}) {
    EXPECT_EQ(pvtest::RefsOf(pItem), 1u);
    pItem->Release();
  }
}

}  // namespace
