/*
 * Liveness test for event targets: one changed byte among sixteen means gone.
 */
#include "common/ListenerList.h"

#include <algorithm>
#include <iterator>

bool CLivenessGuard::IsAlive() const {
  return std::all_of(std::begin(m_bytes), std::end(m_bytes),
                     [](unsigned char b) { return b == kAliveByte; });
}
