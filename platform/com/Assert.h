// PV_ASSERT(condition): a check of what the code's own callers must never break (a release with
// no reference left, a count taken below zero). It is on in debug builds (NDEBUG unset) and in
// sanitizer builds, which are optimised (RelWithDebInfo) yet are where tests run; in release
// builds it is off and the condition is not evaluated, and the code goes on as it does without
// the check. A failed check names the condition and its place on standard error and aborts.
#pragma once

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#define PV_HAS_FEATURE(x) __has_feature(x)
#else
#define PV_HAS_FEATURE(x) 0
#endif

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || PV_HAS_FEATURE(address_sanitizer) || \
    PV_HAS_FEATURE(undefined_behavior_sanitizer)
#define PV_ASSERTS_ON 1
#else
#define PV_ASSERTS_ON 0
#endif

[[noreturn]] inline void PvAssertFailed(const char* szCondition, const char* szFile, int nLine) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", szCondition, szFile, nLine);
  std::fflush(stderr);
  std::abort();
}

#if PV_ASSERTS_ON
#define PV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : PvAssertFailed(#condition, __FILE__, __LINE__))
#else
// Off, the condition is still compiled, so that what only a check uses stays used.
#define PV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
