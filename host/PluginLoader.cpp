#include "host/PluginLoader.h"

#include "platform/os/ProcessPaths.h"
#include "tewzip/TewZip.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// What a library must be to run in this process: the class, byte order and processor of the
// host itself.
constexpr unsigned char kOwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
constexpr unsigned kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kOwnMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned kOwnMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned kOwnMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned kOwnMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned kOwnMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned kOwnMachine = EM_S390;
#else
#error "name the ELF machine number of this processor"
#endif

// Real libraries have about a dozen; far more is a damaged header, not a library.
constexpr unsigned kMaxProgramHeaders = 256;

std::string MachineName(unsigned nMachine) {
  switch (nMachine) {
    case EM_X86_64:
      return "x86-64";
    case EM_386:
      return "i386";
    case EM_AARCH64:
      return "AArch64";
    case EM_ARM:
      return "ARM";
    case EM_RISCV:
      return "RISC-V";
    case EM_PPC64:
      return "PowerPC 64";
    case EM_S390:
      return "s390";
    default:
      return "machine number " + std::to_string(nMachine);
  }
}

const char* ClassName(unsigned char nClass) {
  return nClass == ELFCLASS64 ? "64-bit" : nClass == ELFCLASS32 ? "32-bit" : "of no known class";
}

const char* DataName(unsigned char nData) {
  return nData == ELFDATA2LSB   ? "little-endian"
         : nData == ELFDATA2MSB ? "big-endian"
                                : "of no known byte order";
}

std::string TypeName(unsigned nType) {
  switch (nType) {
    case ET_REL:
      return "a relocatable object file";
    case ET_EXEC:
      return "an executable";
    case ET_CORE:
      return "a core dump";
    default:
      return "of ELF type " + std::to_string(nType);
  }
}

// Reads exactly n bytes at offset; false with errno on an error or a short file (EIO).
bool ReadAt(int fd, void* p, std::size_t n, off_t offset) {
  auto* pByte = static_cast<unsigned char*>(p);
  while (n > 0) {
    const ssize_t nRead = ::pread(fd, pByte, n, offset);
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead == 0) errno = EIO;
    if (nRead <= 0) return false;
    pByte += nRead;
    n -= static_cast<std::size_t>(nRead);
    offset += nRead;
  }
  return true;
}

// True when [offset, offset + size) lies within a file of nFileSize bytes.
bool WithinFile(std::uint64_t offset, std::uint64_t size, std::uint64_t nFileSize) {
  return offset <= nFileSize && size <= nFileSize - offset;
}

// Why the regular file open at fd, of nFileSize bytes, is not a shared library of this machine
// that loads whole; empty when it is one. The dynamic loader maps every loadable segment from
// the file, and touching a page past the file's end kills the process, so a truncated library
// must be refused here, before it is handed to dlopen. Reads only the ELF header and the
// program headers.
std::string ElfLibraryProblem(int fd, std::uint64_t nFileSize, const std::string& path) {
  const std::string notALibrary = path + " is not a shared library: ";
  const std::string notOurs = path + " is not a library of this machine: ";
  const std::string damaged = path + " is damaged or truncated: ";

  ElfW(Ehdr) header{};
  if (nFileSize < sizeof(header))
    return notALibrary + "at " + std::to_string(nFileSize) +
           " bytes it is too short for an ELF header";
  if (!ReadAt(fd, &header, sizeof(header), 0))
    return "cannot read " + path + ": " + std::strerror(errno);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return notALibrary + "it is not an ELF file";
  if (header.e_ident[EI_CLASS] != kOwnClass)
    return notOurs + "it is " + ClassName(header.e_ident[EI_CLASS]) + ", this host is " +
           ClassName(kOwnClass);
  if (header.e_ident[EI_DATA] != kOwnData)
    return notOurs + "it is " + DataName(header.e_ident[EI_DATA]) + ", this host is " +
           DataName(kOwnData);
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT)
    return notALibrary + "its ELF version is not " + std::to_string(EV_CURRENT);
  if (header.e_machine != kOwnMachine)
    return notOurs + "it is for " + MachineName(header.e_machine) + ", this host for " +
           MachineName(kOwnMachine);
  if (header.e_type != ET_DYN) return notALibrary + "it is " + TypeName(header.e_type);

  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      header.e_phnum > kMaxProgramHeaders)
    return damaged + "its ELF header gives " + std::to_string(header.e_phnum) +
           " program headers of " + std::to_string(header.e_phentsize) + " bytes";
  const std::uint64_t nTableBytes = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (!WithinFile(header.e_phoff, nTableBytes, nFileSize))
    return damaged + "its program headers reach past the end of the file (" +
           std::to_string(nFileSize) + " bytes)";
  std::vector<ElfW(Phdr)> programHeaders(header.e_phnum);
  if (!ReadAt(fd, programHeaders.data(), nTableBytes, static_cast<off_t>(header.e_phoff)))
    return "cannot read " + path + ": " + std::strerror(errno);

  unsigned nLoadable = 0;
  for (std::size_t i = 0; i < programHeaders.size(); ++i) {
    const ElfW(Phdr)& segment = programHeaders[i];
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    if (segment.p_type == PT_LOAD) ++nLoadable;
    if (!WithinFile(segment.p_offset, segment.p_filesz, nFileSize))
      return damaged +
             (segment.p_type == PT_LOAD ? "its loadable segment " : "its dynamic segment ") +
             std::to_string(i) + " (bytes " + std::to_string(segment.p_offset) + " to " +
             std::to_string(segment.p_offset + segment.p_filesz) +
             ") reaches past the end of the file (" + std::to_string(nFileSize) + " bytes)";
  }
  if (nLoadable == 0) return damaged + "it has no loadable segment";
  return {};
}

const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// What keeps the host from the file at path, from the error of stat or open.
std::string UnreachableLibrary(const std::string& path, int nError) {
  struct stat link {};
  if (nError == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    return path + " is a symbolic link to a file that does not exist";
  if (nError == ENOENT) return "no plug-in library at " + path;
  return "cannot open the plug-in library " + path + ": " + std::strerror(nError);
}

// Records a missing name instead of stopping, so one failed load reports them all.
template <class Fn>
Fn FindExport(void* hLibrary, const char* szName, std::vector<std::string>& missing) {
  // dlsym's result is a data pointer by its declaration; entry points are functions.
  void* p = ::dlsym(hLibrary, szName);
  if (!p) missing.emplace_back(szName);
  return reinterpret_cast<Fn>(p);
}

// Empty when path names a regular file that is a whole shared library of this machine;
// otherwise what is wrong with it. A pipe or a device is refused without being waited on.
std::string LibraryFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return UnreachableLibrary(path, errno);
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file: it is " + FileKind(st.st_mode);
  const int fd = TewOpenRegularFile(path.c_str());
  if (fd < 0) {
    // Replaced by something else since the look above.
    if (errno == EINVAL) return path + " is not a regular file";
    return UnreachableLibrary(path, errno);
  }
  std::string problem;
  if (::fstat(fd, &st) != 0)
    problem = "cannot read " + path + ": " + std::strerror(errno);
  else
    problem = ElfLibraryProblem(fd, static_cast<std::uint64_t>(st.st_size), path);
  ::close(fd);
  return problem;
}

}  // namespace

bool CPluginLibrary::Load(const std::string& path) {
  Unload();
  m_strPath = path;
  m_missing.clear();

  m_strError = LibraryFileProblem(path);
  if (!m_strError.empty()) return false;
  m_hLibrary = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_hLibrary) {
    const char* szWhy = ::dlerror();
    m_strError = "cannot load " + path + ": " + (szWhy ? szWhy : "unknown reason");
    return false;
  }
  m_pfnGetClassObject =
      FindExport<PFN_DllGetClassObject>(m_hLibrary, "DllGetClassObject", m_missing);
  m_pfnCanUnloadNow = FindExport<PFN_DllCanUnloadNow>(m_hLibrary, "DllCanUnloadNow", m_missing);
  m_pfnRegisterServer =
      FindExport<PFN_DllRegisterServer>(m_hLibrary, "DllRegisterServer", m_missing);
  if (!m_missing.empty()) {
    m_strError = path + " is not a plug-in: it lacks";
    for (const std::string& name : m_missing) m_strError += " " + name;
    Unload();
    return false;
  }
  return true;
}

// True also when nothing is loaded, so the destructor may follow an explicit call.
bool CPluginLibrary::Unload() {
  m_pfnGetClassObject = nullptr;
  m_pfnCanUnloadNow = nullptr;
  m_pfnRegisterServer = nullptr;
  if (!m_hLibrary) return true;
  const bool bClosed = ::dlclose(m_hLibrary) == 0;
  m_hLibrary = nullptr;
  return bClosed;
}

std::string DefaultPluginPath() {
  const std::string folder = FolderOfPath(GetExecutablePath());
  return folder.empty() ? "libparlavox.so" : folder + "../lib/libparlavox.so";
}
