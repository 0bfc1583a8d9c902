// The files of one user's data store on the disk, looked at before SQLite opens any of them: the
// database and the two that SQLite keeps beside it while it is open (its write-ahead log, -wal,
// and the log's index in shared memory, -shm).
//
// The store follows no symbolic link and opens nothing but regular files: a link in the user's
// folder would make SQLite create or write the database, or a journal beside it, wherever the link
// points. It writes only where the user may write: a file that is read-only for the user is
// refused by name instead of being opened read-only, which would fail every save later and leave
// read-only logs beside it. It keeps the store private: a new database is made 0600, SQLite gives
// its logs the database's mode, and group and other rights found on any of the three are taken
// away. The user's folder itself is made private by HostUserFolder.
#pragma once

#include <string>

struct CStoreFiles {
  // The database as SQLite is to open it: in the folder with its links resolved, so that the
  // database file itself can be opened without following links (SQLITE_OPEN_NOFOLLOW refuses a
  // link anywhere in the path), while the user's data folder may live wherever the user put it.
  std::string openPath;
  bool bCreated = false;     // the database was missing and made now, empty
  bool bLogsBefore = false;  // a -wal or -shm file was there already
};

// Checks the database at path and its logs, makes a missing database, and takes away rights of
// others. False, with the reason (a whole sentence naming the file) in *pError, when the store
// must not be opened. szWhat names the file in that sentence ("the data store", "the directory"):
// the host keeps more than one database of the user under the same rules.
bool PrepareStoreFiles(const std::string& path, CStoreFiles* pFiles, std::string* pError,
                       const char* szWhat = "the data store");

// What a refused database leaves: the file made by PrepareStoreFiles is removed again.
void RemoveCreatedStore(const std::string& path, const CStoreFiles& files);

// The words that end the reason of a refusal that left the file as it was.
inline constexpr const char* kStoreLeftAlone = "; the file is left as it is and not used";
