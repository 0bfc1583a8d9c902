// CHARFORMAT and PARAFORMAT records against Qt's character and block formats.
//
// What Qt has no place for travels in custom properties of the formats, so that it comes back
// as it was set: the character set, the pitch and family byte, the exact vertical offset, the
// protected effect, and whether a link was found by the automatic link detection (such a link
// is withdrawn when its text stops being an address; a link that came with the content stays).
#pragma once

#include "platform/richedit/RichEditTypes.h"

#include <QTextCharFormat>
#include <QTextFormat>

class QTextBlockFormat;
class QTextCursor;
class QFont;

namespace richedit {

inline constexpr int kCharSetProperty = QTextFormat::UserProperty + 0x5201;
inline constexpr int kPitchAndFamilyProperty = QTextFormat::UserProperty + 0x5202;
inline constexpr int kOffsetTwipsProperty = QTextFormat::UserProperty + 0x5203;
inline constexpr int kProtectedProperty = QTextFormat::UserProperty + 0x5204;
inline constexpr int kAutoLinkProperty = QTextFormat::UserProperty + 0x5205;

inline constexpr BYTE kDefaultCharSet = 1;  // the character set of text that names none
// The largest height a format takes, in twips (1638 points); smaller than one twip is refused.
inline constexpr LONG kMaxHeightTwips = 1638 * 20;
// Indents beyond 22 inches either way are held there.
inline constexpr LONG kMaxIndentTwips = 22 * 1440;

// What a character shows when its format leaves something unset: the document's font and the
// control's text colour.
struct CCharDefaults {
  QString szFamily;
  double nPointSize = 10;
  COLORREF crText = 0;
};

// The record of one character format: every attribute filled, dwMask = CFM_ALL.
void ReadCharFormat(const QTextCharFormat& format, const CCharDefaults& defaults, CHARFORMAT& cf);
// Clears the mask bits of the attributes in which other differs from cf (both read in full).
void KeepUniform(CHARFORMAT& cf, const CHARFORMAT& other);
// The attributes cf.dwMask names, written into format; everything else stays.
void ApplyCharFormat(const CHARFORMAT& cf, QTextCharFormat& format);

// The record of one paragraph format: every attribute filled, dwMask = all PFM_* bits read.
void ReadParaFormat(const QTextBlockFormat& format, bool bBullet, PARAFORMAT& pf);
void KeepUniform(PARAFORMAT& pf, const PARAFORMAT& other);
// The attributes pf.dwMask names, written into format (PFM_OFFSETINDENT: the start indent is
// added to the current one).
void ApplyParaFormat(const PARAFORMAT& pf, QTextBlockFormat& format);

// The format of the text characters in a cursor's selection (objects and pictures left out),
// uniform as KeepUniform says; false when the selection holds no text character.
bool ReadSelectionCharFormat(const QTextCursor& selection, const CCharDefaults& defaults,
                             CHARFORMAT& cf);
// Applies cf to every character of the selection, fragment by fragment, so that attributes can
// be taken away as well as set (an explicit colour, a link).
void ApplyCharFormatToSelection(QTextCursor& selection, const CHARFORMAT& cf);

}  // namespace richedit
