#include "host/directory/HostDirectory.h"

#include "host/store/StoreFiles.h"
#include "host/store/StoreStatement.h"
#include "kestrum/Records.h"
#include "platform/text/CodePage.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace {

// "TEWD": the directory's mark in the database header, so that a database of another program
// is told from ours before anything is written to it.
constexpr int64_t kApplicationId = 0x54455744;
constexpr int64_t kSchemaVersion = 1;

constexpr const char* kSchema = R"(BEGIN;
CREATE TABLE users(uin INTEGER PRIMARY KEY, name TEXT NOT NULL, second TEXT NOT NULL,
                   face INTEGER NOT NULL, state INTEGER NOT NULL);
CREATE TABLE discussions(serial INTEGER PRIMARY KEY, guid TEXT NOT NULL UNIQUE,
                         title TEXT NOT NULL, option INTEGER NOT NULL);
CREATE TABLE members(discussion INTEGER NOT NULL, position INTEGER NOT NULL, uin INTEGER NOT NULL,
                     PRIMARY KEY(discussion, position)) WITHOUT ROWID;
PRAGMA application_id = 1413830468;
PRAGMA user_version = 1;
COMMIT;)";
static_assert(kApplicationId == 1413830468);

// The bytes a text of a 16-byte record field may take: the field less its terminator.
constexpr std::size_t kNameBytes = 15;
constexpr std::size_t kTitleBytes = 127;

std::string Fit(const std::string& text, std::size_t nBytes) {
  return std::string(text::CutToBytes(text, nBytes));
}

bool IsState(int32_t nState) {
  return nState == kStateOffline || nState == kStateOnline || nState == kStateAway;
}

// A statement prepared for one use, finalized when it goes.
class CStatement {
 public:
  CStatement(sqlite3* pDb, const char* szSql) {
    m_rc = sqlite3_prepare_v2(pDb, szSql, -1, &m_pStmt, nullptr);
  }
  ~CStatement() { sqlite3_finalize(m_pStmt); }
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;
  sqlite3_stmt* Get() const { return m_pStmt; }
  int PrepareResult() const { return m_rc; }
  CStatement& Bind(int nIndex, int64_t nValue) {
    if (m_rc == SQLITE_OK) m_rc = sqlite3_bind_int64(m_pStmt, nIndex, nValue);
    return *this;
  }
  // The text must outlive the statement's steps.
  CStatement& Bind(int nIndex, const std::string& text) {
    if (m_rc == SQLITE_OK)
      m_rc = sqlite3_bind_text(m_pStmt, nIndex, text.data(), int(text.size()), SQLITE_STATIC);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error; a failed binding is that error.
  int Step() { return m_rc == SQLITE_OK ? sqlite3_step(m_pStmt) : m_rc; }
  std::string Text(int nColumn) const {
    const auto* p = sqlite3_column_text(m_pStmt, nColumn);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           std::size_t(sqlite3_column_bytes(m_pStmt, nColumn)))
             : std::string();
  }
  int64_t Integer(int nColumn) const { return sqlite3_column_int64(m_pStmt, nColumn); }

 private:
  sqlite3_stmt* m_pStmt = nullptr;
  int m_rc;
};

// Runs fnBody inside one transaction: committed when it answers true, rolled back otherwise.
template <class Fn>
bool InTransaction(sqlite3* pDb, Fn&& fnBody) {
  if (sqlite3_exec(pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  if (!fnBody()) {
    sqlite3_exec(pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  if (sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(pDb, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool QueryInteger(sqlite3* pDb, const char* szSql, int64_t* pValue, int* pRc) {
  CStatement query(pDb, szSql);
  const int rc = query.Step();
  *pRc = rc == SQLITE_ROW ? SQLITE_OK : rc;
  if (rc == SQLITE_ROW) *pValue = query.Integer(0);
  return rc == SQLITE_ROW;
}

// Why an existing file is not the directory; empty when it is (or is an empty database that the
// host made and never filled, *pEmpty then set).
std::string CheckExisting(sqlite3* pDb, bool* pEmpty) {
  *pEmpty = false;
  int64_t nApplication = 0, nVersion = 0, nTables = 0;
  int rc = SQLITE_OK;
  if (!QueryInteger(pDb, "PRAGMA application_id", &nApplication, &rc) ||
      !QueryInteger(pDb, "PRAGMA user_version", &nVersion, &rc) ||
      !QueryInteger(pDb, "SELECT count(*) FROM sqlite_master", &nTables, &rc)) {
    if ((rc & 0xFF) == SQLITE_NOTADB) return " is not a database";
    if ((rc & 0xFF) == SQLITE_CORRUPT) return " is damaged";
    return std::string(" cannot be read (") + sqlite3_errstr(rc) + ")";
  }
  if (nApplication == 0 && nVersion == 0 && nTables == 0) {
    *pEmpty = true;
    return {};
  }
  if (nApplication != kApplicationId) return " is a database of another program, not a directory";
  if (nVersion > kSchemaVersion)
    return " is of a newer version (" + std::to_string(nVersion) + ") than this host knows";
  CStatement check(pDb, "PRAGMA quick_check");
  rc = check.Step();
  if (rc != SQLITE_ROW) return std::string(" cannot be checked (") + sqlite3_errstr(rc) + ")";
  if (check.Text(0) != "ok") return " is damaged (" + check.Text(0) + ")";
  return {};
}

void RemoveLogsMadeNow(const std::string& path, const CStoreFiles& files) {
  if (files.bLogsBefore) return;
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
}

std::vector<int32_t> Distinct(const std::vector<int32_t>& members) {
  std::vector<int32_t> result;
  std::set<int32_t> seen;
  for (int32_t n : members)
    if (seen.insert(n).second) result.push_back(n);
  return result;
}

}  // namespace

std::unique_ptr<CHostDirectory> CHostDirectory::Open(const std::string& path,
                                                     std::string* pError) {
  CStoreFiles files;
  if (!PrepareStoreFiles(path, &files, pError, "the directory")) return nullptr;
  sqlite3* pDb = nullptr;
  int rc = sqlite3_open_v2(files.openPath.c_str(), &pDb,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  std::string why;
  bool bEmpty = files.bCreated;
  if (rc != SQLITE_OK) {
    why = std::string(" cannot be opened (") + sqlite3_errstr(rc) + ")";
  } else {
    sqlite3_extended_result_codes(pDb, 1);
    sqlite3_busy_timeout(pDb, 200);
    if (!files.bCreated) why = CheckExisting(pDb, &bEmpty);
  }
  if (why.empty() && bEmpty &&
      (rc = sqlite3_exec(pDb, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    sqlite3_exec(pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    why = std::string(" cannot be written (") + sqlite3_errstr(rc) + ")";
  }
  // Write-ahead, as the data store: only once the file is known to be the directory.
  if (why.empty() &&
      sqlite3_exec(pDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    why = std::string(" cannot be written (") + sqlite3_errmsg(pDb) + ")";
  if (!why.empty()) {
    sqlite3_close(pDb);
    RemoveLogsMadeNow(path, files);
    RemoveCreatedStore(path, files);
    *pError = "the directory " + path + why +
              (files.bCreated ? std::string() : std::string(kStoreLeftAlone));
    return nullptr;
  }
  return std::unique_ptr<CHostDirectory>(new CHostDirectory(path, pDb, bEmpty));
}

CHostDirectory::CHostDirectory(std::string path, sqlite3* pDb, bool bNew)
    : m_strPath(std::move(path)), m_pDb(pDb), m_bNew(bNew) {}

CHostDirectory::~CHostDirectory() {
  sqlite3_close(m_pDb);
}

bool CHostDirectory::Fail(int rc, const char* szWhat, std::string* pError) const {
  if (pError)
    *pError = std::string(szWhat) + " failed in the directory " + m_strPath + " (" +
              sqlite3_errstr(rc) + ")";
  return false;
}

int CHostDirectory::AddObserver(Observer observer) {
  m_observers.emplace_back(++m_nLastObserver, std::move(observer));
  return m_nLastObserver;
}

void CHostDirectory::RemoveObserver(int nObserver) {
  std::erase_if(m_observers, [nObserver](const auto& entry) { return entry.first == nObserver; });
}

void CHostDirectory::Notify(const CDirectoryChange& change) const {
  // An observer may add or remove observers: the ones of this moment are called.
  const std::vector<std::pair<int, Observer>> observers = m_observers;
  for (const auto& [nObserver, observer] : observers) observer(change);
}

bool CHostDirectory::PutUser(const CDirectoryUser& user, std::string* pError) {
  if (user.nUin <= 0) {
    *pError = "user number " + std::to_string(user.nUin) + " is not a user number";
    return false;
  }
  if (user.nFace < 0 || user.nFace >= kHostFaceCount) {
    *pError = "face " + std::to_string(user.nFace) + " of user " + std::to_string(user.nUin) +
              " is beyond the host's " + std::to_string(kHostFaceCount) + " faces";
    return false;
  }
  if (!IsState(user.nState)) {
    *pError = "state " + std::to_string(user.nState) + " is not online (1), offline (0) or away (2)";
    return false;
  }
  const std::optional<CDirectoryUser> before = FindUser(user.nUin);
  const std::string name = Fit(user.name, kNameBytes), second = Fit(user.secondText, kNameBytes);
  CStatement put(m_pDb,
                 "INSERT INTO users(uin, name, second, face, state) VALUES(?1, ?2, ?3, ?4, ?5) "
                 "ON CONFLICT(uin) DO UPDATE SET name = ?2, second = ?3, face = ?4, state = ?5");
  put.Bind(1, user.nUin).Bind(2, name).Bind(3, second).Bind(4, user.nFace).Bind(5, user.nState);
  if (const int rc = put.Step(); rc != SQLITE_DONE) return Fail(rc, "saving a user", pError);
  if (!before) {
    Notify({CDirectoryChange::kUserAdded, user.nUin});
    return true;
  }
  if (before->name != name || before->secondText != second || before->nFace != user.nFace)
    Notify({CDirectoryChange::kUserProfile, user.nUin});
  if (before->nState != user.nState) Notify({CDirectoryChange::kUserState, user.nUin});
  return true;
}

bool CHostDirectory::SetUserState(int32_t nUin, int32_t nState, std::string* pError) {
  std::optional<CDirectoryUser> user = FindUser(nUin);
  if (!user) {
    *pError = "user " + std::to_string(nUin) + " is not in the directory";
    return false;
  }
  user->nState = nState;
  return PutUser(*user, pError);
}

std::optional<CDirectoryUser> CHostDirectory::FindUser(int32_t nUin) const {
  CStatement find(m_pDb, "SELECT name, second, face, state FROM users WHERE uin = ?1");
  find.Bind(1, nUin);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  return CDirectoryUser{nUin, find.Text(0), find.Text(1), int(find.Integer(2)),
                        int32_t(find.Integer(3))};
}

std::vector<CDirectoryUser> CHostDirectory::Users() const {
  std::vector<CDirectoryUser> users;
  CStatement all(m_pDb, "SELECT uin, name, second, face, state FROM users ORDER BY uin");
  while (all.Step() == SQLITE_ROW)
    users.push_back({int32_t(all.Integer(0)), all.Text(1), all.Text(2), int(all.Integer(3)),
                     int32_t(all.Integer(4))});
  return users;
}

bool CHostDirectory::CheckMembers(const std::vector<int32_t>& members, std::string* pError) const {
  if (members.empty()) {
    *pError = "a discussion needs at least one member";
    return false;
  }
  if (members.size() > kDiscussMemberCapacity) {
    *pError = "a discussion of " + std::to_string(members.size()) + " members is more than the " +
              std::to_string(kDiscussMemberCapacity) + " a discussion may have";
    return false;
  }
  CStatement known(m_pDb, "SELECT 1 FROM users WHERE uin = ?1");
  for (int32_t nUin : members) {
    sqlite3_reset(known.Get());
    known.Bind(1, nUin);
    if (known.Step() != SQLITE_ROW) {
      *pError = "user " + std::to_string(nUin) + " is not in the directory";
      return false;
    }
  }
  return true;
}

bool CHostDirectory::PutDiscussion(const CDirectoryDiscussion& discussion, std::string* pError) {
  const std::vector<int32_t> members = Distinct(discussion.members);
  if (!CheckMembers(members, pError)) return false;
  const std::optional<CDirectoryDiscussion> before = FindDiscussion(discussion.id);
  const std::string guid = ToGuidKey(discussion.id);
  const std::string title = Fit(discussion.title, kTitleBytes);
  int rcFailed = SQLITE_OK;
  const bool bSaved = InTransaction(m_pDb, [&] {
    CStatement put(m_pDb,
                   "INSERT INTO discussions(guid, title, option) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(guid) DO UPDATE SET title = ?2, option = ?3");
    put.Bind(1, guid).Bind(2, title).Bind(3, discussion.nOption);
    if ((rcFailed = put.Step()) != SQLITE_DONE) return false;
    CStatement clear(m_pDb,
                     "DELETE FROM members WHERE discussion = "
                     "(SELECT serial FROM discussions WHERE guid = ?1)");
    clear.Bind(1, guid);
    if ((rcFailed = clear.Step()) != SQLITE_DONE) return false;
    CStatement add(m_pDb,
                   "INSERT INTO members(discussion, position, uin) "
                   "VALUES((SELECT serial FROM discussions WHERE guid = ?1), ?2, ?3)");
    for (std::size_t i = 0; i < members.size(); ++i) {
      sqlite3_reset(add.Get());
      add.Bind(1, guid).Bind(2, int64_t(i)).Bind(3, members[i]);
      if ((rcFailed = add.Step()) != SQLITE_DONE) return false;
    }
    rcFailed = SQLITE_OK;
    return true;
  });
  if (!bSaved) return Fail(rcFailed == SQLITE_OK ? SQLITE_ERROR : rcFailed, "saving a discussion",
                           pError);
  if (!before) {
    Notify({CDirectoryChange::kDiscussionAdded, 0, discussion.id});
    return true;
  }
  if (before->title != title || before->nOption != discussion.nOption)
    Notify({CDirectoryChange::kDiscussionProfile, 0, discussion.id});
  if (before->members != members) Notify({CDirectoryChange::kDiscussionMembers, 0, discussion.id});
  return true;
}

bool CHostDirectory::SetDiscussionOption(const GUID& id, int32_t nOption, std::string* pError) {
  std::optional<CDirectoryDiscussion> discussion = FindDiscussion(id);
  if (!discussion) {
    *pError = "discussion " + GuidToString(id) + " is not in the directory";
    return false;
  }
  discussion->nOption = nOption;
  return PutDiscussion(*discussion, pError);
}

std::optional<CDirectoryDiscussion> CHostDirectory::FindDiscussion(const GUID& id) const {
  const std::string guid = ToGuidKey(id);
  CStatement find(m_pDb, "SELECT serial, title, option FROM discussions WHERE guid = ?1");
  find.Bind(1, guid);
  if (find.Step() != SQLITE_ROW) return std::nullopt;
  CDirectoryDiscussion discussion{id, find.Text(1), {}, int32_t(find.Integer(2))};
  CStatement members(m_pDb, "SELECT uin FROM members WHERE discussion = ?1 ORDER BY position");
  members.Bind(1, find.Integer(0));
  while (members.Step() == SQLITE_ROW) discussion.members.push_back(int32_t(members.Integer(0)));
  return discussion;
}

std::vector<CDirectoryDiscussion> CHostDirectory::Discussions() const {
  std::vector<CDirectoryDiscussion> result;
  CStatement all(m_pDb, "SELECT guid FROM discussions ORDER BY serial");
  while (all.Step() == SQLITE_ROW) {
    GUID id;
    if (!GuidFromString(all.Text(0), &id)) continue;
    if (std::optional<CDirectoryDiscussion> discussion = FindDiscussion(id))
      result.push_back(std::move(*discussion));
  }
  return result;
}

std::optional<GUID> CHostDirectory::FindDiscussionOfMembers(std::vector<int32_t> members) const {
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  for (CDirectoryDiscussion& discussion : Discussions()) {
    std::sort(discussion.members.begin(), discussion.members.end());
    if (discussion.members == members) return discussion.id;
  }
  return std::nullopt;
}
