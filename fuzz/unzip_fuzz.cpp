// Fuzzes UnZip: the input is written as an archive and unpacked into a fresh target in a private
// folder of its own under TMPDIR (or /tmp), removed again before the next input, so a run leaves
// nothing behind. On success the target is there; on failure nothing is, and in no case does any
// other file appear in the folder (the entry's name is never a path). Any crash, leak, hang,
// undefined behaviour or stray file is a bug. The input limit does not bound what an entry inflates
// to (a few KB of bzip2 reach hundreds of MiB): UnZip's own 256 MiB cap does, and keeps a run
// bounded.
#include "tewzip/TewZip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A new private folder for one input.
std::string MakeFolder() {
  const char* szTemp = std::getenv("TMPDIR");
  std::string path = std::string(szTemp && *szTemp ? szTemp : "/tmp") + "/unzip_fuzz-XXXXXX";
  if (mkdtemp(path.data()) == nullptr) abort();
  return path;
}

int CountEntries(const std::string& folder) {
  DIR* pDir = opendir(folder.c_str());
  if (pDir == nullptr) abort();
  int nCount = 0;
  while (const dirent* pEntry = readdir(pDir)) {
    const std::string name = pEntry->d_name;
    if (name != "." && name != "..") ++nCount;
  }
  closedir(pDir);
  return nCount;
}

}  // namespace

// UnZip's work is the zip engine, a module the zip library loads at the first call. It is loaded
// here, before the fuzzing starts, so that libFuzzer counts its code among the modules it follows
// (a path that names no file loads it and is refused).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = MakeFolder();
  if (UnZip((folder + "/none.zip").c_str(), (folder + "/out").c_str()) != TEWZIP_E_SOURCE) abort();
  if (rmdir(folder.c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = MakeFolder();
  const std::string archive = folder + "/in.zip";
  const std::string target = folder + "/out";
  const int fd = open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) abort();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  close(fd);

  const int nResult = UnZip(archive.c_str(), target.c_str());
  struct stat info {};
  const bool bTargetThere = stat(target.c_str(), &info) == 0;
  if (nResult == TEWZIP_OK && (!bTargetThere || !S_ISREG(info.st_mode))) abort();
  if (nResult != TEWZIP_OK && bTargetThere) abort();
  if (nResult < TEWZIP_OK || nResult > TEWZIP_E_NOT_FILE) abort();
  if (CountEntries(folder) != (bTargetThere ? 2 : 1)) abort();
  unlink(target.c_str());
  unlink(archive.c_str());
  if (rmdir(folder.c_str()) != 0) abort();
  return 0;
}
