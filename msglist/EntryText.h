// The texts of a message-list entry as the list shows them.
#pragma once

#include "msglist/MsgListItem.h"

#include <cstddef>

// Makes the field's text a whole, zero-terminated text of the field: it ends at the first zero
// or at the field's end, and a character cut off by the field's end goes.
void TerminateEntryField(char* pField, std::size_t nFieldSize);

// The text as the list shows it: without carriage returns and line feeds, trimmed of white space
// at both ends, and at most kMsgListTextUnits UTF-16 units long (a surrogate pair is kept whole
// or not at all). Written back over the field, cut at a character boundary so that it and its
// terminator fit: a text of wide characters may need more bytes than it came in.
void NormaliseEntryText(char* pField, std::size_t nFieldSize);

// Both fields of the entry made whole (TerminateEntryField) and the text normalised.
void NormaliseEntry(MsgListItem* pEntry);
