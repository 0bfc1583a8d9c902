// PV_ASSERT: an invariant the window layer relies on (a record that must exist, a stack that must
// not be empty, a call on the thread that owns the widgets), checked wherever checks are on: in
// debug builds, and in the sanitizer builds, which are RelWithDebInfo and so define NDEBUG. A
// broken invariant names itself on standard error and ends the program there, before it turns
// into a use of freed memory somewhere else. Elsewhere the condition is compiled but never run.
#pragma once

#include <cstdio>
#include <cstdlib>

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define PV_ASSERTIONS_ON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define PV_ASSERTIONS_ON 1
#endif
#endif
#ifndef PV_ASSERTIONS_ON
#define PV_ASSERTIONS_ON 0
#endif

namespace pvui {

[[noreturn]] inline void AssertionFailed(const char* pszCondition, const char* pszFile, int nLine) {
  std::fprintf(stderr, "pvui: assertion failed: %s (%s:%d)\n", pszCondition, pszFile, nLine);
  std::fflush(stderr);
  std::abort();
}

}  // namespace pvui

#if PV_ASSERTIONS_ON
#define PV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::pvui::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define PV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
