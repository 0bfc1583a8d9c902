// The incoming path: items the host queues for a discussion, taken into its record, written to
// the store in arrival order and shown in its window; items of discussions without a record
// written straight to the store; and the body file of an item unpacked on its way.
#include "common/TEWPluginData.h"
#include "platform/com/ConnectionPoint.h"
#include "plugin/ItemStore.h"
#include "tests/plugin/DiscussMessagesFixture.h"
#include "tests/support/FileBytes.h"
#include "tewzip/TewZip.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pvtest::CTestVariant;
using pvtest::DiscussMessagesTest;
using pvtest::kWindowDiscuss;
using pvtest::kWindowDiscussGuid;

// A discussion the plug-in has no record of.
constexpr char kClosedDiscuss[] = "{5A5A5A5A-1234-5678-9ABC-DEF012345678}.0.4";
constexpr GUID kClosedGuid = GuidLiteral("{5A5A5A5A-1234-5678-9ABC-DEF012345678}");

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

class IncomingTest : public DiscussMessagesTest {
 protected:
  void SetUp() override {
    DiscussMessagesTest::SetUp();
    m_pDlg = Open();
    ASSERT_NE(m_pDlg, nullptr);
    m_services.NameWindow(m_pDlg->GetSafeHwnd(), "dlg");
  }
  std::size_t Flashes() const {
    return static_cast<std::size_t>(
        std::count(ServiceCalls().begin(), ServiceCalls().end(), std::string("FlashWindow(dlg)")));
  }
  CSendAGMsgDlg* m_pDlg = nullptr;
};

TEST_F(IncomingTest, ACompleteItemIsStoredAndShownByTheSameArrival) {
  ITEWPluginData* pItem = MakeIncoming("first words");
  m_services.ClearCalls();
  Arrive(pItem);

  EXPECT_EQ(StoredInOrder(), std::vector<IUnknown*>{Identity(pItem)});
  EXPECT_EQ(m_host.Store().Commits(), 1);
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "first words"), 1u);
  EXPECT_EQ(m_host.QueuedCount(kWindowDiscussGuid), 0u);
  // Shown, and not the active window: the user is asked to look once.
  EXPECT_TRUE(m_pDlg->IsWindowVisible());
  EXPECT_EQ(Flashes(), 1u);
  Discuss_DocView* pView = Record();
  EXPECT_TRUE(pView->lstPending.empty());
  EXPECT_EQ(pView->lstShown.size(), 1u);
  EXPECT_EQ(pView->lstShown.front()->GetSource(), nullptr);
  pItem->Release();
}

TEST_F(IncomingTest, TheActiveWindowIsNotFlashed) {
  m_services.SetActiveWindow(m_pDlg->GetSafeHwnd());
  ITEWPluginData* pItem = MakeIncoming("hello");
  m_services.ClearCalls();
  Arrive(pItem);
  EXPECT_EQ(Flashes(), 0u);
  pItem->Release();
}

TEST_F(IncomingTest, AnItemShownBeforeAnEarlierOneCompletesIsStillStoredOnceInOrder) {
  ITEWPluginData* pFirst = MakeIncoming("early", false);
  ITEWPluginData* pSecond = MakeIncoming("later");
  Arrive(pFirst);
  Arrive(pSecond);
  // The second shows at once; writing waits for the first.
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "later"), 1u);
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "early"), 0u);
  EXPECT_TRUE(StoredInOrder().empty());

  Complete(pFirst);
  EXPECT_EQ(StoredInOrder(), (std::vector<IUnknown*>{Identity(pFirst), Identity(pSecond)}));
  EXPECT_EQ(m_host.Store().StoredCount(), 2u);
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "early"), 1u);
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "later"), 1u);
  Discuss_DocView* pView = Record();
  EXPECT_TRUE(pView->lstPending.empty());
  EXPECT_TRUE(pView->posToSave == pView->lstPending.end());
  // Each sink let go of its item once shown and written: ours and the store's are left.
  EXPECT_EQ(pvtest::RefsOf(pFirst), 2u);
  EXPECT_EQ(pvtest::RefsOf(pSecond), 2u);
  pFirst->Release();
  pSecond->Release();
}

TEST_F(IncomingTest, TheSameItemHandedAgainGetsNoSecondSink) {
  ITEWPluginData* pItem = MakeIncoming("twice", false);
  Arrive(pItem);
  Arrive(pItem);
  EXPECT_EQ(Record()->lstPending.size(), 1u);
  Complete(pItem);
  EXPECT_EQ(m_host.Store().StoredCount(), 1u);
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "twice"), 1u);
  pItem->Release();
}

TEST_F(IncomingTest, AClosedWindowsPendingItemIsStillWrittenAndShownInTheNextWindow) {
  ITEWPluginData* pItem = MakeIncoming("while closed", false);
  Arrive(pItem);
  m_pDlg->SendMessage(WM_CLOSE);
  QApplication::processEvents();
  Discuss_DocView* pView = Record();
  ASSERT_NE(pView, nullptr);
  ASSERT_EQ(pView->pDlg, nullptr);

  Complete(pItem);
  EXPECT_EQ(StoredInOrder(), std::vector<IUnknown*>{Identity(pItem)});
  // The new window opens with no stored messages of its own: the host counts them as seen.
  m_host.SetDiscussCount(kWindowDiscussGuid, 3);
  CTestVariant id(kWindowDiscuss);
  EXPECT_EQ(m_pPlugin->OnViewData(&id.Get()), S_OK);
  ASSERT_NE(pView->pDlg, nullptr);
  EXPECT_EQ(CountOf(DisplayText(pView->pDlg.get()), "while closed"), 1u);
  EXPECT_EQ(m_host.Store().StoredCount(), 1u);
  pItem->Release();
}

// A window opened while a pending item is already in the store: its recent messages and the
// record's walk would both show it; it shows once, after what was stored before it.
TEST_F(IncomingTest, AnItemWrittenWhileTheWindowWasClosedShowsOnceInTheNextWindow) {
  ITEWPluginData* pOlder = MakeIncoming("stored before");
  Arrive(pOlder);
  ITEWPluginData* pWritten = MakeIncoming("written while closed", false);
  ITEWPluginData* pLater = MakeIncoming("completes later", false);
  Arrive(pWritten);
  Arrive(pLater);
  m_pDlg->SendMessage(WM_CLOSE);
  QApplication::processEvents();
  Discuss_DocView* pView = Record();
  ASSERT_NE(pView, nullptr);
  Complete(pWritten);
  ASSERT_EQ(StoredInOrder(), (std::vector<IUnknown*>{Identity(pOlder), Identity(pWritten)}));

  // The host counts nothing as unseen: the window shows the recent stored messages.
  CTestVariant id(kWindowDiscuss);
  EXPECT_EQ(m_pPlugin->OnViewData(&id.Get()), S_OK);
  ASSERT_NE(pView->pDlg, nullptr);
  CSendAGMsgDlg* pDlg = pView->pDlg.get();
  EXPECT_EQ(CountOf(DisplayText(pDlg), "stored before"), 1u);
  EXPECT_EQ(CountOf(DisplayText(pDlg), "written while closed"), 1u);
  EXPECT_EQ(CountOf(DisplayText(pDlg), "completes later"), 0u);

  Complete(pLater);
  const std::string text = DisplayText(pDlg);
  EXPECT_EQ(CountOf(text, "stored before"), 1u);
  EXPECT_EQ(CountOf(text, "written while closed"), 1u);
  EXPECT_EQ(CountOf(text, "completes later"), 1u);
  EXPECT_LT(text.find("stored before"), text.find("written while closed"));
  EXPECT_LT(text.find("written while closed"), text.find("completes later"));
  EXPECT_EQ(StoredInOrder(),
            (std::vector<IUnknown*>{Identity(pOlder), Identity(pWritten), Identity(pLater)}));
  EXPECT_TRUE(pView->lstPending.empty());
  for (ITEWPluginData* pItem : {pOlder, pWritten, pLater}) pItem->Release();
}

// An item whose events can be refused: its connection point container finds no point while
// bRefuse is set, so no sink can follow it.
class CRefusingItem : public CTEWPluginData {
 public:
  bool bRefuse = true;

 protected:
  IUnknown* GetInterfaceHook(REFIID riid) override {
    return bRefuse && riid == IID_IConnectionPointContainer ? &m_xRefusing : nullptr;
  }

 private:
  class XRefusing : public CInterfacePart<CRefusingItem, IConnectionPointContainer> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
      if (ppEnum != nullptr) *ppEnum = nullptr;
      return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID, IConnectionPoint** ppCP) override {
      if (ppCP != nullptr) *ppCP = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
  } m_xRefusing{this};
};

// An item that no sink can follow is not taken from the host's queue, nor are those behind it:
// once it can be followed, the next arrival takes them all, in order, each stored and shown once.
TEST_F(IncomingTest, AnItemThatCannotBeFollowedStaysWithTheHostUntilItCan) {
  auto* pRefusing = new CRefusingItem;
  ITEWPluginData* pRefused = pRefusing->GetPluginDataInterface();
  ITEWPluginData* pModel = MakeIncoming("cannot be followed");
  CopyContent(pModel, pRefused);
  pRefused->SetState(TEWPLUGINDATA_STATE_COMPLETE);
  pModel->Release();
  ITEWPluginData* pBehind = MakeIncoming("behind it");
  Arrive(pRefused);
  Arrive(pBehind);
  EXPECT_EQ(m_host.QueuedCount(kWindowDiscussGuid), 2u);
  EXPECT_TRUE(StoredInOrder().empty());
  EXPECT_TRUE(Record()->lstPending.empty());
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "cannot be followed"), 0u);

  pRefusing->bRefuse = false;
  ITEWPluginData* pLast = MakeIncoming("arrives last");
  Arrive(pLast);
  EXPECT_EQ(m_host.QueuedCount(kWindowDiscussGuid), 0u);
  EXPECT_EQ(StoredInOrder(),
            (std::vector<IUnknown*>{Identity(pRefused), Identity(pBehind), Identity(pLast)}));
  const std::string text = DisplayText(m_pDlg);
  for (const char* szText : {"cannot be followed", "behind it", "arrives last"})
    EXPECT_EQ(CountOf(text, szText), 1u) << szText;
  EXPECT_TRUE(Record()->lstPending.empty());
  for (ITEWPluginData* pItem : {pRefused, pBehind, pLast}) pItem->Release();
}

TEST_F(IncomingTest, WithoutAStoreItemsAreShownAndNothingIsWritten) {
  m_host.RemoveDataStore();
  Kestrum()->Detach();
  Attach();
  m_host.ClearLog();
  ITEWPluginData* pItem = MakeIncoming("unstored");
  Arrive(pItem);
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "unstored"), 1u);
  EXPECT_EQ(m_host.Store().CallCount(), 0u);
  EXPECT_TRUE(Record()->lstPending.empty());
  pItem->Release();
}

// A store call that fails: the item is not tried again, the next one is written, and the store
// keeps no entry that no discussion lists.
TEST_F(IncomingTest, AFailedWriteIsNotRetriedAndLeavesNoHalfEntry) {
  for (const char* szMethod : {"SaveDataItem", "LinkDataItem", "Commit"}) {
    SCOPED_TRACE(szMethod);
    const std::size_t nStored = m_host.Store().StoredCount();
    ITEWPluginData* pFailing = MakeIncoming(std::string("failing ") + szMethod);
    m_host.Store().SetResult(szMethod, E_FAIL);
    Arrive(pFailing);
    m_host.Store().SetResult(szMethod, S_OK);
    EXPECT_EQ(m_host.Store().StoredCount(), nStored);
    EXPECT_EQ(CountOf(DisplayText(m_pDlg), std::string("failing ") + szMethod), 1u);

    ITEWPluginData* pNext = MakeIncoming("next");
    Arrive(pNext);
    EXPECT_EQ(m_host.Store().StoredCount(), nStored + 1);
    EXPECT_EQ(StoredInOrder().back(), Identity(pNext));
    EXPECT_TRUE(Record()->lstPending.empty());
    pFailing->Release();
    pNext->Release();
  }
}

TEST_F(IncomingTest, TheDiscussInfoRequestIsNotMadeForAnOpenDiscussion) {
  ITEWPluginData* pItem = MakeIncoming("open");
  m_host.ClearLog();
  Arrive(pItem);
  EXPECT_EQ(m_host.UserInfo().CountOf("GetDiscussInfo"), 0u);
  pItem->Release();
}

// ---- discussions without a record -------------------------------------------------------------

class SpecialIncomingTest : public DiscussMessagesTest {
 protected:
  void SetUp() override {
    DiscussMessagesTest::SetUp();
    m_host.UserInfo().AddDiscussion(kClosedGuid, "closed", {88, 89}, 0);
  }
  ITEWPluginData* MakeClosed(const std::string& text, bool bComplete = true) {
    return MakeIncoming(text, bComplete, kClosedDiscuss);
  }
  void ArriveClosed(ITEWPluginData* pItem) { Arrive(pItem, kClosedGuid, kClosedDiscuss); }
};

TEST_F(SpecialIncomingTest, TheRequestIsPresetAsTheHostExpectsIt) {
  ITEWPluginData* pItem = MakeClosed("x");
  ArriveClosed(pItem);
  const DiscussInfo& in = m_host.UserInfo().lastDiscussInfoIn;
  EXPECT_EQ(in.cbSize, 184u);
  EXPECT_EQ(in.nOption, 1);
  EXPECT_EQ(in.pMembers, nullptr);
  pItem->Release();
}

TEST_F(SpecialIncomingTest, WithTheFlagOffACompleteItemGoesStraightToTheStore) {
  ITEWPluginData* pItem = MakeClosed("straight");
  ArriveClosed(pItem);
  EXPECT_EQ(StoredInOrder(kClosedGuid), std::vector<IUnknown*>{Identity(pItem)});
  EXPECT_EQ(m_host.QueuedCount(kClosedGuid), 0u);
  EXPECT_EQ(m_pPlugin->FindDiscuss(&CTestVariant(kClosedDiscuss).Get()), nullptr);
  pItem->Release();
}

TEST_F(SpecialIncomingTest, AnIncompleteFirstItemIsWrittenWhenDoneAndItsSinkGoes) {
  ITEWPluginData* pItem = MakeClosed("waited", false);
  ArriveClosed(pItem);
  EXPECT_EQ(m_host.Store().StoredCount(), 0u);
  EXPECT_EQ(m_pPlugin->GetSpecialSinkCount(), 1u);
  EXPECT_EQ(pvtest::RefsOf(pItem), 3u);  // ours, the queue's, the sink's

  Complete(pItem);
  EXPECT_EQ(StoredInOrder(kClosedGuid), std::vector<IUnknown*>{Identity(pItem)});
  EXPECT_EQ(m_pPlugin->GetSpecialSinkCount(), 0u);
  EXPECT_EQ(m_host.QueuedCount(kClosedGuid), 0u);
  // The sink is gone: a second done event of the item writes nothing more.
  EXPECT_EQ(ControlOf(pItem)->FireDone(0, VARIANT{}), S_OK);
  EXPECT_EQ(m_host.Store().StoredCount(), 1u);
  pItem->Release();
}

TEST_F(SpecialIncomingTest, ItemsStayQueuedWhenTheFlagIsOnOrTheHostCannotSay) {
  ITEWPluginData* pItem = MakeClosed("kept");
  m_host.UserInfo().discussions[GuidToString(kClosedGuid)].nOption = 1;
  ArriveClosed(pItem);
  m_host.UserInfo().discussions[GuidToString(kClosedGuid)].nOption = 0;
  m_host.UserInfo().SetResult("GetDiscussInfo", E_FAIL);
  CTestVariant id(kClosedDiscuss);
  m_pPlugin->OnDataCome(&id.Get());
  m_host.UserInfo().SetResult("GetDiscussInfo", S_OK);
  m_host.RemoveModule(GUID_HostUserInfo);
  m_pPlugin->OnDataCome(&id.Get());
  m_host.RestoreModule(GUID_HostUserInfo);
  EXPECT_EQ(m_host.Store().StoredCount(), 0u);
  EXPECT_EQ(m_host.QueuedCount(kClosedGuid), 1u);
  pItem->Release();
}

// The item leaves the host's queue only once the store has it.
TEST_F(SpecialIncomingTest, AnItemTheStoreRefusesStaysWithTheHost) {
  for (const char* szMethod : {"SaveDataItem", "LinkDataItem", "Commit"}) {
    SCOPED_TRACE(szMethod);
    const std::size_t nStored = m_host.Store().StoredCount();
    ITEWPluginData* pItem = MakeClosed("refused");
    m_host.Store().SetResult(szMethod, E_FAIL);
    ArriveClosed(pItem);
    m_host.Store().SetResult(szMethod, S_OK);
    EXPECT_EQ(m_host.QueuedCount(kClosedGuid), 1u);
    EXPECT_EQ(m_host.Store().StoredCount(), nStored);

    // The next arrival writes it.
    CTestVariant id(kClosedDiscuss);
    m_pPlugin->OnDataCome(&id.Get());
    EXPECT_EQ(m_host.QueuedCount(kClosedGuid), 0u);
    EXPECT_EQ(m_host.Store().StoredCount(), nStored + 1);
    EXPECT_EQ(StoredInOrder(kClosedGuid).back(), Identity(pItem));
    pItem->Release();
  }
}

TEST_F(SpecialIncomingTest, DestroyingThePluginLetsGoOfWaitingSinks) {
  ITEWPluginData* pItem = MakeClosed("never done", false);
  ArriveClosed(pItem);
  ASSERT_EQ(m_pPlugin->GetSpecialSinkCount(), 1u);
  DestroyPlugin();
  EXPECT_EQ(pvtest::RefsOf(pItem), 2u);  // ours and the queue's
  pItem->Release();
}

// ---- the body file -----------------------------------------------------------------------------

class BodyFileTest : public IncomingTest {
 protected:
  std::string Path(const char* szName) const { return m_dir.filePath(szName).toStdString(); }
  static std::string FilesOf(ITEWPluginData* pItem) {
    CVariantHolder files;
    pItem->GetFiles(&files.v);
    return pvtest::VariantKey(files.v);
  }
  static void SetFiles(ITEWPluginData* pItem, const std::string& path) {
    CTestVariant files(path.c_str());
    pItem->SetFiles(files.Get());
  }
  QTemporaryDir m_dir;
};

TEST(UnpackedFilePathTest, EveryExactCaseZipBecomesRtf) {
  EXPECT_EQ(UnpackedFilePath("/a/b.zip"), "/a/b.RTF");
  EXPECT_EQ(UnpackedFilePath("/x.zip/b.zip"), "/x.RTF/b.RTF");
  EXPECT_EQ(UnpackedFilePath("/a/b.ZIP"), "/a/b.ZIP");
  EXPECT_EQ(UnpackedFilePath("/a/b.rtf"), "/a/b.rtf");
}

TEST_F(BodyFileTest, AZippedBodyIsUnpackedShownFromTheFileAndTheArchiveGoes) {
  const std::string rtf = Path("m.rtf");
  pvtest::WriteFile(rtf, RtfOf("from the file"));
  ASSERT_EQ(Zip(rtf.c_str(), Path("m.zip").c_str()), 0);
  ::unlink(rtf.c_str());
  ITEWPluginData* pItem = MakeIncoming("");
  SetFiles(pItem, Path("m.zip"));
  Arrive(pItem);
  EXPECT_EQ(FilesOf(pItem), Path("m.RTF"));
  EXPECT_FALSE(Exists(Path("m.zip")));
  EXPECT_TRUE(Exists(Path("m.RTF")));
  EXPECT_EQ(CountOf(DisplayText(m_pDlg), "from the file"), 1u);
  EXPECT_EQ(m_host.Store().StoredCount(), 1u);
  pItem->Release();
}

TEST_F(BodyFileTest, PathsThatNeedNoUnpackingOrFailToUnpackStayAsTheyAre) {
  pvtest::WriteFile(Path("big.ZIP"), "x");
  pvtest::WriteFile(Path("damaged.zip"), "not an archive");
  for (const char* szName : {"big.ZIP", "plain.rtf", "damaged.zip"}) {
    SCOPED_TRACE(szName);
    ITEWPluginData* pItem = MakeIncoming("body");
    SetFiles(pItem, Path(szName));
    UnpackItemFiles(pItem);
    EXPECT_EQ(FilesOf(pItem), Path(szName));
    pItem->Release();
  }
  EXPECT_TRUE(Exists(Path("damaged.zip")));
  EXPECT_FALSE(Exists(Path("damaged.RTF")));
  EXPECT_TRUE(Exists(Path("big.ZIP")));
}

}  // namespace
