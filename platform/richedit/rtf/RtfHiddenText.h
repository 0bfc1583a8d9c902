// Hidden text (\v): kept in the document so that writing it back loses nothing, never shown.
// Qt lays out every character it holds, so a run of hidden text is one object character whose
// format carries the text; a handler lays that character out as nothing. For the rich edit
// control it is one character position like an embedded object, and like one it is left out of
// the control's plain text.
#pragma once

#include <QString>
#include <QTextFormat>

class QTextDocument;

namespace rtf {

inline constexpr int kHiddenTextObjectType = QTextFormat::UserObject + 0x5276;
inline constexpr int kHiddenTextProperty = QTextFormat::UserProperty + 0x5276;

inline bool IsHiddenText(const QTextFormat& format) {
  return format.objectType() == kHiddenTextObjectType;
}
inline QString HiddenTextOf(const QTextFormat& format) {
  return format.stringProperty(kHiddenTextProperty);
}

// Has the document's layout, and any layout it gets later, give hidden text no room and no
// drawing. Once per document is enough; more calls do nothing.
void ShowHiddenTextAsNothing(QTextDocument* pDocument);

}  // namespace rtf
