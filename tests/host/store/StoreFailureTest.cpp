// The data store when the database fails under it: a full disk that takes the open transaction
// with it, a step that fails half-way, a database another connection holds, a page of keys that
// cannot be read. Each failure is answered and logged, and no change is lost without a word.
#include "host/store/HostStoreManager.h"
#include "host/store/StoreDatabase.h"
#include "tests/host/store/StoreTestSupport.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace pvtest {
namespace {

class StoreFailureTest : public StoreFixture {
 protected:
  sqlite3* Connection() { return m_pManager->DatabaseForTests().ConnectionForTests(); }
  void Exec(const char* szSql) {
    char* szError = nullptr;
    ASSERT_EQ(sqlite3_exec(Connection(), szSql, nullptr, nullptr, &szError), SQLITE_OK)
        << szSql << ": " << (szError ? szError : "");
    sqlite3_free(szError);
  }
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

// A key handed out in a transaction that was never committed names nothing, and no later item
// either, also when the store is closed before it writes again: the key floor is in the file.
TEST_F(StoreFailureTest, AKeyGivenBeforeACommitThatFailedIsNeverGivenAgain) {
  const struct {
    const char* szName;
    std::function<void()> fail;  // after the save; the store is closed next
    const char* szLogged;
  } kCases[] = {
      {"a commit lost to a full disk",
       [this] {
         Exec("PRAGMA max_page_count = 1");
         CVariantHolder big;
         EXPECT_EQ(Store()->SaveDataItem(ItemWithBody(1 << 20).Get(), &big.v), E_FAIL);
         EXPECT_EQ(Store()->Commit(), E_FAIL);
       },
       "the changes since the last commit are lost"},
      {"a commit lost while another program holds the file, until the store closes",
       [this] {
         Exec("PRAGMA max_page_count = 1");
         CVariantHolder big;
         EXPECT_EQ(Store()->SaveDataItem(ItemWithBody(1 << 20).Get(), &big.v), E_FAIL);
         sqlite3* pOther = nullptr;
         ASSERT_EQ(sqlite3_open((m_folder / kDataStoreFileName).c_str(), &pOther), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
         EXPECT_EQ(Store()->Commit(), E_FAIL);
         sqlite3_exec(pOther, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(pOther);
       },
       "cannot keep the keys up to "},
      {"no commit before closing", [] {}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.szName);
    const int32_t nKept = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
    CVariantHolder given;
    ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &given.v), S_OK);
    c.fail();
    EXPECT_TRUE(Logged(c.szLogged));
    Reopen();
    EXPECT_FALSE(Fetch(Store(), given.v.lVal));
    EXPECT_TRUE(Fetch(Store(), nKept));
    EXPECT_GT(SaveLinked(Store(), NewItem().Get(), kDiscussionA), given.v.lVal);
  }
}

// A delete is three statements; when the last fails, the first two are undone and the rest of the
// open transaction stays. Here for an item whose links are all written and one whose first
// filing is still in its own row.
TEST_F(StoreFailureTest, ADeleteThatFailsHalfWayLeavesTheItemWithEveryLink) {
  CVariantHolder a, b;
  a.v = Text(kDiscussionA);
  b.v = Text(kDiscussionB);
  const int32_t nBehind = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  for (int i = 0; i < kFilingsBehind + 2; ++i) SaveLinked(Store(), NewItem().Get(), kDiscussionB);
  const int32_t nAhead = SaveLinked(Store(), NewItem().Get(), kDiscussionA);
  for (int32_t nKey : {nBehind, nAhead}) {
    CVariantHolder key;
    key.v = Int(nKey);
    ASSERT_EQ(Store()->LinkDataItem(key.v, b.v), S_OK);
  }
  ASSERT_EQ(Store()->Commit(), S_OK);
  const std::vector<int32_t> before = KeysOf(Store(), kDiscussionB);

  CVariantHolder pending;
  ASSERT_EQ(Store()->SaveDataItem(NewItem().Get(), &pending.v), S_OK);
  Exec(
      "CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON main.items "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  for (int32_t nKey : {nBehind, nAhead}) {
    SCOPED_TRACE(nKey);
    CVariantHolder key;
    key.v = Int(nKey);
    EXPECT_EQ(Store()->DeleteDataItem(b.v, key.v), E_FAIL);
    EXPECT_TRUE(Fetch(Store(), nKey));
  }
  EXPECT_TRUE(Logged("deleting an item failed"));
  EXPECT_FALSE(Logged("lost"));
  Exec("DROP TRIGGER refuse_delete");
  ASSERT_EQ(Store()->Commit(), S_OK);
  Reopen();
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), (std::vector<int32_t>{nAhead, nBehind}));
  EXPECT_EQ(KeysOf(Store(), kDiscussionB), before);
  EXPECT_TRUE(Fetch(Store(), pending.v.lVal));
}

// The links of the newest items are written in one step with the mark of how far they go. When
// that step fails, the mark stays, the filings stay in the items' rows where queries find them,
// and a later save writes the links.
TEST_F(StoreFailureTest, LinksThatCannotBeWrittenInOneGoLeaveTheFilingsFound) {
  Exec(
      "CREATE TEMP TRIGGER refuse_links BEFORE INSERT ON main.links "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  std::vector<int32_t> keys;
  for (int i = 0; i < kFilingsBehind + 10; ++i)
    keys.push_back(SaveLinked(Store(), NewItem().Get(), kDiscussionA));
  EXPECT_TRUE(Logged("linking the newest items failed"));
  EXPECT_FALSE(Logged("lost"));
  std::reverse(keys.begin(), keys.end());
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), keys);

  Exec("DROP TRIGGER refuse_links");
  keys.insert(keys.begin(), SaveLinked(Store(), NewItem().Get(), kDiscussionA));
  Reopen();
  EXPECT_EQ(KeysOf(Store(), kDiscussionA), keys);
  sqlite3_stmt* pStmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(Connection(), "SELECT count(*) FROM links", -1, &pStmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(pStmt), SQLITE_ROW);
  EXPECT_GT(sqlite3_column_int(pStmt, 0), 0);  // written once the step could be
  sqlite3_finalize(pStmt);
}

// Another program holding the database for writing: the write fails after the busy wait, with a
// line in the log, and the store writes again once the database is free.
TEST_F(StoreFailureTest, ADatabaseHeldByAnotherWriterFailsTheWriteAndIsLogged) {
  sqlite3* pOther = nullptr;
  ASSERT_EQ(sqlite3_open((m_folder / kDataStoreFileName).c_str(), &pOther), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  CVariantHolder key;
  EXPECT_EQ(Store()->SaveDataItem(NewItem().Get(), &key.v), E_FAIL);
  EXPECT_EQ(key.v.vt, VT_EMPTY);
  EXPECT_TRUE(Logged("cannot begin a transaction"));
  EXPECT_EQ(Store()->Commit(), S_OK);  // nothing was open, nothing lost
  ASSERT_EQ(sqlite3_exec(pOther, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(pOther);
  EXPECT_NE(SaveLinked(Store(), NewItem().Get(), kDiscussionA), 0);
}

// A later page of a query that cannot be read: the keys already read are handed out, short of
// what was asked, and the rest come once the database reads again.
TEST_F(StoreFailureTest, ALaterPageThatCannotBeReadStillGivesTheKeysReadBefore) {
  std::vector<int32_t> keys;
  for (int i = 0; i < 300; ++i) keys.push_back(SaveLinked(Store(), NewItem().Get(), kDiscussionA));
  std::reverse(keys.begin(), keys.end());
  CVariantHolder id;
  id.v = Text(kDiscussionA);
  ComPtr<IUnknown> result, enumObject;
  ASSERT_EQ(Store()->QueryDataItems(id.v, result.Put()), S_OK);
  auto query = ComPtr<ITEWPluginDataQuery>::Query(result.Get(), IID_ITEWPluginDataQuery);
  ASSERT_EQ(query->GetEnumerator(enumObject.Put()), S_OK);
  auto keyEnum = ComPtr<IEnumVARIANT>::Query(enumObject.Get(), IID_IEnumVARIANT);

  // Every statement from now on is interrupted.
  sqlite3_progress_handler(
      Connection(), 1, [](void*) { return 1; }, nullptr);
  std::vector<VARIANT> batch(400);
  ULONG nFetched = 0;
  ASSERT_EQ(keyEnum->Next(200, batch.data(), &nFetched), S_FALSE);
  ASSERT_GT(nFetched, 0u);
  ASSERT_LT(nFetched, 200u);
  std::vector<int32_t> seen;
  for (ULONG i = 0; i < nFetched; ++i) seen.push_back(batch[i].lVal);
  EXPECT_EQ(keyEnum->Next(1, batch.data(), &nFetched), E_FAIL);  // nothing known is left
  EXPECT_EQ(nFetched, 0u);
  EXPECT_TRUE(Logged("reading a discussion's keys failed"));

  sqlite3_progress_handler(Connection(), 0, nullptr, nullptr);
  ASSERT_EQ(keyEnum->Next(400, batch.data(), &nFetched), S_FALSE);
  for (ULONG i = 0; i < nFetched; ++i) seen.push_back(batch[i].lVal);
  EXPECT_EQ(seen, keys);
}

}  // namespace
}  // namespace pvtest
