// The file of one user's data store: a SQLite database shared by every owner's store object,
// with its statements prepared once and the one transaction that writes run in.
//
// Opening checks the files before anything is written to them (see StoreFiles.h: no links, no
// file the user may not write, private modes), then the database: a file that is not a database,
// one of another program or of a newer schema, one damaged in its header, its list of tables or
// the first pages of a table is refused, left as it was, and the reason kept for the host's log;
// logs that SQLite made beside a refused file for reading it are removed again. A refused database
// answers every operation with a failure. Opening reads a few pages whatever the size of the
// store: damage further in is met by the statement that reads it, which fails, logs the damage
// and marks the store damaged (Damage()) for the host to tell at the end of its run. A store of an
// earlier schema (version 1 or 2) is brought to this one in one transaction first, which reads
// the whole file anyway: the whole file is checked (PRAGMA quick_check) before that transaction is
// committed. When the upgrade fails, the store is refused the same way.
//
// Writes begin a transaction when none is open (BeginWrite); Commit ends it. Every owner's store
// writes in that one transaction, so a commit by any of them makes all their changes lasting.
// Some failures (a full disk, an I/O error) make SQLite roll the whole transaction back: the
// next Commit then answers a failure, once, so that no owner takes the loss of its changes for
// a success. The keys given in a transaction that is lost, or rolled back when the database is
// closed, are not given again: the highest of them goes into the file's key floor at once, in a
// transaction of its own, and when that fails too, at the next write or at closing.
// The journal is write-ahead and synchronous FULL: a committed change is on the disk when Commit
// returns, so it survives the process being killed and the machine losing power. What was not
// committed when the database is closed is rolled back.
#pragma once

#include "host/store/StoreFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

inline constexpr int kStoreSchemaVersion = 3;

// How many items past filed_up_to the store lets pass before it writes their links: a query reads
// at most this many rows besides its links.
inline constexpr int64_t kFilingsBehind = 64;

class CStoreDatabase {
 public:
  // The statements; each prepared once, at open.
  enum Statement {
    kBegin,
    kCommit,
    kRollback,
    kSavepoint,  // one step of several statements, undone whole when one fails
    kReleaseSavepoint,
    kRollbackToSavepoint,
    kInsertItem,
    kSelectItem,
    kItemDiscussion,  // the item's first discussion (NULL while not filed), if it is the owner's
    kDeleteItem,
    kRaiseKeyFloor,
    kFileItem,  // the first discussion into the item's row
    kInsertLink,
    kDeleteLinks,
    kLinkExists,
    kKeysPage,
    kFiledUpTo,          // the last item whose filings are all links
    kLinkFilingsBehind,  // the filings of the items after it up to ?1, as links
    kRaiseFiledUpTo,     // to ?1
    kStatementCount
  };

  // Opens (creating when missing) the database at path. Never null: a database that could not
  // be opened is returned refused, with the reason in Error().
  static std::shared_ptr<CStoreDatabase> Open(const std::string& path);
  ~CStoreDatabase();
  CStoreDatabase(const CStoreDatabase&) = delete;
  CStoreDatabase& operator=(const CStoreDatabase&) = delete;

  bool IsOpen() const { return m_pDb != nullptr; }
  const std::string& Path() const { return m_strPath; }
  // Why the database is refused; empty while it is open.
  const std::string& Error() const { return m_strError; }

  // The prepared statement, reset and without bindings. Only while open.
  sqlite3_stmt* Get(Statement s) const { return m_statements[s]; }

  // Makes sure a transaction is open for a write. False (logged) when none can be begun.
  bool BeginWrite();
  // Ends the open transaction; true also when none is open. False (logged) when the commit
  // failed (the transaction then stays open), and false once after a transaction was lost since
  // the last commit, having committed what was written after the loss.
  bool Commit();
  // After a failed write statement: logs what happened, and whether the open transaction was
  // lost with it (the database rolls back on some failures, such as a full disk).
  void WriteFailed(const char* szWhat);
  // Logs a failed read, and, as WriteFailed, a transaction lost with it. Both log a failure
  // that SQLite answered with SQLITE_CORRUPT or SQLITE_NOTADB as damage (Damaged).
  void ReadFailed(const char* szWhat);
  // The store met damage: logs it with what was done, and marks the store damaged.
  void Damaged(const std::string& what);
  // The first damage met since the store was opened, as a log line says it; empty while none was.
  const std::string& Damage() const { return m_strDamage; }
  // The store gave nKey for a new item: should the transaction be lost, the key is not given
  // again.
  void KeyGiven(int64_t nKey);

  // The last item whose filings are all links (the items after it have their first filing in
  // their rows only). False (logged) when it cannot be read.
  bool FiledUpTo(int64_t* pKey);
  // After the item under key was saved: once kFilingsBehind items are past the last linked one,
  // writes the links of those before key (LinkFilingsUpTo). False only when the open transaction
  // was lost.
  bool AfterSave(int64_t nKey);
  // Writes the links of the items after FiledUpTo up to key and moves it there, all or nothing.
  // When that fails (logged), the filings stay in the rows, where queries still find them, and
  // are tried again later; false only when the open transaction was lost with the failure.
  bool LinkFilingsUpTo(int64_t nKey);

  // Steps a statement without bindings (a savepoint's); true when it is done.
  bool RunStep(Statement s);

  int64_t LastInsertRowId() const;
  int Changes() const;

  // The connection itself, for tests that make it fail (a page limit, a busy lock, a trigger).
  sqlite3* ConnectionForTests() const { return m_pDb; }

 private:
  explicit CStoreDatabase(std::string path) : m_strPath(std::move(path)) {}
  // The steps of opening; false with m_strError set.
  bool OpenChecked();
  bool CheckContent();
  bool ProbeTables();
  // PRAGMA quick_check, in the upgrade's transaction.
  bool CheckWhole();
  // Sets m_strError for a statement of the opening that failed with rc; szOtherwise says what
  // could not be done when the failure is not the file's content.
  bool Refused(int rc, const char* szOtherwise);
  void CloseRefused();
  // Brings a store of an earlier schema to this one, in one transaction.
  bool Upgrade();
  void GiveBackFreedRoom();
  bool Configure();
  bool PrepareStatements();
  void Close();
  std::string SqliteError() const;
  // Notes a transaction of ours that SQLite rolled back; true when there was one.
  bool NoteLostTransaction();
  // Writes the key floor owed, when one is, in a transaction of its own. False (logged) when it
  // could not be written; it stays owed.
  bool StoreKeyFloor();
  // When the last failure was SQLite's answer to damage: logs it as such (Damaged), true.
  bool NoteDamage(const std::string& what);

  std::string m_strPath;
  std::string m_strError;
  std::string m_strDamage;
  CStoreFiles m_files;
  sqlite3* m_pDb = nullptr;
  sqlite3_stmt* m_statements[kStatementCount] = {};
  bool m_bTransaction = false;  // a transaction of ours is open
  bool m_bLost = false;         // a transaction was lost since the last commit
  int64_t m_nHighestKeyGiven = 0;
  bool m_bKeysInTransaction = false;  // the open transaction gave keys
  int64_t m_nKeyFloorOwed = 0;        // to be raised into key_floor (StoreKeyFloor)
  bool m_bClosing = false;
  bool m_bNew = false;     // the file had no schema yet
  int64_t m_nVersion = 0;  // of the file as it was found
};
