// The identifiers the host's modules read and hand out: users as "<number>.0.1", discussions as
// the braced text of their GUID.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <vector>

// The user numbers a value names (one identifier or an array of them; at most
// nMaxUsers + 1 are read, so that a caller can tell "too many"). *pOnlyUsers is false when the
// value held an identifier that is not a user's (a GUID, a text).
std::vector<int32_t> UserNumbersOf(const VARIANT& value, std::size_t nMaxUsers, bool* pOnlyUsers);
// The one user a value names, or 0.
int32_t UserNumberOf(const VARIANT& value);

// Empty out, then the identifier as a text.
void PutUserId(VARIANT* pOut, int32_t nUin);
void PutDiscussId(VARIANT* pOut, const GUID& id);
