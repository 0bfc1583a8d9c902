#include "host/store/StoreDatabase.h"

#include "host/HostLog.h"
#include "host/store/StoreFiles.h"
#include "host/store/StoreStatement.h"
#include "host/store/StoredItem.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>

namespace {

// Version 3. Items belong to an owner (the class id of the plug-in whose store saved them) and
// are keyed by their row id. A key is never given twice: the store names each new item one past
// the highest key that exists, was ever deleted or was given in a transaction that was not
// committed (key_floor), so a key held from before names nothing rather than another item. An
// item's byte fields are one block (PackStoredFields), read as one column. An item keeps the first
// discussion it is filed under in its own row. links holds every filing of the items up to
// filed_up_to; the filings of newer items are found in their rows, which are the last rows of the
// table. Filing an item so costs its own row's page alone, and the links of the newest items are
// written in one go now and then (see kFilingsBehind) instead of a page of an index with every
// commit.
#define PV_ITEMS_COLUMNS                                                                  \
  "(id INTEGER PRIMARY KEY, owner TEXT NOT NULL, discussion TEXT, fields BLOB NOT NULL, " \
  "state INTEGER NOT NULL, result_code INTEGER NOT NULL)"
constexpr const char* kSchema = "BEGIN; CREATE TABLE items" PV_ITEMS_COLUMNS R"(;
CREATE TABLE links(
  owner TEXT NOT NULL,
  discussion TEXT NOT NULL,
  item INTEGER NOT NULL,
  PRIMARY KEY(owner, discussion, item)) WITHOUT ROWID;
CREATE INDEX links_by_item ON links(item);
CREATE TABLE key_floor(id INTEGER NOT NULL);
INSERT INTO key_floor VALUES(0);
CREATE TABLE filed_up_to(id INTEGER NOT NULL);
INSERT INTO filed_up_to VALUES(0);
)";

// The steps from the earlier schemas, each from the one before, run in one transaction.
//
// Version 1 had the first filings in the items' rows only, with an index by discussion over
// them: they become links, and the index goes.
constexpr const char* kFromVersion1 = R"(
INSERT OR IGNORE INTO links(owner, discussion, item)
  SELECT owner, discussion, id FROM items WHERE discussion IS NOT NULL;
CREATE TABLE filed_up_to(id INTEGER NOT NULL);
INSERT INTO filed_up_to SELECT coalesce(max(id), 0) FROM items;
DROP INDEX items_by_discussion;
)";

// Version 2 kept each byte field in a column of its own: they become one block.
constexpr const char* kFromVersion2 = "CREATE TABLE items_packed" PV_ITEMS_COLUMNS R"(;
INSERT INTO items_packed(id, owner, discussion, fields, state, result_code)
  SELECT id, owner, discussion,
         pack_stored_fields(time, aux, target, sender, extra_ids, text, body, files, result_value),
         state, result_code
  FROM items;
DROP TABLE items;
ALTER TABLE items_packed RENAME TO items;
)";
#undef PV_ITEMS_COLUMNS

// In the order of CStoreDatabase::Statement.
constexpr const char* kStatementText[CStoreDatabase::kStatementCount] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT step",
    "RELEASE step",
    "ROLLBACK TO step",
    "INSERT INTO items(id, owner, fields, state, result_code) VALUES(max(coalesce((SELECT "
    "max(id) FROM items), 0), (SELECT max(id) FROM key_floor)) + 1, ?1, ?2, ?3, ?4)",
    "SELECT fields, state, result_code FROM items WHERE id = ?1 AND owner = ?2",
    "SELECT discussion FROM items WHERE id = ?1 AND owner = ?2",
    "DELETE FROM items WHERE id = ?1 AND owner = ?2",
    "UPDATE key_floor SET id = max(id, ?1)",
    "UPDATE items SET discussion = ?3 WHERE id = ?1 AND owner = ?2 AND discussion IS NULL",
    "INSERT OR IGNORE INTO links(owner, discussion, item) VALUES(?1, ?2, ?3)",
    "DELETE FROM links WHERE item = ?1 AND owner = ?2",
    "SELECT 1 FROM links WHERE owner = ?1 AND discussion = ?2 AND item = ?3",
    "SELECT item FROM links WHERE owner = ?1 AND discussion = ?2 AND item < ?3 "
    "UNION SELECT id FROM items WHERE id > (SELECT id FROM filed_up_to) AND id < ?3 "
    "AND owner = ?1 AND discussion = ?2 "
    "ORDER BY 1 DESC LIMIT ?4",
    "SELECT id FROM filed_up_to",
    "INSERT OR IGNORE INTO links(owner, discussion, item) SELECT owner, discussion, id FROM items "
    "WHERE id > (SELECT id FROM filed_up_to) AND id <= ?1 AND discussion IS NOT NULL",
    "UPDATE filed_up_to SET id = max(id, ?1)",
};

// How long a statement waits for another connection's lock, in milliseconds.
constexpr int kBusyWaitMs = 200;

constexpr const char* kLeftAlone = kStoreLeftAlone;

bool IsDamage(int rc) {
  return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

// Runs a statement of one row and one integer column.
bool QueryInteger(sqlite3* db, const char* szSql, int64_t* pValue, int* pRc) {
  sqlite3_stmt* pStmt = nullptr;
  int rc = sqlite3_prepare_v2(db, szSql, -1, &pStmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(pStmt);
    if (rc == SQLITE_ROW) {
      *pValue = sqlite3_column_int64(pStmt, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(pStmt);
  *pRc = rc;
  return rc == SQLITE_OK;
}

// pack_stored_fields(time, aux, target, sender, extra_ids, text, body, files, result_value): the
// block that PackStoredFields makes of the nine byte columns of a version 2 row.
void PackStoredFieldsSql(sqlite3_context* pContext, int nArgs, sqlite3_value** ppArgs) {
  // SQLite calls it with the nine arguments it is registered with, and no other number.
  CStoredItemView view;
  for (int i = 0; i < nArgs; ++i) {
    const void* pBytes = sqlite3_value_blob(ppArgs[i]);
    const int nBytes = sqlite3_value_bytes(ppArgs[i]);
    if (pBytes && nBytes > 0)
      view.fields[i] = std::string_view(static_cast<const char*>(pBytes), std::size_t(nBytes));
  }
  std::string block;
  try {
    if (!PackStoredFields(view, &block))
      return sqlite3_result_error(pContext, "an item field is too long", -1);
  } catch (const std::bad_alloc&) {
    return sqlite3_result_error_nomem(pContext);
  }
  sqlite3_result_blob64(pContext, block.data(), block.size(), SQLITE_TRANSIENT);
}

// The statement that marks a store as one of this schema.
std::string SchemaVersionPragma() {
  return "PRAGMA user_version = " + std::to_string(kStoreSchemaVersion) + ";";
}

}  // namespace

std::shared_ptr<CStoreDatabase> CStoreDatabase::Open(const std::string& path) {
  std::shared_ptr<CStoreDatabase> pDatabase(new CStoreDatabase(path));
  if (!pDatabase->OpenChecked()) {
    pDatabase->CloseRefused();
    HostLog(pDatabase->m_strError);
  }
  return pDatabase;
}

void CStoreDatabase::CloseRefused() {
  // The logs that SQLite made for reading the file go with it: closing checkpoints an empty log,
  // which writes nothing into the file, and removes both. Logs that were there before may hold
  // another program's changes, or the store's own from before a crash, and stay as they are.
  if (m_pDb && !m_files.bLogsBefore)
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  Close();
  RemoveCreatedStore(m_strPath, m_files);
}

CStoreDatabase::~CStoreDatabase() {
  Close();
}

std::string CStoreDatabase::SqliteError() const {
  return m_pDb ? sqlite3_errmsg(m_pDb) : "out of memory";
}

bool CStoreDatabase::OpenChecked() {
  if (m_strPath.empty()) {
    m_strError = "the data store has no file (no user folder)";
    return false;
  }
  if (!PrepareStoreFiles(m_strPath, &m_files, &m_strError)) return false;
  // The file is there: SQLite opens it, never a link in its place, and creates nothing.
  const int rc =
      sqlite3_open_v2(m_files.openPath.c_str(), &m_pDb,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    m_strError = "the data store " + m_strPath + " cannot be opened: " + SqliteError();
    return false;
  }
  sqlite3_extended_result_codes(m_pDb, 1);
  // SQLite opens a file it may not write read-only without a word; every save would fail.
  if (sqlite3_db_readonly(m_pDb, "main") != 0) {
    m_strError = "the data store " + m_strPath + " cannot be written by the user" + kLeftAlone;
    return false;
  }
  // Writes run on the user-interface thread, and a flush writes one item after another: a wait
  // of seconds for each would freeze the window for as many seconds as there are items. A short
  // wait rides out another connection's commit; a longer hold fails the write (logged).
  sqlite3_busy_timeout(m_pDb, kBusyWaitMs);
  // Until the file has passed its checks, closing must not write anything into it.
  sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (!CheckContent()) return false;
  // A store must have its tables before its journal is switched: a store of this schema has its
  // statements prepared now, one of an earlier schema when it has been brought to this one (and
  // before that is committed), a new one when it is set up.
  if (!m_bNew &&
      !(m_nVersion < kStoreSchemaVersion ? Upgrade() : PrepareStatements() && ProbeTables()))
    return false;
  sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return Configure() && (!m_bNew || PrepareStatements());
}

bool CStoreDatabase::CheckContent() {
  // The file's header and its list of tables: what is read first of any database.
  int rc = SQLITE_OK;
  int64_t nVersion = 0, nTables = 0;
  if (!QueryInteger(m_pDb, "PRAGMA user_version", &nVersion, &rc) ||
      !QueryInteger(m_pDb, "SELECT count(*) FROM sqlite_schema", &nTables, &rc))
    return Refused(rc, "cannot be read");
  if (nVersion > kStoreSchemaVersion || nVersion < 0) {
    m_strError = "the data store " + m_strPath + " has schema version " + std::to_string(nVersion) +
                 ", which this host does not know (it knows " +
                 std::to_string(kStoreSchemaVersion) + ")" + kLeftAlone;
    return false;
  }
  if (nVersion == 0 && nTables > 0) {
    m_strError = "the data store " + m_strPath + " is a database of another program" + kLeftAlone;
    return false;
  }
  m_bNew = nVersion == 0;
  m_nVersion = nVersion;
  return true;
}

bool CStoreDatabase::Refused(int rc, const char* szOtherwise) {
  if ((rc & 0xFF) == SQLITE_NOTADB)
    m_strError = "the data store " + m_strPath + " is not a database" + kLeftAlone;
  else if ((rc & 0xFF) == SQLITE_CORRUPT)
    m_strError = "the data store " + m_strPath + " is damaged (" + SqliteError() + ")" + kLeftAlone;
  else
    m_strError = "the data store " + m_strPath + " " + szOtherwise + ": " + SqliteError();
  return false;
}

bool CStoreDatabase::ProbeTables() {
  // The first pages of every table and index, a few pages in all whatever the size of the store:
  // a file damaged where every use of it begins is refused now. Damage further in is met by the
  // statement that reads it (see NoteDamage); reading the whole file here would make opening as
  // slow as the history is long.
  int64_t nNewest = 0;
  int rc = SQLITE_OK;
  if (QueryInteger(m_pDb,
                   "SELECT coalesce((SELECT max(id) FROM items), 0) + "
                   "coalesce((SELECT max(item) FROM links), 0) + "
                   "coalesce((SELECT item FROM links NOT INDEXED LIMIT 1), 0) + "
                   "(SELECT id FROM key_floor) + (SELECT id FROM filed_up_to)",
                   &nNewest, &rc))
    return true;
  return Refused(rc, "cannot be read");
}

bool CStoreDatabase::CheckWhole() {
  sqlite3_stmt* pStmt = nullptr;
  int rc = sqlite3_prepare_v2(m_pDb, "PRAGMA quick_check", -1, &pStmt, nullptr);
  std::string firstProblem;
  int nRows = 0;
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    rc = sqlite3_step(pStmt);
    if (rc != SQLITE_ROW) break;
    const unsigned char* szLine = sqlite3_column_text(pStmt, 0);
    const std::string line = szLine ? reinterpret_cast<const char*>(szLine) : "";
    if (nRows++ == 0 && line != "ok") firstProblem = line;
  }
  sqlite3_finalize(pStmt);
  if (rc == SQLITE_DONE && firstProblem.empty()) return true;
  if (rc != SQLITE_DONE) return Refused(rc, "cannot be checked");
  m_strError = "the data store " + m_strPath + " is damaged (" + firstProblem + ")" + kLeftAlone;
  return false;
}

bool CStoreDatabase::Upgrade() {
  // The packing of version 2's columns is the store's own, so it is done by the store's code,
  // registered on this connection for the length of the upgrade.
  sqlite3_create_function_v2(m_pDb, "pack_stored_fields", int(kStoredFieldCount),
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                             &PackStoredFieldsSql, nullptr, nullptr, nullptr);
  const std::string steps = std::string("BEGIN;") + (m_nVersion < 2 ? kFromVersion1 : "") +
                            kFromVersion2 + SchemaVersionPragma();
  char* szError = nullptr;
  const int rc = sqlite3_exec(m_pDb, steps.c_str(), nullptr, nullptr, &szError);
  bool bDone = rc == SQLITE_OK;
  if (!bDone) {
    const std::string reason = " (" + std::string(szError ? szError : SqliteError()) + ")";
    // A missing table or column is a file that is not what its version says; anything else (a
    // lock held by another program, a full disk) is a failure of the moment.
    m_strError =
        "the data store " + m_strPath +
        (IsDamage(rc) ? " is damaged" + reason
         : (rc & 0xFF) == SQLITE_ERROR
             ? " does not have the tables of schema version " + std::to_string(m_nVersion) + reason
             : " cannot be upgraded from schema version " + std::to_string(m_nVersion) + reason) +
        kLeftAlone;
  }
  sqlite3_free(szError);
  // The upgrade reads every item and rewrites the file: the whole of it is checked while it is
  // in memory anyway, once, before the upgrade is kept. The upgraded store must serve, too.
  bDone = bDone && CheckWhole() && PrepareStatements() &&
          sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!bDone && m_strError.empty())
    m_strError = "the data store " + m_strPath + " cannot be upgraded from schema version " +
                 std::to_string(m_nVersion) + " (" + SqliteError() + ")" + kLeftAlone;
  // What a failed step began is undone, so the file stays as it was.
  if (!bDone && !sqlite3_get_autocommit(m_pDb))
    sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(m_pDb, "pack_stored_fields", int(kStoredFieldCount), SQLITE_UTF8,
                             nullptr, nullptr, nullptr, nullptr, nullptr);
  if (bDone) GiveBackFreedRoom();
  return bDone;
}

void CStoreDatabase::GiveBackFreedRoom() {
  // The pages of the rows as they were are free after an upgrade, as many as the items use: the
  // file would keep twice the room of its history. They go back to the file system, and so does
  // the journal that rewriting the file filled. Failing that costs only room.
  char* szError = nullptr;
  if (sqlite3_exec(m_pDb, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, &szError) !=
      SQLITE_OK)
    HostLog("the data store " + m_strPath +
            " keeps the room of its earlier schema: " + (szError ? szError : SqliteError()));
  sqlite3_free(szError);
}

bool CStoreDatabase::Configure() {
  sqlite3_stmt* pStmt = nullptr;
  std::string mode;
  if (sqlite3_prepare_v2(m_pDb, "PRAGMA journal_mode = WAL", -1, &pStmt, nullptr) == SQLITE_OK &&
      sqlite3_step(pStmt) == SQLITE_ROW) {
    const unsigned char* szMode = sqlite3_column_text(pStmt, 0);
    if (szMode) mode = reinterpret_cast<const char*>(szMode);
  }
  sqlite3_finalize(pStmt);
  if (mode != "wal") {
    m_strError = "the data store " + m_strPath + " cannot keep a write-ahead log: " + SqliteError();
    return false;
  }
  char* szError = nullptr;
  if (sqlite3_exec(m_pDb, "PRAGMA synchronous = FULL", nullptr, nullptr, &szError) != SQLITE_OK ||
      (m_bNew && sqlite3_exec(m_pDb, (kSchema + SchemaVersionPragma() + "COMMIT;").c_str(), nullptr,
                              nullptr, &szError) != SQLITE_OK)) {
    m_strError =
        "the data store " + m_strPath + " cannot be set up: " + (szError ? szError : SqliteError());
    sqlite3_free(szError);
    return false;
  }
  return true;
}

bool CStoreDatabase::PrepareStatements() {
  for (int i = 0; i < kStatementCount; ++i) {
    const int rc = sqlite3_prepare_v3(m_pDb, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT,
                                      &m_statements[i], nullptr);
    if (IsDamage(rc)) return Refused(rc, "cannot be read");
    if (rc != SQLITE_OK) {
      // Of the version the file was found in: an upgrade that leaves a table missing is undone.
      m_strError = "the data store " + m_strPath + " does not have the tables of schema version " +
                   std::to_string(m_bNew ? kStoreSchemaVersion : m_nVersion) + " (" +
                   SqliteError() + ")" + kLeftAlone;
      return false;
    }
  }
  return true;
}

void CStoreDatabase::Close() {
  if (!m_pDb) return;
  if (m_bTransaction && !sqlite3_get_autocommit(m_pDb) && m_statements[kRollback]) {
    sqlite3_step(m_statements[kRollback]);
    sqlite3_reset(m_statements[kRollback]);
  }
  // The keys given in what was rolled back are kept from being given again, as after a loss.
  NoteLostTransaction();
  m_bClosing = true;
  StoreKeyFloor();
  m_bTransaction = false;
  for (sqlite3_stmt*& pStmt : m_statements) {
    sqlite3_finalize(pStmt);
    pStmt = nullptr;
  }
  sqlite3_close(m_pDb);
  m_pDb = nullptr;
}

bool CStoreDatabase::NoteLostTransaction() {
  if (!m_bTransaction || !m_pDb || !sqlite3_get_autocommit(m_pDb)) return false;
  m_bTransaction = false;
  m_bLost = true;
  if (m_bKeysInTransaction) m_nKeyFloorOwed = std::max(m_nKeyFloorOwed, m_nHighestKeyGiven);
  m_bKeysInTransaction = false;
  return true;
}

bool CStoreDatabase::StoreKeyFloor() {
  if (m_nKeyFloorOwed == 0) return true;
  if (!m_pDb || !sqlite3_get_autocommit(m_pDb) || !m_statements[kRaiseKeyFloor]) return false;
  // A transaction of its own, committed at once: the floor must last whatever becomes of the
  // next transaction, and when the process ends before there is one.
  bool bStored = RunStep(kBegin);
  if (bStored) {
    CStatementScope raise(m_statements[kRaiseKeyFloor]);
    sqlite3_bind_int64(raise.Get(), 1, m_nKeyFloorOwed);
    bStored = sqlite3_step(raise.Get()) == SQLITE_DONE;
  }
  bStored = bStored && RunStep(kCommit);
  if (bStored) {
    m_nKeyFloorOwed = 0;
    return true;
  }
  const bool bDamage = NoteDamage("keeping the keys of lost items from being given again");
  const std::string error = SqliteError();
  if (!sqlite3_get_autocommit(m_pDb)) RunStep(kRollback);
  if (!bDamage)
    HostLog("the data store " + m_strPath + " cannot keep the keys up to " +
            std::to_string(m_nKeyFloorOwed) + " from being given again: " + error +
            (m_bClosing ? "" : "; it tries again at the next write"));
  return false;
}

bool CStoreDatabase::BeginWrite() {
  if (!m_pDb) return false;
  if (m_bTransaction && !sqlite3_get_autocommit(m_pDb)) return true;
  if (NoteLostTransaction())
    HostLog("the data store " + m_strPath + ": the changes since the last commit are lost");
  StoreKeyFloor();
  sqlite3_stmt* pBegin = m_statements[kBegin];
  const int rc = sqlite3_step(pBegin);
  sqlite3_reset(pBegin);
  if (rc != SQLITE_DONE) {
    if (!NoteDamage("beginning a transaction"))
      HostLog("the data store " + m_strPath + " cannot begin a transaction: " + SqliteError());
    return false;
  }
  m_bTransaction = true;
  return true;
}

bool CStoreDatabase::Commit() {
  if (!m_pDb) return false;
  NoteLostTransaction();
  if (m_bTransaction) {
    sqlite3_stmt* pCommit = m_statements[kCommit];
    const int rc = sqlite3_step(pCommit);
    sqlite3_reset(pCommit);
    if (rc != SQLITE_DONE) {
      WriteFailed("commit");
      // A loss is told once: by this failure, unless the transaction is still open to retry.
      if (!m_bTransaction) {
        m_bLost = false;
        StoreKeyFloor();
      }
      return false;
    }
    m_bTransaction = false;
    m_bKeysInTransaction = false;
  }
  StoreKeyFloor();
  // The loss was logged when it happened; the owner learns of it here.
  const bool bLost = m_bLost;
  m_bLost = false;
  return !bLost;
}

bool CStoreDatabase::NoteDamage(const std::string& what) {
  if (!m_pDb || !IsDamage(sqlite3_errcode(m_pDb))) return false;
  Damaged(what + " failed (" + SqliteError() + ")");
  return true;
}

void CStoreDatabase::Damaged(const std::string& what) {
  std::string message = "the data store " + m_strPath + " is damaged: " + what;
  if (m_strDamage.empty()) m_strDamage = message;
  if (NoteLostTransaction()) message += "; the changes since the last commit are lost";
  HostLog(message);
}

void CStoreDatabase::WriteFailed(const char* szWhat) {
  if (NoteDamage(szWhat)) return;
  std::string message = "the data store " + m_strPath + ": " + szWhat + " failed: " + SqliteError();
  if (NoteLostTransaction()) message += "; the changes since the last commit are lost";
  HostLog(message);
}

void CStoreDatabase::ReadFailed(const char* szWhat) {
  WriteFailed(szWhat);
}

void CStoreDatabase::KeyGiven(int64_t nKey) {
  if (nKey > m_nHighestKeyGiven) m_nHighestKeyGiven = nKey;
  m_bKeysInTransaction = true;
}

bool CStoreDatabase::RunStep(Statement s) {
  if (!m_pDb) return false;
  const int rc = sqlite3_step(m_statements[s]);
  sqlite3_reset(m_statements[s]);
  return rc == SQLITE_DONE;
}

bool CStoreDatabase::FiledUpTo(int64_t* pKey) {
  if (!m_pDb) return false;
  sqlite3_stmt* pStmt = m_statements[kFiledUpTo];
  const int rc = sqlite3_step(pStmt);
  if (rc == SQLITE_ROW) *pKey = sqlite3_column_int64(pStmt, 0);
  sqlite3_reset(pStmt);
  if (rc != SQLITE_ROW) ReadFailed("reading where the links end");
  return rc == SQLITE_ROW;
}

bool CStoreDatabase::AfterSave(int64_t nKey) {
  int64_t nFiledUpTo = 0;
  if (!FiledUpTo(&nFiledUpTo) || nKey - 1 - nFiledUpTo < kFilingsBehind) return true;
  return LinkFilingsUpTo(nKey - 1);
}

bool CStoreDatabase::LinkFilingsUpTo(int64_t nKey) {
  const auto step = [&](Statement s) {
    CStatementScope scope(m_statements[s]);
    sqlite3_bind_int64(scope.Get(), 1, nKey);
    return sqlite3_step(scope.Get()) == SQLITE_DONE;
  };
  if (RunStep(kSavepoint)) {
    if (step(kLinkFilingsBehind) && step(kRaiseFiledUpTo) && RunStep(kReleaseSavepoint))
      return true;
    WriteFailed("linking the newest items");
    RunStep(kRollbackToSavepoint);
    RunStep(kReleaseSavepoint);
  } else {
    WriteFailed("linking the newest items");
  }
  return m_bTransaction && m_pDb && !sqlite3_get_autocommit(m_pDb);
}

int64_t CStoreDatabase::LastInsertRowId() const {
  return m_pDb ? sqlite3_last_insert_rowid(m_pDb) : 0;
}

int CStoreDatabase::Changes() const {
  return m_pDb ? sqlite3_changes(m_pDb) : 0;
}
