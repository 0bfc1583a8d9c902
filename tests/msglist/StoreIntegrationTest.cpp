// The discussion list on the host's own data store in a private folder: what the plug-in saves,
// files and commits is what the list shows, and what the user deletes in the list is gone from
// the database the host opens next time.
#include "host/store/HostStoreManager.h"
#include "plugin/DiscussMsgList.h"
#include "tests/host/store/StoreTestSupport.h"
#include "tests/msglist/MsgListFixture.h"

#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace pvtest {
namespace {

constexpr GUID kPluginClass = pvtest::kOwnerA;
constexpr GUID kOtherPluginClass = pvtest::kOwnerB;
constexpr const char* kOtherDiscussionId = pvtest::kDiscussionB;

class StoreIntegrationTest : public MsgListFixture {
 public:
  // Takes the keys that double-clicks hand out.
  void OnActivated(const VARIANT* pKey) { m_activated.push_back(KeyNumber(pKey)); }

 protected:
  void SetUp() override {
    m_folder = pvtest::MakeTestFolder();
    m_pManager = new CHostStoreManager(m_folder.string());
    ASSERT_TRUE(m_pManager->IsOpen());
    ASSERT_EQ(m_pManager->GetStore(kPluginClass, m_pStore.Put()), S_OK);
    m_host.OfferModule(GUID_HostStoreManager, m_pManager->GetInterface(GUID_HostStoreManager));
  }
  void TearDown() override {
    m_dlg.DestroyWindow();
    m_pStore.Reset();
    m_host.OfferModule(GUID_HostStoreManager, nullptr);
    if (m_pManager) m_pManager->ExternalRelease();
    std::filesystem::remove_all(m_folder);
    EXPECT_TRUE(m_host.Store().Calls().empty()) << "the fake store stands in for nothing here";
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
  }

  // Saves the message into the store, files it under the discussion and commits, as the plug-in
  // keeps what it sends; the store's key.
  int32_t Save(const Message& message, ITEWPluginDataStore* pStore,
               const char* szDiscussion = kDiscussionId) {
    ComPtr<ITEWPluginData> pItem = pvtest::NewItem();
    pvtest::CTestVariant text(message.text.c_str());
    pvtest::CTestVariant sender(message.sender.c_str());
    CVariantHolder time;
    time.v.vt = VT_DATE;
    SystemTimeToVariantTime(&message.time, &time.v.date);
    pvtest::Set(pItem.Get(), &ITEWPluginData::SetText, text.Get());
    pvtest::Set(pItem.Get(), &ITEWPluginData::SetSender, sender.Get());
    pvtest::Set(pItem.Get(), &ITEWPluginData::SetTime, time.v);
    return pvtest::SaveLinked(pStore, pItem.Get(), szDiscussion);
  }
  int32_t Save(const std::string& text) { return Save(Message{text}, m_pStore.Get()); }

  // A failed ASSERT leaves only this helper, not the test that called it; the checks after the
  // call still run.
  void List(const char* szDiscussion = kDiscussionId) {
    m_dlg.SetStoreOwner(kPluginClass);
    ASSERT_TRUE(m_dlg.ShowList(nullptr, FALSE)) << m_dlg.GetLastErrorText();
    // Clicks and item rectangles need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget*>(m_dlg.GetSafeHwnd())));
    pvtest::CTestVariant id(szDiscussion);
    m_dlg.LoadList(&id);
  }
  // Each row as "heading | text".
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int n = 0; n < m_dlg.GetListBox().GetEntryCount(); ++n) {
      const MsgListItem& entry = *m_dlg.GetListBox().GetEntry(n);
      rows.push_back(std::string(entry.szTitle) + " | " + entry.szText);
    }
    return rows;
  }
  // Read apart from the rows, so that comparing both with the same order shows that row n and key
  // n belong together. A key that is not a VT_I4 comes out as -1.
  std::vector<int32_t> ListedKeys() {
    std::vector<int32_t> keys;
    for (UINT n = 0; n < m_dlg.GetKeyCount(); ++n) keys.push_back(KeyNumber(m_dlg.GetKey(n)));
    return keys;
  }

  std::vector<int32_t> m_activated;
  CLivenessGuard m_guard;
  pvtest::CLogCapture m_log;
  std::filesystem::path m_folder;
  // Given up with ExternalRelease in TearDown, not with delete.
  CHostStoreManager* m_pManager = nullptr;
  ComPtr<ITEWPluginDataStore> m_pStore;
  // Declared last, so it is destroyed before the store reference, the log capture and the guard.
  CDiscussMsgList m_dlg;
};

TEST_F(StoreIntegrationTest, SavedItemsShowNewestFirstWithTheirSendersAndTexts) {
  m_host.UserInfo().AddUser("88.0.1", 88, "王小明");
  m_host.UserInfo().AddUser("89.0.1", 89, "Alice");
  // SYSTEMTIME puts the day of the week before the day, so 2026, 12, 0, 22 is 22 December. No user
  // is added for 77.0.1, which leaves the parentheses of its heading empty.
  const Message messages[] = {
      {"大家早上好，今天下午三点开会。", "88.0.1", {2026, 12, 0, 22, 9, 2, 11, 0}},
      {"Good morning! Which room?", "89.0.1", {2026, 12, 0, 22, 9, 3, 40, 0}},
      {"From someone the host does not know.", "77.0.1", {2026, 12, 0, 22, 10, 0, 3, 0}},
  };
  std::vector<int32_t> saved;
  for (const Message& message : messages) saved.push_back(Save(message, m_pStore.Get()));
  List();
  EXPECT_EQ(m_dlg.GetDataStore(), m_pStore.Get()) << "the plug-in class's store of the host";
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "2026-12-22 10:00:03 () | From someone the host does not know.",
                        "2026-12-22 09:03:40 (Alice) | Good morning! Which room?",
                        "2026-12-22 09:02:11 (王小明) | 大家早上好，今天下午三点开会。",
                    }));
  EXPECT_EQ(ListedKeys(), (std::vector<int32_t>{saved[2], saved[1], saved[0]}));
}

TEST_F(StoreIntegrationTest, OfAHundredAndFiftyStoredItemsTheNewestHundredAreListed) {
  std::vector<int32_t> saved;
  // saved[n] is the key of "message n", which the expected keys below rely on.
  for (int n = 0; n < 150; ++n) saved.push_back(Save("message " + std::to_string(n)));
  List();
  ASSERT_EQ(m_dlg.GetListBox().GetCount(), 100);
  // Messages 149 down to 50, each row beside its own key.
  std::vector<std::string> rows;
  std::vector<int32_t> keys;
  for (int n = 149; n >= 50; --n) {
    rows.push_back("2004-03-05 14:07:09 () | message " + std::to_string(n));
    keys.push_back(saved[n]);
  }
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(ListedKeys(), keys);
}

TEST_F(StoreIntegrationTest, DeletingTheMiddleRowDeletesTheItemForGoodAndTheNextRowMovesUp) {
  const int32_t nOldest = Save("oldest");
  const int32_t nMiddle = Save("middle");
  const int32_t nNewest = Save("newest");
  List();
  m_dlg.OnItemActivated.Subscribe(this, &StoreIntegrationTest::OnActivated, &m_guard);

  m_dlg.GetListBox().SetCurSel(1);
  m_dlg.SendMessage(WM_COMMAND, CMsgListDlg::ID_MSGLIST_DELETE);
  ASSERT_EQ(m_dlg.GetListBox().GetCount(), 2);
  EXPECT_EQ(ListedKeys(), (std::vector<int32_t>{nNewest, nOldest}));

  // The host started again: a connection of its own, which sees only what was committed.
  {
    auto* pAgain = new CHostStoreManager(m_folder.string());
    ComPtr<ITEWPluginDataStore> pStore;
    EXPECT_EQ(pAgain->GetStore(kPluginClass, pStore.Put()), S_OK);
    if (pStore) {
      EXPECT_EQ(pvtest::KeysOf(pStore.Get(), kDiscussionId),
                (std::vector<int32_t>{nNewest, nOldest}));
      EXPECT_FALSE(pvtest::Fetch(pStore.Get(), nMiddle)) << "the deletion was committed";
    }
    pStore.Reset();
    pAgain->ExternalRelease();
  }

  // The user double-clicks the second row: the key of the former third.
  auto* pList = qobject_cast<QListWidget*>(m_dlg.GetListBox().GetWidget());
  ASSERT_NE(pList, nullptr);
  RECT rc{};
  m_dlg.GetListBox().GetItemRect(1, &rc);
  QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {},
                     QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
  EXPECT_EQ(m_activated, std::vector<int32_t>{nOldest});
  m_dlg.OnItemActivated.Unsubscribe(this, &StoreIntegrationTest::OnActivated);
}

TEST_F(StoreIntegrationTest, ItemsOfAnotherDiscussionOrAnotherPlugInNeverAppear) {
  ComPtr<ITEWPluginDataStore> pOtherStore;
  ASSERT_EQ(m_pManager->GetStore(kOtherPluginClass, pOtherStore.Put()), S_OK);
  Save("ours, first");
  Save(Message{"another discussion's"}, m_pStore.Get(), kOtherDiscussionId);
  Save(Message{"another plug-in's, same discussion"}, pOtherStore.Get());
  Save("ours, second");
  // The last item saved belongs to the other discussion, so a list that merely took the newest
  // items would show it on top.
  Save(Message{"another discussion's, newest"}, m_pStore.Get(), kOtherDiscussionId);
  List();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2004-03-05 14:07:09 () | ours, second",
                                              "2004-03-05 14:07:09 () | ours, first"}));

  pvtest::CTestVariant other(kOtherDiscussionId);
  // Loading again in the same window replaces the rows; none of the first discussion's remain.
  m_dlg.LoadList(&other);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"2004-03-05 14:07:09 () | another discussion's, newest",
                                      "2004-03-05 14:07:09 () | another discussion's"}));
}

}  // namespace
}  // namespace pvtest
