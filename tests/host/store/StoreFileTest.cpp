// The data store's file: what is refused at open and left untouched, and where the file lives.
#include "host/store/HostStoreManager.h"
#include "host/store/UserFolder.h"
#include "tests/host/store/StoreTestSupport.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace storetest {
namespace {

class StoreFileTest : public testing::Test {
 public:
  void SetUp() override { m_folder = MakeTestFolder(); }
  void TearDown() override { fs::remove_all(m_folder); }
  fs::path File() const { return m_folder / "datastore.sqlite"; }

  // A store of some size, committed and closed.
  void MakeStore() {
    auto* pManager = new CHostStoreManager(m_folder.string());
    ComPtr<ITEWPluginDataStore> store;
    ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
    for (int i = 0; i < 50; ++i) {
      auto item = NewItem();
      CVariantHolder body;
      body.v = Bytes(std::string(3000, char('a' + i % 26)));
      Set(item.Get(), &ITEWPluginData::SetBody, body.v);
      SaveLinked(store.Get(), item.Get(), kDiscussionA);
    }
    store.Reset();
    pManager->ExternalRelease();
  }

  // The store as the earlier layout (schema version 1) kept it: first filings only in the items'
  // rows, with an index by discussion over them.
  void MakeEarlierLayout() {
    RunSql(
        "DELETE FROM links WHERE EXISTS (SELECT 1 FROM items WHERE items.id = links.item AND "
        "items.owner = links.owner AND items.discussion = links.discussion);"
        "DROP TABLE filed_up_to;"
        "CREATE INDEX items_by_discussion ON items(owner, discussion, id) "
        "WHERE discussion IS NOT NULL;"
        "PRAGMA user_version = 1");
  }

  void RunSql(const char* szSql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, szSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

 protected:
  fs::path m_folder;
};

struct RefusedCase {
  const char* szName;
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
         // Scribble over the header of the second page, a page of the tables.
         std::fstream f(t.File(), std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096);
         const std::string junk(32, '\xEE');
         f.write(junk.data(), std::streamsize(junk.size()));
       },
       "is damaged"},
      {"a newer schema",
       [](StoreFileTest& t) {
         t.MakeStore();
         t.RunSql("PRAGMA user_version = 3");
       },
       "schema version 3"},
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
      {"a store of the earlier layout without its tables",
       [](StoreFileTest& t) {
         t.MakeStore();
         t.MakeEarlierLayout();
         t.RunSql("PRAGMA journal_mode = DELETE; DROP INDEX items_by_discussion");
       },
       "does not have the tables of schema version 1"},
  };
  for (const RefusedCase& c : kCases) {
    SCOPED_TRACE(c.szName);
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    c.make(*this);
    const std::string before = ReadWholeFile(File());
    ASSERT_FALSE(before.empty());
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
  }
}

TEST_F(StoreFileTest, AFolderThatIsNotThereIsRefusedWithoutMakingIt) {
  CLogCapture log;
  auto* pManager = new CHostStoreManager((m_folder / "missing").string());
  EXPECT_FALSE(pManager->IsOpen());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("cannot be opened"), std::string::npos) << log.Lines()[0];
  pManager->ExternalRelease();
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

TEST_F(StoreFileTest, AStoreOpensAgainAfterItsOwnSchemaWasMade) {
  MakeStore();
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

TEST_F(StoreFileTest, AStoreOfTheEarlierLayoutKeepsItsFilings) {
  std::vector<int32_t> keysA, keysB;
  CVariantHolder unfiled, b;
  b.v = Text(kDiscussionB);
  {
    auto* pManager = new CHostStoreManager(m_folder.string());
    ComPtr<ITEWPluginDataStore> store;
    ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
    ASSERT_EQ(store->SaveDataItem(NewItem().Get(), &unfiled.v), S_OK);
    for (int i = 0; i < 150; ++i) {
      keysA.push_back(SaveLinked(store.Get(), NewItem().Get(), kDiscussionA));
      if (i % 10 != 0) continue;
      CVariantHolder key;
      key.v = Int(keysA.back());
      ASSERT_EQ(store->LinkDataItem(key.v, b.v), S_OK);
      keysB.push_back(keysA.back());
    }
    ASSERT_EQ(store->Commit(), S_OK);
    store.Reset();
    pManager->ExternalRelease();
  }
  MakeEarlierLayout();

  CLogCapture log;
  auto* pManager = new CHostStoreManager(m_folder.string());
  EXPECT_TRUE(pManager->IsOpen());
  ComPtr<ITEWPluginDataStore> store;
  ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
  // Filed now, the oldest item comes last under B.
  ASSERT_EQ(store->LinkDataItem(unfiled.v, b.v), S_OK);
  ASSERT_EQ(store->Commit(), S_OK);
  keysB.insert(keysB.begin(), unfiled.v.lVal);
  std::reverse(keysA.begin(), keysA.end());
  std::reverse(keysB.begin(), keysB.end());
  EXPECT_EQ(KeysOf(store.Get(), kDiscussionA, 7), keysA);
  EXPECT_EQ(KeysOf(store.Get(), kDiscussionB), keysB);
  EXPECT_TRUE(Fetch(store.Get(), keysA.back()));
  EXPECT_GT(SaveLinked(store.Get(), NewItem().Get(), kDiscussionA), keysA.front());
  store.Reset();
  pManager->ExternalRelease();
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// Sets an environment variable for the scope, or unsets it, and puts it back.
class CEnvironment {
 public:
  CEnvironment(const char* szName, const char* szValue) : m_name(szName) {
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
  std::optional<std::string> m_old;
};

TEST_F(StoreFileTest, TheUserFolderIsMadePrivateUnderTheDataHome) {
  const std::string data = (m_folder / "data").string();
  const std::string home = (m_folder / "home").string();
  struct FolderCase {
    const char* szName;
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
    CEnvironment dataVar("XDG_DATA_HOME", c.szDataHome);
    std::string error;
    EXPECT_EQ(HostUserFolder(88, &error), c.expected);
    EXPECT_EQ(error, "");
    struct stat info;
    ASSERT_EQ(::stat(c.expected.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  CEnvironment noHome("HOME", nullptr);
  CEnvironment noData("XDG_DATA_HOME", nullptr);
  std::string error;
  EXPECT_EQ(HostUserFolder(88, &error), "");
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace storetest
