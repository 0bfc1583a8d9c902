// One entry of the message list: the heading and the short text shown for one stored item, and
// the height its text needs. Both texts are zero-terminated in the system code page (UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct MsgListItem {
  char szTitle[65];  // heading line
  char szText[131];  // message text, at most 64 characters once normalised
  int32_t nHeight;   // height of the text in pixels, without the row's 4-pixel margin
};
static_assert(std::is_standard_layout_v<MsgListItem> && std::is_trivially_copyable_v<MsgListItem>);
static_assert(offsetof(MsgListItem, szTitle) == 0);
static_assert(offsetof(MsgListItem, szText) == 65);
static_assert(offsetof(MsgListItem, nHeight) == 196);
static_assert(sizeof(MsgListItem) == 200);

// The most characters (UTF-16 units) an entry's text keeps once normalised.
inline constexpr std::size_t kMsgListTextUnits = 64;
