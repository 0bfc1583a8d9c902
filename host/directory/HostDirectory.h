// The host's directory: the users it knows (number, names, face, online state) and the
// discussions among them (GUID, title, members, option flag), kept in one SQLite database in the
// signed-in user's folder, beside the data store: <user folder>/directory.sqlite.
//
// The file follows the data store's rules (host/store/StoreFiles.h): no links, regular files only,
// nothing the user may not write, private to the user (0600). A file that is not a database, a
// database of another program (its application id is not the directory's), of a newer schema or
// damaged is named in the error and left as it is; the host does not replace it.
//
// Values are made to fit the records the host hands out (kestrum/Records.h): names and second
// texts are cut at a character boundary to fit their 16-byte fields, titles their 128-byte field.
// What cannot be made to fit is refused with a reason: a user number of 0 or less, a face index
// beyond the host's pictures, a state other than online, offline and away, a discussion without
// members, with more than kDiscussMemberCapacity members or with a member the directory does not
// know. Every change goes through the operations below, each one transaction; observers hear of
// each change that was made.
#pragma once

#include "platform/com/Guid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The faces the host has pictures of (host/modules/ImagesModule.h draws three per face).
inline constexpr int kHostFaceCount = 12;

struct CDirectoryUser {
  int32_t nUin = 0;
  std::string name;        // UTF-8, at most 15 bytes once stored
  std::string secondText;  // UTF-8, at most 15 bytes once stored
  int nFace = 0;           // 0 .. kHostFaceCount - 1
  int32_t nState = 0;      // kStateOffline, kStateOnline or kStateAway
};

struct CDirectoryDiscussion {
  GUID id{};
  std::string title;             // UTF-8, at most 127 bytes once stored
  std::vector<int32_t> members;  // in the order they were given, no number twice
  int32_t nOption = 1;
};

// What changed, for observers.
struct CDirectoryChange {
  enum Kind {
    kUserAdded,
    kUserProfile,  // name, second text or face
    kUserState,
    kDiscussionAdded,
    kDiscussionProfile,  // title or option flag
    kDiscussionMembers,
  } kind;
  int32_t nUin = 0;    // the user's kinds
  GUID discussion{};   // the discussion's kinds
};

class CHostDirectory {
 public:
  // Opens the directory at path, making it when missing (IsNew() then tells the caller to seed
  // it). Null, with the reason naming the file in *pError, when it cannot be used.
  static std::unique_ptr<CHostDirectory> Open(const std::string& path, std::string* pError);
  ~CHostDirectory();
  CHostDirectory(const CHostDirectory&) = delete;
  CHostDirectory& operator=(const CHostDirectory&) = delete;

  const std::string& Path() const { return m_strPath; }
  // The file was made by this Open: it holds nothing yet.
  bool IsNew() const { return m_bNew; }

  // Adds the user, or changes the one of that number (names, face, state). False with the
  // reason for a value that cannot be stored.
  bool PutUser(const CDirectoryUser& user, std::string* pError);
  bool SetUserState(int32_t nUin, int32_t nState, std::string* pError);
  std::optional<CDirectoryUser> FindUser(int32_t nUin) const;
  std::vector<CDirectoryUser> Users() const;  // by number

  // Adds the discussion, or changes the one of that GUID (title, members, option flag).
  bool PutDiscussion(const CDirectoryDiscussion& discussion, std::string* pError);
  bool SetDiscussionOption(const GUID& id, int32_t nOption, std::string* pError);
  std::optional<CDirectoryDiscussion> FindDiscussion(const GUID& id) const;
  // The discussion whose members are exactly these (in any order, repeats ignored).
  std::optional<GUID> FindDiscussionOfMembers(std::vector<int32_t> members) const;
  std::vector<CDirectoryDiscussion> Discussions() const;  // in the order they were added

  using Observer = std::function<void(const CDirectoryChange&)>;
  // Each observer hears of every change made after it was added, in the order added, until it is
  // removed by the number AddObserver gave.
  int AddObserver(Observer observer);
  void RemoveObserver(int nObserver);

 private:
  CHostDirectory(std::string path, sqlite3* pDb, bool bNew);
  bool Fail(int rc, const char* szWhat, std::string* pError) const;
  bool CheckMembers(const std::vector<int32_t>& members, std::string* pError) const;
  void Notify(const CDirectoryChange& change) const;

  std::string m_strPath;
  sqlite3* m_pDb;
  bool m_bNew;
  std::vector<std::pair<int, Observer>> m_observers;
  int m_nLastObserver = 0;
};

// The signed-in user's directory file in the user's folder (with its trailing slash).
inline std::string DirectoryPathIn(const std::string& userFolder) {
  return userFolder + "directory.sqlite";
}
