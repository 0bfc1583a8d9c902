// How the host names a user's online state to a person (the user menu, the member dialog).
#pragma once

#include "kestrum/Records.h"

#include <cstdint>

// "在线", "离开", or "离线" for any other state.
inline const char* UserStateText(int32_t nState) {
  switch (nState) {
    case kStateOnline:
      return "在线";
    case kStateAway:
      return "离开";
    default:
      return "离线";
  }
}
