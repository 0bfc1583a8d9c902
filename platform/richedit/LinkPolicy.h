// Which links may be opened, for automatic link detection (what it marks) and for the editors'
// link clicks (what they hand to the desktop). A received message decides what its links say, so
// only web and mail addresses open: never a path, a program or another kind of address, and a
// mail link only names the recipients and fills in the letter. Texts are in the system code
// page; the prefixes are ASCII and matched ignoring case.
#pragma once

#include "platform/richedit/RichEditTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace richedit {

// The schemes a link may open, and the bare web address "www.", which opens as "http://www.".
inline constexpr std::string_view kMailScheme = "mailto:";
inline constexpr std::string_view kBareWebPrefix = "www.";
inline constexpr std::string_view kLinkSchemes[] = {"http://", "https://", "ftp://", kMailScheme};
// The fields a mail link's query may hold; several mail programs attach a local file named by
// another ("attach", "attachment").
inline constexpr std::string_view kMailFields[] = {"to", "cc", "bcc", "subject", "body"};

// The length of the scheme or "www." that text starts with, 0 when it starts with neither.
PV_RICHEDIT_API std::size_t LinkPrefixLength(std::string_view text);

// The text with every "%XY" replaced by its byte and ASCII letters in lower case: what a mail
// program reads a field's name as.
PV_RICHEDIT_API std::string DecodedLower(std::string_view text);

// Whether a mail address (what follows "mailto:") only names recipients and fills in the letter:
// no query hidden in the address part, and every field of the query, split at "&" and at ";"
// (which some mail programs split at too), one of kMailFields.
PV_RICHEDIT_API bool IsPlainMailLink(std::string_view address);

// What a click on a link with this text opens: true with the target for a web or mail address
// with something after its prefix ("www." gets "http://" before it); false for anything else,
// and for a text with white space or control characters in it.
PV_RICHEDIT_API bool LinkTarget(std::string_view text, std::string* pTarget);

}  // namespace richedit
