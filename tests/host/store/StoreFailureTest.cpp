// The data store when the database fails under it: a full disk that takes the open transaction
// with it. Each failure is answered and logged, and no change is lost without a word.
#include "host/store/HostStoreManager.h"
#include "host/store/StoreDatabase.h"
#include "tests/host/store/StoreTestSupport.h"

#include <sqlite3.h>

#include <algorithm>

namespace storetest {
namespace {

class StoreFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = MakeTestFolder();
    Open();
  }
  void TearDown() override {
    Close();
    fs::remove_all(m_folder);
  }
  void Open() {
    m_pManager = new CHostStoreManager(m_folder.string());
    ASSERT_TRUE(m_pManager->IsOpen());
    ASSERT_EQ(m_pManager->GetStore(kOwnerA, m_pStore.Put()), S_OK);
  }
  void Close() {
    m_pStore.Reset();
    if (m_pManager) m_pManager->ExternalRelease();
    m_pManager = nullptr;
  }
  void Reopen() {
    Close();
    Open();
  }
  ITEWPluginDataStore* Store() { return m_pStore.Get(); }
  sqlite3* Connection() { return m_pManager->DatabaseForTests().ConnectionForTests(); }
  void Exec(const char* szSql) {
    char* szError = nullptr;
    ASSERT_EQ(sqlite3_exec(Connection(), szSql, nullptr, nullptr, &szError), SQLITE_OK)
        << szSql << ": " << (szError ? szError : "");
    sqlite3_free(szError);
  }
  // Whether a line of the log so far contains text.
  bool Logged(const std::string& text) const {
    return std::any_of(m_log.Lines().begin(), m_log.Lines().end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

  CLogCapture m_log;
  fs::path m_folder;
  CHostStoreManager* m_pManager = nullptr;
  ComPtr<ITEWPluginDataStore> m_pStore;
};

ComPtr<ITEWPluginData> ItemWithBody(std::size_t nBytes) {
  auto item = NewItem();
  CVariantHolder body;
  body.v = Bytes(std::string(nBytes, '\x5A'));
  Set(item.Get(), &ITEWPluginData::SetBody, body.v);
  return item;
}

// A full disk rolls the whole open transaction back: the save that met it fails, and the next
// Commit tells the owner that its earlier save is gone too, instead of answering success.
TEST_F(StoreFailureTest, ASaveLostWithTheOpenTransactionMakesTheNextCommitFail) {
  const int32_t nKept = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  CVariantHolder pending, discussion;
  discussion.v = Text(kDiscussionA);
  ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &pending.v), S_OK);
  ASSERT_EQ(Store()->LinkDataItem(pending.v, discussion.v), S_OK);

  // The database may grow no further than it is now (a limit below its size is taken as that).
  Exec("PRAGMA max_page_count = 1");
  CVariantHolder big;
  EXPECT_EQ(Store()->SaveDataItem(ItemWithBody(1 << 20).Get(), &big.v), E_FAIL);
  EXPECT_EQ(big.v.vt, VT_EMPTY);
  EXPECT_TRUE(Logged("the changes since the last commit are lost"));
  EXPECT_EQ(Store()->Commit(), E_FAIL);
  EXPECT_EQ(Store()->Commit(), S_OK);  // told once

  // The store goes on; the lost item's key is not given again, so a key the owner still holds
  // names nothing rather than another item.
  Exec("PRAGMA max_page_count = 1073741823");
  const int32_t nAfter = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  EXPECT_GT(nAfter, pending.v.lVal);
  Reopen();
  EXPECT_FALSE(Fetch(Store(), pending.v.lVal));
  EXPECT_TRUE(Fetch(Store(), nKept));
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), (std::vector<int32_t>{nAfter, nKept}));
}

}  // namespace
}  // namespace storetest
