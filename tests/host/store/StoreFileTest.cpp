// The data store's file: what is refused at open and left untouched, and where the file lives.
#include "host/store/HostStoreManager.h"
#include "host/store/StoreDatabase.h"
#include "host/store/StoreStatement.h"
#include "host/store/StoredItem.h"
#include "host/store/UserFolder.h"
#include "tests/host/store/StoreTestSupport.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

namespace pvtest {
namespace {

// An item of a store of an earlier schema: the item, where it was filed first (none: not filed)
// and where else.
struct CEarlierItem {
  // Held by reference count, so the test can compare the item later with what the upgraded store
  // gives back for it.
  ComPtr<ITEWPluginData> item;
  // Goes into the discussion column of the item's own row, and for version 2 into links as well.
  // Both names are borrowed pointers and must outlive the struct; the callers here pass constants.
  const char* szFirst = nullptr;
  // Goes into links alone, in both versions; null writes no row for it.
  const char* szAlso = nullptr;
};

// The tables of schema versions 1 and 2. Version 1 also had an index by discussion over the
// items' first filings and no filed_up_to; version 2 had every filing of its items in links.
constexpr const char* kColumnTables = R"(
CREATE TABLE items(
  id INTEGER PRIMARY KEY,
  owner TEXT NOT NULL,
  discussion TEXT,
  time BLOB NOT NULL,
  aux BLOB NOT NULL,
  target BLOB NOT NULL,
  sender BLOB NOT NULL,
  extra_ids BLOB NOT NULL,
  text BLOB NOT NULL,
  body BLOB NOT NULL,
  files BLOB NOT NULL,
  result_value BLOB NOT NULL,
  state INTEGER NOT NULL,
  result_code INTEGER NOT NULL);
CREATE TABLE links(
  owner TEXT NOT NULL,
  discussion TEXT NOT NULL,
  item INTEGER NOT NULL,
  PRIMARY KEY(owner, discussion, item)) WITHOUT ROWID;
CREATE INDEX links_by_item ON links(item);
CREATE TABLE key_floor(id INTEGER NOT NULL);
INSERT INTO key_floor VALUES(0);
)";
// Run once the items are in. The index is partial: an item with a null discussion has no entry in
// it.
constexpr const char* kVersion1Rest = R"(
CREATE INDEX items_by_discussion ON items(owner, discussion, id) WHERE discussion IS NOT NULL;
PRAGMA user_version = 1;
)";
// Must run after the items are inserted, because the mark is taken from the highest key at that
// moment: 150 items give 150, an empty table gives 0 through coalesce.
constexpr const char* kVersion2Rest = R"(
CREATE TABLE filed_up_to(id INTEGER NOT NULL);
INSERT INTO filed_up_to SELECT coalesce(max(id), 0) FROM items;
PRAGMA user_version = 2;
)";

class StoreFileTest : public testing::Test {
 public:
  void SetUp() override { m_folder = MakeTestFolder(); }
  void TearDown() override { fs::remove_all(m_folder); }
  // Has to be the name the manager opens inside its folder, since the helpers write the file
  // behind its back.
  fs::path File() const { return m_folder / "datastore.sqlite"; }

  // A store of some size, committed and closed.
  void MakeStore() {
    auto* pManager = new CHostStoreManager(m_folder.string());
    ComPtr<ITEWPluginDataStore> store;
    ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
    // Fifty bodies of 3000 bytes make 150000 bytes, so the file is sure to run well past its first
    // page, which the damage case relies on. In the new store the items get the keys 1 to 50.
    for (int i = 0; i < 50; ++i) {
      auto item = NewItem();
      CVariantHolder body;
      body.v = Bytes(std::string(3000, char('a' + i % 26)));
      Set(item.Get(), &ITEWPluginData::SetBody, body.v);
      SaveLinked(store.Get(), item.Get(), kDiscussionA);
    }
    // The store reference goes before the manager, so that nothing holds the database when the
    // caller edits or copies the file.
    store.Reset();
    pManager->ExternalRelease();
  }

  // A store as the builds of an earlier schema wrote it, holding items (in key order, from 1)
  // of owner A: version 1 or 2, both with each byte field in a column of its own.
  void MakeColumnStore(int nVersion, const std::vector<CEarlierItem>& items);

  // Scribbles over the header of a page of the file (numbered from 1, of 4096 bytes).
  void DamagePage(int64_t nPage) {
    std::fstream f(File(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((nPage - 1) * 4096);
    const std::string junk(32, '\xEE');
    f.write(junk.data(), std::streamsize(junk.size()));
  }

  int64_t RootPage(const char* szName) {
    sqlite3* db = nullptr;
    sqlite3_stmt* pStmt = nullptr;
    int64_t nPage = 0;
    EXPECT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &pStmt,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(pStmt, 1, szName, -1, SQLITE_STATIC);
      if (sqlite3_step(pStmt) == SQLITE_ROW) nPage = sqlite3_column_int64(pStmt, 0);
    }
    sqlite3_finalize(pStmt);
    sqlite3_close(db);
    EXPECT_GT(nPage, 1) << szName;
    return nPage;
  }

  // Opens the store with file modes binding, saves an item under discussion A, finds it there
  // after the nItems of MakeStore (or none), and calls whileOpen, all without a line in the log.
  void ExpectServing(std::size_t nItems, const std::function<void()>& whileOpen = {}) {
    CFileModesBind modes;
    CLogCapture log;
    auto* pManager = new CHostStoreManager(m_folder.string());
    ComPtr<ITEWPluginDataStore> store;
    EXPECT_TRUE(pManager->IsOpen());
    EXPECT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
    EXPECT_NE(SaveLinked(store.Get(), NewItem().Get(), kDiscussionA), 0);
    EXPECT_EQ(KeysOf(store.Get(), kDiscussionA).size(), nItems + 1);
    if (whileOpen) whileOpen();
    store.Reset();
    pManager->ExternalRelease();
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  }

  // Works on a connection of its own, so it is meant for a time when no manager has the file open.
  // A missing file is created, which is how the case of another program's database gets one.
  void RunSql(const char* szSql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    // EXPECT and not ASSERT: a failed statement must still reach the close below. For several
    // statements in one string, sqlite3_exec stops at the first that fails.
    EXPECT_EQ(sqlite3_exec(db, szSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

 protected:
  fs::path m_folder;
};

void StoreFileTest::MakeColumnStore(int nVersion, const std::vector<CEarlierItem>& items) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode = WAL; BEGIN", nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, kColumnTables, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* pItem = nullptr;
  sqlite3_stmt* pLink = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO items(owner, discussion, time, aux, target, sender, "
                               "extra_ids, text, body, files, result_value, state, result_code) "
                               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                               -1, &pItem, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO links VALUES(?1, ?2, ?3)", -1, &pLink, nullptr),
            SQLITE_OK);
  const std::string owner = ToGuidKey(kOwnerA);
  const auto link = [&](const char* szDiscussion, int64_t nKey) {
    sqlite3_bind_text(pLink, 1, owner.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(pLink, 2, szDiscussion, -1, SQLITE_STATIC);
    sqlite3_bind_int64(pLink, 3, nKey);
    EXPECT_EQ(sqlite3_step(pLink), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_reset(pLink);
  };
  for (const CEarlierItem& earlier : items) {
    CStoredItem stored;
    ASSERT_EQ(ReadStoredItem(earlier.item.Get(), &stored), S_OK);
    sqlite3_bind_text(pItem, 1, owner.c_str(), -1, SQLITE_STATIC);
    if (earlier.szFirst)
      sqlite3_bind_text(pItem, 2, earlier.szFirst, -1, SQLITE_STATIC);
    else
      sqlite3_bind_null(pItem, 2);
    for (std::size_t i = 0; i < kStoredFieldCount; ++i)
      sqlite3_bind_blob64(pItem, int(i) + 3, stored.fields[i].data(), stored.fields[i].size(),
                          SQLITE_STATIC);
    sqlite3_bind_int(pItem, 12, stored.nState);
    sqlite3_bind_int(pItem, 13, stored.nResultCode);
    ASSERT_EQ(sqlite3_step(pItem), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_reset(pItem);
    const int64_t nKey = sqlite3_last_insert_rowid(db);
    if (nVersion == 2 && earlier.szFirst) link(earlier.szFirst, nKey);
    if (earlier.szAlso) link(earlier.szAlso, nKey);
  }
  sqlite3_finalize(pItem);
  sqlite3_finalize(pLink);
  ASSERT_EQ(
      sqlite3_exec(db, nVersion == 1 ? kVersion1Rest : kVersion2Rest, nullptr, nullptr, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Items of every kind of field for a store of an earlier schema: a message, a result with files
// as an array, an unfiled item first.
std::vector<CEarlierItem> EarlierItems(int nCount) {
  // The choices depend on i alone, so a count of 3 gives the first three items of a count of 150.
  // The moduli differ, so that the kinds of field meet in varying combinations.
  std::vector<CEarlierItem> items;
  for (int i = 0; i < nCount; ++i) {
    CEarlierItem earlier;
    earlier.item = NewItem();
    ITEWPluginData* p = earlier.item.Get();
    CVariantHolder target, sender, text, body, files, result;
    target.v = Text("{11111111-2222-3333-4444-555555555555}.0.4");
    sender.v = Int(1000 + i);
    text.v = Text(("message " + std::to_string(i) + " — Grüße").c_str());
    // The bodies run from 10 bytes (i % 7 is 0) to 610 (i % 7 is 6). The closing zero byte is
    // added as a string of its own because a literal would end at it; a field handled as C text
    // would lose it.
    body.v = Bytes("\x01{\\rtf1 " + std::string(std::size_t(i % 7) * 100, 'w') + "}" +
                   std::string(1, '\0'));
    // Items 0, 3, 6, ... carry an array of two paths and the others an empty string, so both
    // shapes of this field have to come through.
    files.v = i % 3 == 0 ? TextArray({"/a/one.rtf", "/b/two three.zip"}) : Text("");
    Set(p, &ITEWPluginData::SetTarget, target.v);
    Set(p, &ITEWPluginData::SetSender, sender.v);
    Set(p, &ITEWPluginData::SetText, text.v);
    Set(p, &ITEWPluginData::SetBody, body.v);
    Set(p, &ITEWPluginData::SetFiles, files.v);
    p->SetState(i % 5);
    if (i % 4 == 1) {
      // The result is set through the item's second interface. Items 1, 5, 9, ... get one, with a
      // negative code that must keep its sign in the integer column.
      auto control = ComPtr<ITEWPluginDataControl>::Query(p, IID_ITEWPluginDataControl);
      result.v = Text("refused");
      control->SetResult(-2147467259, result.v);
    }
    // Item 0, key 1, stays unfiled, so no query lists it and it can only be reached by its key.
    if (i > 0) earlier.szFirst = kDiscussionA;
    // Items 1, 11, 21, ... are filed twice. None of them is item 0, so an item with a second
    // filing also has a first.
    if (i % 10 == 1) earlier.szAlso = kDiscussionB;
    items.push_back(std::move(earlier));
  }
  return items;
}

struct RefusedCase {
  const char* szName;
  // Leaves the file to be refused at File(), in a folder that is empty when it is called.
  std::function<void(StoreFileTest&)> make;
  const char* szReason;  // in the log line
};

TEST_F(StoreFileTest, AFileThatCannotServeIsRefusedLoggedAndLeftAsItWas) {
  const RefusedCase kCases[] = {
      {"not a database",
       [](StoreFileTest& t) {
         std::ofstream(t.File(), std::ios::binary)
             << "These are the user's notes, not a database. " << std::string(2000, 'x');
       },
       "is not a database"},
      {"a short file that is not a database",
       [](StoreFileTest& t) { std::ofstream(t.File(), std::ios::binary) << "hello"; },
       "is not a database"},
      {"a damaged database",
       [](StoreFileTest& t) {
         t.MakeStore();
         t.DamagePage(2);  // where the items' table begins
       },
       "is damaged"},
      {"a newer schema",
       [](StoreFileTest& t) {
         t.MakeStore();
         t.RunSql("PRAGMA user_version = 4");
       },
       "schema version 4"},
      {"another program's database",
       [](StoreFileTest& t) {
         t.RunSql("CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('x')");
       },
       "another program"},
      {"a store without its tables",
       [](StoreFileTest& t) {
         t.MakeStore();
         // In the rollback journal, so that switching it to the store's journal would show.
         t.RunSql("PRAGMA journal_mode = DELETE; DROP TABLE links");
       },
       "does not have the tables"},
      {"a store of schema version 1 without its tables",
       [](StoreFileTest& t) {
         t.MakeColumnStore(1, EarlierItems(3));
         t.RunSql("PRAGMA journal_mode = DELETE; DROP INDEX items_by_discussion");
       },
       "does not have the tables of schema version 1"},
      {"a store of schema version 2 without its tables",
       [](StoreFileTest& t) {
         t.MakeColumnStore(2, EarlierItems(3));
         t.RunSql("PRAGMA journal_mode = DELETE; ALTER TABLE items DROP COLUMN files");
       },
       "does not have the tables of schema version 2"},
      {"a store of schema version 2 damaged where its upgrade does not read",
       [](StoreFileTest& t) {
         t.MakeColumnStore(2, EarlierItems(3));
         t.DamagePage(t.RootPage("links_by_item"));
       },
       "is damaged"},
      {"a store of schema version 2 that could not serve once upgraded",
       [](StoreFileTest& t) {
         t.MakeColumnStore(2, EarlierItems(3));
         t.RunSql("PRAGMA journal_mode = DELETE; DROP TABLE filed_up_to");
       },
       "does not have the tables of schema version 2"},
  };
  for (const RefusedCase& c : kCases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    c.make(*this);
    const std::string before = ReadWholeFile(File());
    ASSERT_FALSE(before.empty());
    const std::vector<std::string> names = NamesIn(m_folder);
    {
      CLogCapture log;
      auto* pManager = new CHostStoreManager(m_folder.string());
      EXPECT_FALSE(pManager->IsOpen());
      ASSERT_EQ(log.Lines().size(), 1u);
      const std::string& line = log.Lines()[0];
      EXPECT_EQ(line.rfind("tewhost: ", 0), 0u) << line;
      EXPECT_NE(line.find(File().string()), std::string::npos) << line;
      EXPECT_NE(line.find(c.szReason), std::string::npos) << line;

      // A store is still given, and every operation of it fails.
      ComPtr<ITEWPluginDataStore> store;
      ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
      auto item = NewItem();
      CVariantHolder key, discussion, one;
      discussion.v = Text(kDiscussionA);
      one.v = Int(1);
      EXPECT_EQ(store->SaveDataItem(item.Get(), &key.v), E_FAIL);
      EXPECT_EQ(key.v.vt, VT_EMPTY);
      EXPECT_EQ(store->LinkDataItem(one.v, discussion.v), E_FAIL);
      ComPtr<ITEWPluginData> fetched;
      EXPECT_EQ(store->GetDataItem(one.v, 0, fetched.Put()), E_FAIL);
      EXPECT_FALSE(fetched);
      EXPECT_EQ(store->DeleteDataItem(discussion.v, one.v), E_FAIL);
      EXPECT_EQ(store->Commit(), E_FAIL);
      ComPtr<IUnknown> query;
      EXPECT_EQ(store->QueryDataItems(discussion.v, query.Put()), E_FAIL);
      EXPECT_FALSE(query);
      store.Reset();
      pManager->ExternalRelease();
      EXPECT_EQ(log.Lines().size(), 1u) << "one line, at open";
    }
    EXPECT_TRUE(ReadWholeFile(File()) == before) << "the file was changed";
    EXPECT_EQ(NamesIn(m_folder), names) << "no log is left beside a refused file";
  }
}

TEST_F(StoreFileTest, AFolderThatIsNotThereIsRefusedWithoutMakingIt) {
  CLogCapture log;
  auto* pManager = new CHostStoreManager((m_folder / "missing").string());
  EXPECT_FALSE(pManager->IsOpen());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("cannot be opened"), std::string::npos) << log.Lines()[0];
  pManager->ExternalRelease();
  // Looked at after the release, so neither opening nor closing may have made the folder.
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

TEST_F(StoreFileTest, AStoreOpensAgainAfterItsOwnSchemaWasMade) {
  MakeStore();
  // Capture begins after MakeStore, so the check at the end is about the second opening alone.
  CLogCapture log;
  auto* pManager = new CHostStoreManager(m_folder.string());
  EXPECT_TRUE(pManager->IsOpen());
  ComPtr<ITEWPluginDataStore> store;
  ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
  EXPECT_EQ(KeysOf(store.Get(), kDiscussionA).size(), 50u);
  store.Reset();
  pManager->ExternalRelease();
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StoreFileTest, AStoreOfAnEarlierSchemaIsUpgradedWithEveryItemAndFiling) {
  for (int nVersion : {1, 2}) {
    SCOPED_TRACE("schema version " + std::to_string(nVersion));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    const std::vector<CEarlierItem> items = EarlierItems(150);
    MakeColumnStore(nVersion, items);
    std::vector<int32_t> keysA, keysB;
    // Counts down because queries give the newest key first. With 150 items keysA is 150 down to
    // 2, as key 1 is unfiled, and keysB is 142, 132, ... 2.
    for (int32_t nKey = int32_t(items.size()); nKey >= 1; --nKey) {
      if (items[nKey - 1].szFirst) keysA.push_back(nKey);
      if (items[nKey - 1].szAlso) keysB.push_back(nKey);
    }

    CLogCapture log;
    // The first turn upgrades the file and then changes it; the second has to find both the
    // upgraded items and those changes.
    for (int nOpening = 0; nOpening < 2; ++nOpening) {
      SCOPED_TRACE(nOpening == 0 ? "upgraded" : "opened again");
      auto* pManager = new CHostStoreManager(m_folder.string());
      EXPECT_TRUE(pManager->IsOpen());
      ComPtr<ITEWPluginDataStore> store;
      ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
      EXPECT_EQ(KeysOf(store.Get(), kDiscussionA, 7), keysA);
      EXPECT_EQ(KeysOf(store.Get(), kDiscussionB), keysB);
      // Goes by key and not by query, so the unfiled item is compared as well.
      for (std::size_t i = 0; i < items.size(); ++i) {
        auto fetched = Fetch(store.Get(), int32_t(i + 1));
        ASSERT_TRUE(fetched) << "item " << i + 1;
        EXPECT_TRUE(SameItem(items[i].item.Get(), fetched.Get())) << "item " << i + 1;
      }
      if (nOpening == 0) {
        // Filed now, the unfiled oldest item comes last under B; a new item goes after all.
        CVariantHolder first, b;
        first.v = Int(1);
        b.v = Text(kDiscussionB);
        ASSERT_EQ(store->LinkDataItem(first.v, b.v), S_OK);
        ASSERT_EQ(store->Commit(), S_OK);
        // The order follows the keys and not the time of filing: key 1, filed last of all, still
        // comes after 2.
        keysB.push_back(1);
        const int32_t nNewKey = SaveLinked(store.Get(), NewItem().Get(), kDiscussionA);
        // The upgrade must carry the numbering on: after 150 items the new one is 151.
        EXPECT_EQ(nNewKey, int32_t(items.size()) + 1);
        keysA.insert(keysA.begin(), nNewKey);
      }
      store.Reset();
      pManager->ExternalRelease();
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* pStmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT (SELECT user_version FROM pragma_user_version), "
                       "(SELECT count(*) FROM pragma_table_info('items')), "
                       "(SELECT freelist_count FROM pragma_freelist_count)",
                       -1, &pStmt, nullptr);
    ASSERT_EQ(sqlite3_step(pStmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(pStmt, 0), kStoreSchemaVersion);
    // The earlier table had 14 columns; with nine byte columns replaced by one, 14 - 9 + 1 leaves
    // 6.
    EXPECT_EQ(sqlite3_column_int64(pStmt, 1), 6) << "the byte columns are one block";
    // Pages emptied by rewriting the rows would stand on the free list unless the file was
    // compacted.
    EXPECT_EQ(sqlite3_column_int64(pStmt, 2), 0) << "the earlier rows' room was given back";
    sqlite3_finalize(pStmt);
    sqlite3_close(db);
  }
}

TEST_F(StoreFileTest, AnUpgradeThatAnotherProgramHoldsUpIsRefusedAndTriedAgainLater) {
  MakeColumnStore(2, EarlierItems(5));
  sqlite3* pOther = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &pOther), SQLITE_OK);
  // Takes the write lock at once. In WAL mode others can still read, so the manager gets as far as
  // seeing version 2 and is stopped only when it wants to write.
  ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string before = ReadWholeFile(File());
  {
    CLogCapture log;
    auto* pManager = new CHostStoreManager(m_folder.string());
    EXPECT_FALSE(pManager->IsOpen());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("cannot be upgraded from schema version 2 (database is locked)"),
              std::string::npos)
        << log.Lines()[0];
    pManager->ExternalRelease();
  }
  EXPECT_TRUE(ReadWholeFile(File()) == before) << "the file was changed";
  // Gives the write lock back without having changed anything, so the next opening meets the same
  // version 2 file.
  sqlite3_exec(pOther, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(pOther);

  CLogCapture log;
  auto* pManager = new CHostStoreManager(m_folder.string());
  EXPECT_TRUE(pManager->IsOpen());
  ComPtr<ITEWPluginDataStore> store;
  ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
  // Five items were made and the first is unfiled, which leaves four.
  EXPECT_EQ(KeysOf(store.Get(), kDiscussionA).size(), 4u);
  store.Reset();
  pManager->ExternalRelease();
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(StoreFileTest, AnItemWhoseStoredFieldsAreDamagedIsRefusedAndLogged) {
  MakeStore();
  const struct {
    const char* szName;
    const char* szFields;  // the new value of the item's fields, from what they were
  } kDamages[] = {
      {"the last byte cut off", "substr(fields, 1, length(fields) - 1)"},
      {"a byte after the last field", "fields || x'00'"},
      {"a length running past the end", "x'FFFFFFFF' || substr(fields, 5)"},
      {"no block at all", "x''"},
      {"nine fields, every one empty", "zeroblob(36)"},
      {"a text where the block belongs", "'fields'"},
  };
  for (std::size_t i = 0; i < std::size(kDamages); ++i) {
    const std::string sql = std::string("UPDATE items SET fields = ") + kDamages[i].szFields +
                            " WHERE id = " + std::to_string(i + 2);
    RunSql(sql.c_str());
  }

  CLogCapture log;
  auto* pManager = new CHostStoreManager(m_folder.string());
  ComPtr<ITEWPluginDataStore> store;
  ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
  for (std::size_t i = 0; i < std::size(kDamages); ++i) {
    SCOPED_TRACE(kDamages[i].szName);
    const int32_t nKey = int32_t(i + 2);
    CVariantHolder key;
    key.v = Int(nKey);
    ComPtr<ITEWPluginData> fetched;
    EXPECT_EQ(store->GetDataItem(key.v, 0, fetched.Put()), E_FAIL);
    EXPECT_FALSE(fetched);
    ASSERT_EQ(log.Lines().size(), i + 1);
    EXPECT_NE(log.Lines().back().find(" is damaged: the fields stored for item " +
                                      std::to_string(nKey) + " cannot be read"),
              std::string::npos)
        << log.Lines().back();
  }
  // The rest of the store serves as before.
  EXPECT_TRUE(Fetch(store.Get(), 1));
  EXPECT_EQ(KeysOf(store.Get(), kDiscussionA).size(), 50u);
  store.Reset();
  pManager->ExternalRelease();
}

// Damage that opening does not read is named when a statement meets it: that statement fails, a
// line of the log says the store is damaged, the store says so to the host, and the rest serves.
TEST_F(StoreFileTest, DamageFurtherInIsNamedWhereItIsMet) {
  MakeStore();
  const int64_t nPages = int64_t(fs::file_size(File()) / 4096);
  ASSERT_GT(nPages, 20);
  DamagePage(nPages / 2);  // a page of an item's row or its overflow

  CLogCapture log;
  auto* pManager = new CHostStoreManager(m_folder.string());
  ASSERT_TRUE(pManager->IsOpen());
  EXPECT_TRUE(pManager->Damage().empty());
  ComPtr<ITEWPluginDataStore> store;
  ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
  int nRefused = 0, nRead = 0;
  for (int32_t nKey = 1; nKey <= 50; ++nKey) {
    CVariantHolder key;
    key.v = Int(nKey);
    ComPtr<ITEWPluginData> item;
    const HRESULT hr = store->GetDataItem(key.v, 0, item.Put());
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << hr;
    ++(hr == S_OK ? nRead : nRefused);
  }
  EXPECT_GT(nRefused, 0);
  EXPECT_GT(nRead, 40);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_NE(log.Lines()[0].find("the data store " + File().string() + " is damaged: "),
            std::string::npos)
      << log.Lines()[0];
  EXPECT_EQ(pManager->Damage(), log.Lines()[0].substr(std::strlen("tewhost: ")));
  store.Reset();
  pManager->ExternalRelease();
}

// A store the user may not write is refused by name, not opened read-only to fail every save:
// nothing is made beside it, and once the user may write again it opens and serves.
TEST_F(StoreFileTest, AStoreTheUserMayNotWriteIsRefusedByNameAndLeftAlone) {
  const struct {
    const char* szName;
    bool bStore;      // the store is there
    fs::path locked;  // made read-only: the file or the folder
    const char* szReason;
  } kCases[] = {
      {"a read-only file", true, File(), " cannot be written by the user (Permission denied)"},
      {"a read-only folder", true, m_folder,
       " cannot be written: the user may not write in its folder"},
      {"a read-only folder without the file", false, m_folder,
       " cannot be written: the user may not write in its folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    if (c.bStore) MakeStore();
    const std::vector<std::string> names = NamesIn(m_folder);
    const std::string before = c.bStore ? ReadWholeFile(File()) : "";
    fs::permissions(c.locked,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    {
      CFileModesBind modes;
      CLogCapture log;
      auto* pManager = new CHostStoreManager(m_folder.string());
      EXPECT_FALSE(pManager->IsOpen());
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_NE(log.Lines()[0].find("the data store " + File().string() + c.szReason),
                std::string::npos)
          << log.Lines()[0];
      pManager->ExternalRelease();
    }
    fs::permissions(c.locked, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(NamesIn(m_folder), names) << "nothing is made beside it";
    EXPECT_TRUE(!c.bStore || ReadWholeFile(File()) == before) << "the file was changed";

    ExpectServing(c.bStore ? 50 : 0);
  }
}

// The store and its logs are the user's alone, however the umask or an earlier program left
// them; logs left read-only (by a program that opened the store while it was) are writable again.
TEST_F(StoreFileTest, TheStoreAndItsLogsArePrivateToTheUser) {
  const mode_t nOldMask = ::umask(022);
  const auto modeOf = [](const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
  };
  for (const mode_t nFound : {mode_t(0), mode_t(0644), mode_t(0444)}) {
    SCOPED_TRACE(nFound ? "found with mode " + std::to_string(nFound) : "new");
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    if (nFound) {
      MakeStore();
      // Logs kept by a connection that did not remove them at its end, as after a crash.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM items", nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
      ::chmod(File().c_str(), nFound | 0200);
      for (const char* szLog : {"-wal", "-shm"}) {
        ASSERT_TRUE(fs::exists(File().string() + szLog));
        ::chmod((File().string() + szLog).c_str(), nFound);
      }
    }
    ExpectServing(nFound ? 50 : 0, [&] {
      for (const char* szFile : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(File().string() + szFile), 0600u) << szFile;
    });
  }
  ::umask(nOldMask);
}

// The store follows no link and opens nothing but a regular file, so that it never writes, nor
// makes a database or a log, where a link points; what was refused is said.
TEST_F(StoreFileTest, ALinkOrAFileOfAnotherKindIsRefusedAndWhatItPointsToIsLeftAlone) {
  const fs::path elsewhere = m_folder / "elsewhere";
  const fs::path folder = m_folder / "user";
  const std::string file = (folder / kDataStoreFileName).string();
  const std::string kLink = " is a symbolic link, which the host does not follow";
  const struct {
    const char* szName;
    std::function<void()> make;
    std::string reason;
  } kCases[] = {
      {"a link to nothing", [&] { fs::create_symlink(elsewhere / "made.sqlite", file); }, kLink},
      {"a link to a store",
       [&] {
         (new CHostStoreManager(elsewhere.string()))->ExternalRelease();
         fs::create_symlink(elsewhere / kDataStoreFileName, file);
       },
       kLink},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", file); }, kLink},
      {"a folder", [&] { fs::create_directory(file); }, " is not a regular file"},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, " is not a regular file"},
      {"a link in place of its log",
       [&] { fs::create_symlink(elsewhere / "made.sqlite-wal", file + "-wal"); },
       " has " + file + "-wal beside it, which is a symbolic link"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(m_folder);
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    c.make();
    const std::vector<std::string> names = NamesIn(folder), namesElsewhere = NamesIn(elsewhere);
    CLogCapture log;
    auto* pManager = new CHostStoreManager(folder.string());
    EXPECT_FALSE(pManager->IsOpen());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("the data store " + file + c.reason), std::string::npos)
        << log.Lines()[0];
    pManager->ExternalRelease();
    EXPECT_EQ(NamesIn(folder), names);
    EXPECT_EQ(NamesIn(elsewhere), namesElsewhere);
  }
  EXPECT_FALSE(fs::exists("/dev/null-wal"));
  EXPECT_FALSE(fs::exists("/dev/null-journal"));
}

// Sets an environment variable for the scope, or unsets it, and puts it back.
class CEnvironment {
 public:
  CEnvironment(const char* szName, const char* szValue) : m_name(szName) {
    // The old value is copied before the variable is changed, because the pointer from getenv may
    // not outlive a setenv.
    if (const char* szOld = std::getenv(szName)) m_old = szOld;
    if (szValue)
      ::setenv(szName, szValue, 1);
    else
      ::unsetenv(szName);
  }
  ~CEnvironment() {
    if (m_old)
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }

 private:
  std::string m_name;
  // Empty when the variable was not set at all, which the destructor must tell from one set to an
  // empty string.
  std::optional<std::string> m_old;
};

TEST_F(StoreFileTest, TheUserFolderIsMadePrivateUnderTheDataHome) {
  // Neither folder exists yet, so the call under test has to make the whole path. The strings also
  // back the pointers in kCases and must outlive them.
  const std::string data = (m_folder / "data").string();
  const std::string home = (m_folder / "home").string();
  struct FolderCase {
    const char* szName;
    // Null means that the variable is unset for the case.
    const char* szDataHome;
    std::string expected;
  };
  const FolderCase kCases[] = {
      {"XDG_DATA_HOME", data.c_str(), data + "/tewhost/88/"},
      {"a relative XDG_DATA_HOME", "relative/data", home + "/.local/share/tewhost/88/"},
      {"no XDG_DATA_HOME", nullptr, home + "/.local/share/tewhost/88/"},
  };
  CEnvironment homeVar("HOME", home.c_str());
  for (const FolderCase& c : kCases) {
    SCOPED_TRACE(c.szName);
    // Lives for one turn of the loop, so the next case starts from the variable's original state.
    CEnvironment dataVar("XDG_DATA_HOME", c.szDataHome);
    std::string error;
    // The third case expects the folder the second one made, so a folder that is already there has
    // to be accepted too.
    EXPECT_EQ(HostUserFolder(88, &error), c.expected);
    EXPECT_EQ(error, "");
    struct stat info;
    ASSERT_EQ(::stat(c.expected.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must be open to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  // Saves the test's HOME and not the original. Locals are destroyed in reverse order, so homeVar
  // acts last and puts the original back.
  CEnvironment noHome("HOME", nullptr);
  CEnvironment noData("XDG_DATA_HOME", nullptr);
  std::string error;
  // With neither variable there is no place to derive the folder from: the answer is an empty
  // path, with the reason in error.
  EXPECT_EQ(HostUserFolder(88, &error), "");
  EXPECT_NE(error, "");
}

// The host's folders that exist already are made private as well, and one that is a link, or is
// not a folder, or not the user's, is refused with its reason, and what it points to is left alone.
TEST_F(StoreFileTest, TheUserFolderFoundIsMadePrivateOrRefused) {
  const fs::path data = m_folder / "data";
  const fs::path host = data / "tewhost";
  const fs::path user = host / "88";
  const fs::path elsewhere = m_folder / "elsewhere";
  CEnvironment dataVar("XDG_DATA_HOME", data.c_str());
  const auto modeOf = [](const fs::path& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
  };
  struct FolderCase {
    const char* szName;
    std::function<void()> make;
    std::string error;  // empty: the folder is given, private
  };
  std::vector<FolderCase> cases = {
      {"both open to everyone",
       [&] {
         fs::create_directories(user);
         ::chmod(host.c_str(), 0777);
         ::chmod(user.c_str(), 0755);
       },
       ""},
      {"a link to a folder",
       [&] {
         fs::create_directories(host);
         fs::create_symlink(elsewhere, user);
       },
       user.string() + " is a symbolic link, which the host does not follow for the user's folder"},
      {"tewhost a link to a folder", [&] { fs::create_symlink(elsewhere, host); },
       host.string() + " is a symbolic link, which the host does not follow for the user's folder"},
      {"a file", [&] { std::ofstream(host) << "x"; }, host.string() + " is not a folder"},
  };
  // Only a privileged test can give a folder to another user.
  if (::geteuid() == 0)
    cases.push_back({"another user's",
                     [&] {
                       fs::create_directories(user);
                       ASSERT_EQ(::chown(user.c_str(), 65534, 65534), 0);
                     },
                     user.string() + " belongs to another user"});
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(data);
    fs::remove_all(elsewhere);
    fs::create_directories(data);
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    c.make();
    std::string error;
    const std::string folder = HostUserFolder(88, &error);
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(folder, user.string() + "/");
      EXPECT_EQ(modeOf(host), 0700u);
      EXPECT_EQ(modeOf(user), 0700u);
    } else {
      EXPECT_EQ(folder, "");
      EXPECT_EQ(modeOf(elsewhere), 0755u);
      EXPECT_TRUE(fs::is_empty(elsewhere));
    }
  }
}

}  // namespace
}  // namespace pvtest
