// The header line of a message in the discussion display: one RTF document that shows the
// sender's name, the sender's second text in parentheses and the time of day, in blue, nine
// points, and leaves navy twelve-point text at its end for a plain-text body.
//
// The names come from the host's user records, that is from other users: they are written as
// RTF text, never as markup, so a name holding "\", "{", "}" or a control word shows those
// characters and cannot change the document. The five host string resources 1674 to 1678
// continue control words of the header's fixed pieces and are joined as they are; nothing of
// them is read as a conversion.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

// The host's pieces of the header: strings 1674 to 1678, in that order.
using MsgHeaderPieces = std::array<std::string, 5>;

// A UTF-8 text as RTF text: "\", "{" and "}" escaped, printable ASCII as it is, every other
// character as \uN? (N its signed UTF-16 code unit), so a reader of any code page gets it back.
// Control characters become U+FFFD, malformed bytes too.
std::string RtfEscapeText(std::string_view utf8);

// "%H:%M:%S" of the time in local time; "00:00:00" for a time the calendar cannot show.
std::string FormatMsgTime(std::time_t time);

// The header document for name, second text and time text.
std::string BuildMsgHeader(const MsgHeaderPieces& pieces, std::string_view name,
                           std::string_view second, std::string_view time);
