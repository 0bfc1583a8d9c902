// The tracing library: the switch, the destination and the writing of trace lines.
#include "tewdbug/dbug.h"

#include "tewdbug/dbug_testing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
TEWDBUG_API int _db_on_ = 0;
}

namespace {

// Bounds of one trace line. A line never grows past kMaxLine bytes; a print's text is cut at
// kMaxText bytes before escaping.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxText = 3072;
constexpr int kMaxIndent = 64;
constexpr const char* kCutMark = "...";

std::mutex g_mutex;       // guards the destination and every write to it
FILE* g_pFile = nullptr;  // the trace file, or null to write to standard error

thread_local int t_nLevel = 0;
thread_local _db_frame_* t_pInner = nullptr;  // the thread's innermost traced call
thread_local const char* t_szKeyword = nullptr;

const char* OrNull(const char* sz) {
  return sz != nullptr ? sz : "(null)";
}

// A trace line under construction in a fixed buffer: appends past its room are dropped and the
// line is marked as cut.
class CTraceLine {
 public:
  void Append(const char* sz) { AppendBytes(sz, std::strlen(sz)); }

  void AppendNumber(int n) {
    char buf[16];
    const int nLength = std::snprintf(buf, sizeof buf, "%d", n);
    AppendBytes(buf, static_cast<std::size_t>(nLength));
  }

  // The key and the indentation of nesting level nLevel: what every line starts with.
  void Begin(const char* szKey, int nLevel) {
    Append(OrNull(szKey));
    Append(" ");
    for (int i = 0; i < nLevel && i < kMaxIndent; ++i) Append("| ");
  }

  // Printed text, with control characters escaped so that one trace is one line.
  void AppendEscaped(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(p[i]);
      if (c == '\n') {
        Append("\\n");
      } else if (c == '\r') {
        Append("\\r");
      } else if (c == '\t') {
        Append("\\t");
      } else if (c < 0x20 || c == 0x7F) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        Append(buf);
      } else {
        AppendBytes(p + i, 1);
      }
    }
  }

  void MarkCut() { m_bCut = true; }

  // Writes the line, with the cut mark when something did not fit, and a line break.
  void Write() {
    if (m_bCut) {
      // Room for the mark was kept free by AppendBytes.
      std::memcpy(m_buffer + m_nLength, kCutMark, std::strlen(kCutMark));
      m_nLength += std::strlen(kCutMark);
    }
    m_buffer[m_nLength++] = '\n';
    std::lock_guard<std::mutex> lock(g_mutex);
    FILE* pOut = g_pFile != nullptr ? g_pFile : stderr;
    std::fwrite(m_buffer, 1, m_nLength, pOut);
    std::fflush(pOut);
  }

 private:
  void AppendBytes(const char* p, std::size_t n) {
    const std::size_t nRoom = kMaxLine - std::strlen(kCutMark) - 1 - m_nLength;
    if (n > nRoom) {
      n = nRoom;
      m_bCut = true;
    }
    std::memcpy(m_buffer + m_nLength, p, n);
    m_nLength += n;
  }

  char m_buffer[kMaxLine];
  std::size_t m_nLength = 0;
  bool m_bCut = false;
};

// The length of the first n bytes of a text that was cut at n, less a UTF-8 sequence that the cut
// left incomplete at the end.
std::size_t DropIncompleteTail(const char* p, std::size_t n) {
  std::size_t nStart = n;
  while (nStart > 0 && n - nStart < 4) {
    --nStart;
    if ((static_cast<unsigned char>(p[nStart]) & 0xC0) != 0x80) break;
  }
  const unsigned char lead = static_cast<unsigned char>(p[nStart]);
  if (nStart == n || (lead & 0xC0) == 0x80) return n;  // nothing to drop, or not UTF-8 anyway
  const std::size_t nNeeded = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return n - nStart < nNeeded ? nStart : n;
}

const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a device that is not a terminal";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

// Says on standard error why the trace file is not used.
void RefuseTraceFile(const char* szPath, const char* szWhy) {
  std::fprintf(stderr, "tewdbug: cannot use the trace file \"%s\" (%s); tracing is off\n", szPath,
               szWhy);
}

// Opens the trace file to append to, closed on exec, or says why not. Only a regular file (made
// when missing) or a terminal is taken: the file is opened without waiting, so that a pipe with no
// reader cannot hold the program at its start, and a pipe, a folder or another device is refused.
FILE* OpenTraceFile(const char* szPath) {
  const int fd =
      ::open(szPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int nError = errno;
    // A pipe without a reader cannot be opened without waiting; say what it is, not ENXIO.
    struct stat st {};
    RefuseTraceFile(szPath, ::stat(szPath, &st) == 0 && !S_ISREG(st.st_mode)
                                ? (std::string("it is ") + FileKind(st.st_mode)).c_str()
                                : std::strerror(nError));
    return nullptr;
  }
  struct stat st {};
  const char* szWhy = nullptr;
  std::string kind;
  if (::fstat(fd, &st) != 0) {
    szWhy = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode) && !(S_ISCHR(st.st_mode) && ::isatty(fd))) {
    kind = std::string("it is ") + FileKind(st.st_mode);
    szWhy = kind.c_str();
  } else if (const int nFlags = ::fcntl(fd, F_GETFL);
             nFlags < 0 || ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
    // Written as usual from here on: a terminal that is busy must not lose lines to EAGAIN.
    szWhy = std::strerror(errno);
  }
  FILE* pFile = szWhy == nullptr ? ::fdopen(fd, "a") : nullptr;
  if (pFile == nullptr) {
    if (szWhy == nullptr) szWhy = std::strerror(errno);
    RefuseTraceFile(szPath, szWhy);
    ::close(fd);
  }
  return pFile;
}

void CloseTraceFile() {
  if (g_pFile != nullptr) std::fclose(g_pFile);
  g_pFile = nullptr;
}

// Reads TEWDBUG and sets the switch and the destination.
void InitFromEnvironment() {
  std::lock_guard<std::mutex> lock(g_mutex);
  CloseTraceFile();
  const char* szSetting = std::getenv("TEWDBUG");
  if (szSetting == nullptr || *szSetting == '\0' || std::strcmp(szSetting, "0") == 0) {
    _db_on_ = 0;
    return;
  }
  if (std::strcmp(szSetting, "1") == 0 || std::strcmp(szSetting, "stderr") == 0) {
    _db_on_ = 1;
    return;
  }
  g_pFile = OpenTraceFile(szSetting);
  _db_on_ = g_pFile != nullptr ? 1 : 0;
}

__attribute__((constructor)) void InitAtLoad() {
  InitFromEnvironment();
}

}  // namespace

extern "C" {

TEWDBUG_API void _db_init_from_env_(void) {
  InitFromEnvironment();
}

TEWDBUG_API void _db_enter_(const char* key, const char* func, const char* file, int line,
                            _db_frame_* frame) {
  const int nLevel = t_nLevel;
  if (_db_on_ != 0) {
    CTraceLine traceLine;
    traceLine.Begin(key, nLevel);
    traceLine.Append(">");
    traceLine.Append(OrNull(func));
    traceLine.Append(" (");
    traceLine.Append(OrNull(file));
    traceLine.Append(":");
    traceLine.AppendNumber(line);
    traceLine.Append(")");
    traceLine.Write();
  }
  if (frame == nullptr) return;  // written, but no call to close later
  frame->func = func;
  frame->file = file;
  frame->level = nLevel;
  frame->key = key;
  frame->outer = t_pInner;
  t_pInner = frame;
  t_nLevel = nLevel + 1;
}

TEWDBUG_API void _db_return_(int line, _db_frame_* frame) {
  if (frame == nullptr) return;
  if (_db_on_ != 0) {
    CTraceLine traceLine;
    traceLine.Begin(frame->key, frame->level);
    traceLine.Append("<");
    traceLine.Append(OrNull(frame->func));
    traceLine.Append(" (");
    traceLine.AppendNumber(line);
    traceLine.Append(")");
    traceLine.Write();
  }
  // Back to the level of the call, even if an inner call never returned.
  t_nLevel = frame->level;
  t_pInner = frame->outer;
}

TEWDBUG_API void _db_pargs_(int /*line*/, const char* keyword) {
  t_szKeyword = keyword != nullptr ? keyword : "(null)";
}

TEWDBUG_API void _db_doprnt_(const char* format, ...) {
  const char* szKeyword = t_szKeyword;
  t_szKeyword = nullptr;
  if (_db_on_ == 0) return;

  char text[kMaxText + 1];
  std::size_t nText = 0;
  bool bCut = false;
  if (format == nullptr) {
    std::strcpy(text, "(null)");
    nText = std::strlen(text);
  } else {
    va_list args;
    va_start(args, format);
    const int nWanted = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (nWanted > 0) {
      nText = static_cast<std::size_t>(nWanted);
      if (nText > kMaxText) {
        nText = DropIncompleteTail(text, kMaxText);
        bCut = true;
      }
    }
  }
  // A closing line break is the line's own; any other is escaped.
  if (nText > 0 && text[nText - 1] == '\n' && !bCut) --nText;

  CTraceLine traceLine;
  traceLine.Begin(t_pInner != nullptr ? t_pInner->key : "-", t_nLevel);
  if (szKeyword != nullptr && *szKeyword != '\0') {
    traceLine.Append(szKeyword);
    // Keywords are often written with their colon ("DISCUSS GUID:"); do not double it.
    traceLine.Append(szKeyword[std::strlen(szKeyword) - 1] == ':' ? " " : ": ");
  }
  traceLine.AppendEscaped(text, nText);
  if (bCut) traceLine.MarkCut();
  traceLine.Write();
}

}  // extern "C"
