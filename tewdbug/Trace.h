// Scoped entry and exit traces for C++ code. A trace is written only while both the library's
// switch (_db_on_) and the calling module's own trace flag are on; with either off a traced call
// costs two loads and a branch, with no call into the library.
#pragma once

#include "tewdbug/dbug.h"

namespace tewdbug {

class CTraceScope {
 public:
  CTraceScope(bool bModuleFlag, const char* szKey, const char* szQualifiedName, const char* szFile,
              int nLine) noexcept
      : m_nExitLine(nLine) {
    if (__builtin_expect(_db_on_ != 0, 0) && bModuleFlag) {
      m_bEntered = true;
      _db_enter_(szKey, szQualifiedName, szFile, nLine, &m_frame);
    }
  }
  ~CTraceScope() {
    if (__builtin_expect(m_bEntered, 0)) _db_return_(m_nExitLine, &m_frame);
  }
  CTraceScope(const CTraceScope&) = delete;
  CTraceScope& operator=(const CTraceScope&) = delete;

  // The line that the exit trace names; the entry line until a return statement sets it.
  void SetExitLine(int nLine) noexcept { m_nExitLine = nLine; }

 private:
  _db_frame_ m_frame;  // filled by _db_enter_, untouched while tracing is off
  int m_nExitLine;
  bool m_bEntered = false;
};

}  // namespace tewdbug

// Traces the enclosing function under key with its qualified name as the source writes it. The
// module's flag is only evaluated while the library's switch is on, so it may be a function.
#define TEW_TRACE_SCOPE(flag, key, name) \
  ::tewdbug::CTraceScope tewTraceScope_(_db_on_ != 0 && (flag), (key), (name), __FILE__, __LINE__)

// Returns (with or without a value) and makes the exit trace name this line.
#define TEW_TRACE_RETURN(...)             \
  do {                                    \
    tewTraceScope_.SetExitLine(__LINE__); \
    return __VA_ARGS__;                   \
  } while (0)

// A labelled print: TEW_TRACE_PRINT(flag, "DISCUSS GUID:", "GUID: %s", szGuid).
#define TEW_TRACE_PRINT(flag, keyword, ...) \
  do {                                      \
    if (_db_on_ != 0 && (flag)) {           \
      _db_pargs_(__LINE__, (keyword));      \
      _db_doprnt_(__VA_ARGS__);             \
    }                                       \
  } while (0)
