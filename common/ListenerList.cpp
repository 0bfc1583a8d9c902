#include "common/ListenerList.h"

#include <cstring>

namespace {

struct AlivePattern {
  unsigned char bytes[CLivenessGuard::kSize];
  AlivePattern() { std::memset(bytes, CLivenessGuard::kAliveByte, sizeof bytes); }
};

}  // namespace

bool CLivenessGuard::IsAlive() const {
  static const AlivePattern pattern;
  return std::memcmp(m_bytes, pattern.bytes, kSize) == 0;
}
