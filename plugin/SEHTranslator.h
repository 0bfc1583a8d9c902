// The guard around calls that disconnect a sink from a host object.
//
// Such a call may meet a host object that is already shutting down. Where the system first ran,
// hardware faults were turned into CSEHException and swallowed there. On this platform a fault
// cannot be turned into an exception safely, and catching one would only hide a use of freed
// memory, so no signal handler is installed: the sinks hold counted references to their sources,
// which keeps every guarded call on a live object. What remains to guard are the exceptions a
// call may throw: CSEHException (raised by code that detects a failed host call) and any other.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

// A failure reported by a call into a host object, with its code.
class CSEHException : public std::exception {
 public:
  explicit CSEHException(uint32_t nCode) : m_nCode(nCode) {}
  uint32_t GetSeCode() const { return m_nCode; }
  const char* what() const noexcept override { return "host call failed"; }

 private:
  uint32_t m_nCode;
};

class SEHTranslator {
 public:
  // Runs fn; an exception it throws is caught, dropped, and the caller carries on.
  // Returns true when fn finished normally.
  template <class Fn>
  static bool Guard(Fn&& fn) noexcept {
    try {
      std::forward<Fn>(fn)();
      return true;
    } catch (...) {  // CSEHException and anything else alike
      return false;
    }
  }
};
