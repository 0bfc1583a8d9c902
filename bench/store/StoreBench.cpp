// The host's data store against plain SQLite on the same file system with the same journal and
// synchronous settings, in the same run:
//   - saving, filing and committing one message, against inserting the same bytes in one row
//     and committing (and, to show where the difference lies, against the same insert into a
//     table that also has an index by discussion written with every commit, which the store
//     spares itself by writing the links of its newest items in one go now and then);
//   - a discussion window's history read (the query and 100 items) on a discussion of 100 000
//     items, against 100 lookups of rows of the same size by their key;
//   - opening that store of 100 000 items, against a plain open of the same file and a first
//     query (its newest row), both closed again.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/TEWPluginData.h"
#include "host/HostLog.h"
#include "host/store/HostStoreManager.h"
#include "host/store/StoredItem.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantHolder.h"

namespace {

namespace fs = std::filesystem;

constexpr GUID kOwner = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");
constexpr const char16_t* kDiscussion = u"{11111111-2222-3333-4444-555555555555}.0.4";
constexpr int kHistoryItems = 100000;
constexpr int kHistoryRead = 100;

VARIANT Text(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// A message as the plug-in sends it: a rich body of about a kilobyte, a summary, the
// discussion, the sender, an attachment path.
ComPtr<ITEWPluginData> Message() {
  auto* pData = new CTEWPluginData;
  ITEWPluginData* pItem = pData->GetPluginDataInterface();
  CVariantHolder target, sender, extra, text, files;
  target.v = Text(kDiscussion);
  sender.v.vt = VT_I4;
  sender.v.lVal = 88;
  extra.v.vt = VT_I4;
  extra.v.lVal = 0;
  text.v = Text(u"A summary of the message, as the history list shows it to the user.");
  files.v = Text(u"/home/user/.local/share/tewhost/88/Files/0A1B2C3D.zip");
  pItem->SetTarget(target.v);
  pItem->SetSender(sender.v);
  pItem->SetExtraIds(extra.v);
  pItem->SetText(text.v);
  pItem->SetFiles(files.v);
  std::string body = "\x01{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  while (body.size() < 1000) body += "some words of the message ";
  body += "}";
  body.push_back('\0');
  pData->SetBodyBytes(reinterpret_cast<const BYTE*>(body.data()), LONG(body.size()));
  pItem->SetState(TEWPLUGINDATA_STATE_COMPLETE);
  return ComPtr<ITEWPluginData>::Adopt(pItem);
}

// The bytes the store writes for the message: what the plain insert writes too.
std::string MessageBytes() {
  CStoredItem stored;
  ReadStoredItem(Message().Get(), &stored);
  std::string bytes;
  PackStoredFields(ViewOf(stored), &bytes);
  return bytes + std::string(8, '\0');  // State and ResultCode
}

// The run's folder under the temporary folder (one file system for the store and the plain
// database), removed when the program ends.
struct CRunFolder {
  fs::path path =
      fs::temp_directory_path() / ("parlavox-bench-store-" + std::to_string(::getpid()));
  ~CRunFolder() { fs::remove_all(path); }
} g_runFolder;

fs::path BenchFolder(const char* szName) {
  const fs::path folder = g_runFolder.path / szName;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A plain database with the store's settings and one table of blobs.
struct CPlainDb {
  sqlite3* db = nullptr;
  sqlite3_stmt* pBegin = nullptr;
  sqlite3_stmt* pCommit = nullptr;
  sqlite3_stmt* pInsert = nullptr;
  sqlite3_stmt* pSelect = nullptr;

  // bIndexed: rows also carry an owner and a discussion, indexed as the store indexes them.
  explicit CPlainDb(const fs::path& file, bool bIndexed = false) {
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 bIndexed ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                            "CREATE TABLE rows(id INTEGER PRIMARY KEY, owner TEXT, discussion "
                            "TEXT, data BLOB NOT NULL);"
                            "CREATE INDEX rows_by_discussion ON rows(owner, discussion, id)"
                          : "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                            "CREATE TABLE rows(id INTEGER PRIMARY KEY, data BLOB NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &pBegin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &pCommit, nullptr);
    sqlite3_prepare_v2(db,
                       bIndexed ? "INSERT INTO rows(data, owner, discussion) VALUES(?1, "
                                  "'{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}', "
                                  "'{11111111-2222-3333-4444-555555555555}')"
                                : "INSERT INTO rows(data) VALUES(?1)",
                       -1, &pInsert, nullptr);
    sqlite3_prepare_v2(db, "SELECT data FROM rows WHERE id = ?1", -1, &pSelect, nullptr);
  }
  ~CPlainDb() {
    for (sqlite3_stmt* p : {pBegin, pCommit, pInsert, pSelect}) sqlite3_finalize(p);
    sqlite3_close(db);
  }
  static void Run(sqlite3_stmt* p) {
    sqlite3_step(p);
    sqlite3_reset(p);
  }
  void Insert(const std::string& bytes) {
    sqlite3_bind_blob(pInsert, 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
    Run(pInsert);
  }
};

// The store of one owner on a database in its own folder.
struct CStoreFixture {
  CHostStoreManager* pManager;
  ComPtr<ITEWPluginDataStore> pStore;

  explicit CStoreFixture(const fs::path& folder)
      : pManager(new CHostStoreManager(folder.string())) {
    pManager->GetStore(kOwner, pStore.Put());
  }
  ~CStoreFixture() {
    pStore.Reset();
    pManager->ExternalRelease();
  }
};

void BM_StoreSaveLinkCommit(benchmark::State& state) {
  CStoreFixture fixture(BenchFolder("save"));
  ITEWPluginDataStore* pStore = fixture.pStore.Get();
  if (!pStore) return state.SkipWithError("no store");
  auto item = Message();
  CVariantHolder discussion;
  discussion.v = Text(kDiscussion);
  for (auto _ : state) {
    CVariantHolder key;
    if (pStore->SaveDataItem(item.Get(), &key.v) != S_OK ||
        pStore->LinkDataItem(key.v, discussion.v) != S_OK || pStore->Commit() != S_OK)
      return state.SkipWithError("the store failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSaveLinkCommit)->UseRealTime();

// Argument 0: a table of rows alone; 1: rows with an index by discussion.
void BM_PlainInsertCommit(benchmark::State& state) {
  const bool bIndexed = state.range(0) != 0;
  CPlainDb plain(BenchFolder(bIndexed ? "plain-indexed-save" : "plain-save") / "plain.sqlite",
                 bIndexed);
  const std::string bytes = MessageBytes();
  for (auto _ : state) {
    CPlainDb::Run(plain.pBegin);
    plain.Insert(bytes);
    CPlainDb::Run(plain.pCommit);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(bIndexed ? "indexed by discussion" : "rows alone");
  state.counters["row_bytes"] = double(bytes.size());
}
BENCHMARK(BM_PlainInsertCommit)->Arg(0)->Arg(1)->UseRealTime();

// Both histories are built once per process, each in one transaction.
CStoreFixture& HistoryStore() {
  static CStoreFixture* pFixture = [] {
    auto* p = new CStoreFixture(BenchFolder("history"));
    auto item = Message();
    CVariantHolder discussion;
    discussion.v = Text(kDiscussion);
    for (int i = 0; i < kHistoryItems; ++i) {
      CVariantHolder key;
      p->pStore->SaveDataItem(item.Get(), &key.v);
      p->pStore->LinkDataItem(key.v, discussion.v);
    }
    p->pStore->Commit();
    return p;
  }();
  return *pFixture;
}

CPlainDb& HistoryPlain() {
  static CPlainDb* pPlain = [] {
    auto* p = new CPlainDb(BenchFolder("plain-history") / "plain.sqlite");
    const std::string bytes = MessageBytes();
    CPlainDb::Run(p->pBegin);
    for (int i = 0; i < kHistoryItems; ++i) p->Insert(bytes);
    CPlainDb::Run(p->pCommit);
    return p;
  }();
  return *pPlain;
}

void BM_StoreQueryAndGet100(benchmark::State& state) {
  ITEWPluginDataStore* pStore = HistoryStore().pStore.Get();
  CVariantHolder discussion;
  discussion.v = Text(kDiscussion);
  for (auto _ : state) {
    ComPtr<IUnknown> result, enumObject;
    pStore->QueryDataItems(discussion.v, result.Put());
    auto query = ComPtr<ITEWPluginDataQuery>::Query(result.Get(), IID_ITEWPluginDataQuery);
    if (!query) return state.SkipWithError("no query");
    query->GetEnumerator(enumObject.Put());
    auto keyEnum = ComPtr<IEnumVARIANT>::Query(enumObject.Get(), IID_IEnumVARIANT);
    VARIANT keys[kHistoryRead];
    ULONG nFetched = 0;
    keyEnum->Next(kHistoryRead, keys, &nFetched);
    if (nFetched != kHistoryRead) return state.SkipWithError("too few keys");
    for (ULONG i = 0; i < nFetched; ++i) {
      ComPtr<ITEWPluginData> item;
      if (pStore->GetDataItem(keys[i], 1, item.Put()) != S_OK)
        return state.SkipWithError("no item");
      benchmark::DoNotOptimize(item.Get());
    }
  }
}
BENCHMARK(BM_StoreQueryAndGet100);

void BM_PlainLookup100(benchmark::State& state) {
  CPlainDb& plain = HistoryPlain();
  for (auto _ : state) {
    // The newest rows, as the history reads them; each row's bytes copied out.
    for (int i = 0; i < kHistoryRead; ++i) {
      sqlite3_bind_int64(plain.pSelect, 1, kHistoryItems - i);
      if (sqlite3_step(plain.pSelect) != SQLITE_ROW) return state.SkipWithError("no row");
      const void* p = sqlite3_column_blob(plain.pSelect, 0);
      std::string bytes(static_cast<const char*>(p),
                        std::size_t(sqlite3_column_bytes(plain.pSelect, 0)));
      benchmark::DoNotOptimize(bytes.data());
      sqlite3_reset(plain.pSelect);
    }
  }
}
BENCHMARK(BM_PlainLookup100);

// The history's folder and file, built first when they are not yet.
fs::path HistoryFolder() {
  HistoryStore();
  return g_runFolder.path / "history";
}

void BM_StoreOpen(benchmark::State& state) {
  const std::string folder = HistoryFolder().string();
  for (auto _ : state) {
    auto* pManager = new CHostStoreManager(folder);
    const bool bOpen = pManager->IsOpen();
    pManager->ExternalRelease();
    if (!bOpen) return state.SkipWithError("the store was refused");
  }
  state.counters["file_MB"] = double(fs::file_size(folder + "/" + kDataStoreFileName)) / 1e6;
}
BENCHMARK(BM_StoreOpen)->UseRealTime();

void BM_PlainOpenAndFirstQuery(benchmark::State& state) {
  const std::string file = (HistoryFolder() / kDataStoreFileName).string();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_stmt* pStmt = nullptr;
    const bool bRead =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT max(id) FROM items", -1, &pStmt, nullptr) == SQLITE_OK &&
        sqlite3_step(pStmt) == SQLITE_ROW;
    sqlite3_finalize(pStmt);
    sqlite3_close(db);
    if (!bRead) return state.SkipWithError("the plain open failed");
  }
}
BENCHMARK(BM_PlainOpenAndFirstQuery)->UseRealTime();

}  // namespace
