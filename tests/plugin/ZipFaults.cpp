#include "tests/plugin/ZipFaults.h"

#include "tewzip/TewZip.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <utility>

namespace {

bool g_bBreakNext = false;

using ZipFunction = int (*)(const char*, const char*);

ZipFunction LibraryZip() {
  static const auto pZip = reinterpret_cast<ZipFunction>(dlsym(RTLD_NEXT, "Zip"));
  if (pZip == nullptr) {
    std::fprintf(stderr, "ZipFaults: the library's Zip is not there\n");
    std::abort();
  }
  return pZip;
}

}  // namespace

void pvtest::BreakNextZippedFile() {
  g_bBreakNext = true;
}

extern "C" int Zip(const char* source, const char* destination) {
  const int nResult = LibraryZip()(source, destination);
  if (nResult == TEWZIP_OK && std::exchange(g_bBreakNext, false)) {
    ::unlink(destination);
    if (::mkfifo(destination, 0600) != 0) std::abort();
  }
  return nResult;
}
