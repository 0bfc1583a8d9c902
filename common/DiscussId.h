// Discussion identifiers: a text that begins with the braced text of the discussion's GUID (38
// characters). What may follow the closing brace, such as ".0.4", names no other discussion, and
// the case of the hex digits does not count: every such text of one GUID is one discussion.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

// The discussion's GUID from its identifier: a text, or a text or value by reference. False,
// with *pGuid untouched, for any other value and for a text that does not begin with a
// well-formed braced GUID.
bool DiscussGuidOf(const VARIANT& id, GUID* pGuid);
