// The records that host modules fill for the plug-in.
//
// Each record begins with its own size in bytes as a 32-bit field; the caller zeroes the record,
// stores the size and then calls. A host checks the size before it writes, so a caller with a
// shorter record than the host expects gets an error instead of an overrun. Every field whose
// place is fixed between host and plug-in has its offset asserted below; the bytes in between are
// reserved and stay zero.
#pragma once

#include "kestrum/Handles.h"
#include "platform/com/ComTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---------------------------------------------------------------------------------------------
// SelfStatus: the signed-in user as the status module sees it.
//
// 92 bytes. The resource-module handle at offset 80 takes 8 bytes on this platform and still ends
// inside the record; packing at 4 keeps the record at 92 bytes (8-byte alignment would pad it
// to 96).
#pragma pack(push, 4)
struct SelfStatus {
  uint32_t cbSize;             // 0: 92, set by the caller
  int32_t nUin;                // 4: the signed-in user's number
  BYTE reserved1[16];          // 8
  BYTE bState;                 // 24: own online state: 1 online, 0 offline, 2 away
  BYTE reserved2[55];          // 25
  HRESMODULE hResourceModule;  // 80: the host's resource module
  BYTE reserved3[4];           // 88
};
#pragma pack(pop)
static_assert(std::is_standard_layout_v<SelfStatus> && sizeof(SelfStatus) == 92);
static_assert(offsetof(SelfStatus, cbSize) == 0);
static_assert(offsetof(SelfStatus, nUin) == 4);
static_assert(offsetof(SelfStatus, bState) == 24);
static_assert(offsetof(SelfStatus, hResourceModule) == 80);

inline constexpr uint32_t kSelfStatusSize = sizeof(SelfStatus);

// ---------------------------------------------------------------------------------------------
// DiscussInfo: a discussion's title, members and option flag, read with GetDiscussInfo and
// written back with SetDiscussInfo.
//
// The record was laid out for 4-byte addresses: the address of the member buffer sat in the
// 4 bytes at offset 168, right before the option flag at 172, in a record of 176 bytes. An
// 8-byte address does not fit there, so on this platform the address moves to an 8-byte field at
// offset 176, offset 168 stays reserved (zero), and the record is 184 bytes and says so in its
// size field. Every other offset is unchanged.
//
// The member buffer is supplied by the caller: kDiscussMemberCapacity 32-bit user numbers
// (40960 bytes), or null when the caller does not want the members. The host writes at most
// that many numbers and sets nMemberCount to the number of members the discussion has, which may
// be more: a caller reads only DiscussMembersInBuffer(info) numbers from its buffer.
struct DiscussInfo {
  uint32_t cbSize;        // 0: 184, set by the caller
  BYTE reserved1[32];     // 4
  char szTitle[128];      // 36: title, zero-terminated, system code page
  uint32_t nMemberCount;  // 164: number of members of the discussion
  uint32_t reserved2;     // 168: where the 4-byte buffer address was; stays zero
  int32_t nOption;        // 172: option flag; the caller presets 1
  int32_t* pMembers;      // 176: the caller's member buffer, or null
};
static_assert(std::is_standard_layout_v<DiscussInfo> && sizeof(DiscussInfo) == 184);
static_assert(offsetof(DiscussInfo, cbSize) == 0);
static_assert(offsetof(DiscussInfo, szTitle) == 36);
static_assert(offsetof(DiscussInfo, nMemberCount) == 164);
static_assert(offsetof(DiscussInfo, reserved2) == 168);
static_assert(offsetof(DiscussInfo, nOption) == 172);
static_assert(offsetof(DiscussInfo, pMembers) == 176);

inline constexpr uint32_t kDiscussInfoSize = sizeof(DiscussInfo);
inline constexpr uint32_t kDiscussMemberCapacity = 10240;
inline constexpr std::size_t kDiscussMemberBufferBytes = kDiscussMemberCapacity * sizeof(int32_t);
static_assert(kDiscussMemberBufferBytes == 40960);

// How many of the record's member numbers the caller's buffer holds: none without a buffer, and
// never more than the buffer's capacity, whatever count the host reported.
inline uint32_t DiscussMembersInBuffer(const DiscussInfo& info) {
  if (!info.pMembers) return 0;
  return info.nMemberCount < kDiscussMemberCapacity ? info.nMemberCount : kDiscussMemberCapacity;
}

// The caller's side of a DiscussInfo request: the record, followed right after its last byte by
// the ownership flag that the caller presets to 0; when the flag is found set after the call,
// the caller frees pMembers with free() (it then holds a buffer the host allocated with malloc).
// A host never writes beyond the size the caller declared in cbSize, so with the record's own
// size it fills the caller's buffer and leaves the flag at 0; a caller that passes a bare
// DiscussInfo is therefore never written past its end.
struct DiscussInfoRequest {
  DiscussInfo info;
  int32_t bCallerFreesMembers;  // 184 (right after the record)
  BYTE reserved[4];             // keeps the request a whole number of 8-byte units
};
static_assert(offsetof(DiscussInfoRequest, bCallerFreesMembers) == sizeof(DiscussInfo));
static_assert(sizeof(DiscussInfoRequest) == 192);

// ---------------------------------------------------------------------------------------------
// UserInfo: one user's number, names and face, read with GetUserInfo. 1312 bytes.
struct UserInfo {
  uint32_t cbSize;        // 0: 1312, set by the caller
  int32_t nUin;           // 4: user number; 0 when the host knows no such user
  BYTE reserved1[16];     // 8
  char szName[16];        // 24: display name, zero-terminated, system code page
  char szSecondText[16];  // 40: second text, shown in parentheses after the name
  BYTE bFace;             // 56: face index: three member-list images per face
  BYTE reserved2[1255];   // 57
};
static_assert(std::is_standard_layout_v<UserInfo> && sizeof(UserInfo) == 1312);
static_assert(offsetof(UserInfo, cbSize) == 0);
static_assert(offsetof(UserInfo, nUin) == 4);
static_assert(offsetof(UserInfo, szName) == 24);
static_assert(offsetof(UserInfo, szSecondText) == 40);
static_assert(offsetof(UserInfo, bFace) == 56);

inline constexpr uint32_t kUserInfoSize = sizeof(UserInfo);

// Online states the status module reports.
inline constexpr int32_t kStateOffline = 0;
inline constexpr int32_t kStateOnline = 1;
inline constexpr int32_t kStateAway = 2;
