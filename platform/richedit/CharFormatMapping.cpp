#include "platform/richedit/CharFormatMapping_p.h"

#include "platform/richedit/rtf/RtfPicture.h"
#include "platform/text/CodePage.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace richedit {
namespace {

// PFM_OFFSETINDENT is not included: it says how a start indent is to be applied, and a record that
// was read holds absolute indents.
constexpr DWORD kAllParaMask =
    PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING;

LONG PixelsToTwips(qreal nPixels) {
  // The clamp comes before rounding, so the result fits a LONG however large the margin is.
  const qreal nTwips = nPixels * rtf::kTwipsPerPixel;
  return static_cast<LONG>(
      std::lround(std::clamp<qreal>(nTwips, -kMaxIndentTwips, kMaxIndentTwips)));
}

qreal TwipsToPixels(LONG nTwips) {
  return std::clamp<LONG>(nTwips, -kMaxIndentTwips, kMaxIndentTwips) /
         static_cast<qreal>(rtf::kTwipsPerPixel);
}

COLORREF ColorRefOf(const QColor& colour) {
  return RGB(static_cast<BYTE>(colour.red()), static_cast<BYTE>(colour.green()),
             static_cast<BYTE>(colour.blue()));
}

// The face name of a record: at most the field, up to its terminator.
QString FaceNameOf(const CHARFORMAT& cf) {
  // The field may be filled to its last byte without a terminator, hence the bounded length.
  const std::size_t nBytes = strnlen(cf.szFaceName, sizeof(cf.szFaceName));
  return QString::fromUtf8(cf.szFaceName, static_cast<qsizetype>(nBytes));
}

bool IsObjectFormat(const QTextCharFormat& format) {
  return format.isImageFormat() || format.objectType() != QTextFormat::NoObject;
}

// Calls fn(nStart, nLength, format) for each fragment piece inside [nFrom, nTo).
template <typename Fn>
void ForEachFragment(const QTextDocument* pDocument, int nFrom, int nTo, Fn fn) {
  // Pieces are clipped to the range: a fragment at 5 of length 10 with the range [8, 12) gives
  // fn(8, 4). An empty range gives no call. fn must not change the document, since the block and
  // fragment iterators are still in use.
  for (QTextBlock block = pDocument->findBlock(nFrom); block.isValid() && block.position() < nTo;
       block = block.next()) {
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const int nStart = std::max(nFrom, fragment.position());
      const int nEnd = std::min(nTo, fragment.position() + fragment.length());
      if (nStart < nEnd) fn(nStart, nEnd - nStart, fragment.charFormat());
    }
  }
}

}  // namespace

void ReadCharFormat(const QTextCharFormat& format, const CCharDefaults& defaults, CHARFORMAT& cf) {
  cf.dwMask = CFM_ALL;
  cf.dwEffects = 0;
  const QStringList families = format.fontFamilies().toStringList();
  QString szFamily = families.isEmpty() ? QString() : families.first();
  if (szFamily.isEmpty()) szFamily = defaults.szFamily;
  std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
  text::CopyToField(cf.szFaceName, sizeof(cf.szFaceName), szFamily.toUtf8().toStdString());
  // Qt reports a size of 0 when the format sets none, so the default stands in.
  const qreal nPoints = format.fontPointSize() > 0 ? format.fontPointSize() : defaults.nPointSize;
  // A point is 20 twips: 10 points give a yHeight of 200.
  cf.yHeight = static_cast<LONG>(std::lround(std::clamp<qreal>(nPoints * 20, 0, kMaxHeightTwips)));
  // Semi-bold and heavier weights all read as bold. Writing knows only Bold and Normal, so the
  // exact weight does not survive setting the effect.
  if (format.fontWeight() >= QFont::DemiBold) cf.dwEffects |= CFE_BOLD;
  if (format.fontItalic()) cf.dwEffects |= CFE_ITALIC;
  if (format.fontUnderline()) cf.dwEffects |= CFE_UNDERLINE;
  if (format.fontStrikeOut()) cf.dwEffects |= CFE_STRIKEOUT;
  if (format.boolProperty(kProtectedProperty)) cf.dwEffects |= CFE_PROTECTED;
  if (format.isAnchor()) cf.dwEffects |= CFE_LINK;
  // No brush means that no colour was set. The default colour is still filled in, so crTextColor
  // can be used without looking at the effect.
  if (format.foreground().style() == Qt::NoBrush) {
    cf.dwEffects |= CFE_AUTOCOLOR;
    cf.crTextColor = defaults.crText;
  } else {
    cf.crTextColor = ColorRefOf(format.foreground().color());
  }
  if (format.hasProperty(kOffsetTwipsProperty)) {
    cf.yOffset = format.intProperty(kOffsetTwipsProperty);
  } else {
    cf.yOffset = 0;
  }
  // An absent property would read as 0, which is a character set of its own, so absence must be
  // tested for.
  cf.bCharSet = format.hasProperty(kCharSetProperty)
                    ? static_cast<BYTE>(format.intProperty(kCharSetProperty))
                    : kDefaultCharSet;
  cf.bPitchAndFamily = static_cast<BYTE>(format.intProperty(kPitchAndFamilyProperty));
}

// Bits are only ever cleared, so cf can hold the first format and be compared with each further
// one in turn. The values in cf stay those of the first, and count only where the mask bit is
// still set.
void KeepUniform(CHARFORMAT& cf, const CHARFORMAT& other) {
  static constexpr DWORD kEffectBits[] = {CFM_BOLD,      CFM_ITALIC,    CFM_UNDERLINE,
                                          CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK};
  // The mask bits are used to test dwEffects, which relies on each effect having the same bit
  // value as its mask.
  for (DWORD nBit : kEffectBits) {
    if ((cf.dwEffects & nBit) != (other.dwEffects & nBit)) cf.dwMask &= ~nBit;
  }
  const bool bAuto = cf.dwEffects & CFE_AUTOCOLOR;
  const bool bOtherAuto = other.dwEffects & CFE_AUTOCOLOR;
  // Two automatic colours are equal whatever crTextColor holds; the number is compared only when
  // both are explicit.
  if (bAuto != bOtherAuto || (!bAuto && cf.crTextColor != other.crTextColor))
    cf.dwMask &= ~CFM_COLOR;
  if (cf.yHeight != other.yHeight) cf.dwMask &= ~CFM_SIZE;
  if (cf.yOffset != other.yOffset) cf.dwMask &= ~CFM_OFFSET;
  if (cf.bCharSet != other.bCharSet) cf.dwMask &= ~CFM_CHARSET;
  // The pitch and family byte has no mask bit of its own here and goes with the face.
  if (std::strncmp(cf.szFaceName, other.szFaceName, sizeof(cf.szFaceName)) != 0 ||
      cf.bPitchAndFamily != other.bPitchAndFamily)
    cf.dwMask &= ~CFM_FACE;
}

void ApplyCharFormat(const CHARFORMAT& cf, QTextCharFormat& format) {
  const DWORD dwMask = cf.dwMask;
  const DWORD dwEffects = cf.dwEffects;
  if (dwMask & CFM_BOLD) format.setFontWeight((dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
  if (dwMask & CFM_ITALIC) format.setFontItalic(dwEffects & CFE_ITALIC);
  if (dwMask & CFM_UNDERLINE) format.setFontUnderline(dwEffects & CFE_UNDERLINE);
  if (dwMask & CFM_STRIKEOUT) format.setFontStrikeOut(dwEffects & CFE_STRIKEOUT);
  if (dwMask & CFM_PROTECTED) {
    if (dwEffects & CFE_PROTECTED)
      format.setProperty(kProtectedProperty, true);
    else
      format.clearProperty(kProtectedProperty);
  }
  if (dwMask & CFM_LINK) {
    if (dwEffects & CFE_LINK) {
      format.setAnchor(true);
    } else {
      format.setAnchor(false);
      // The address and the automatic-detection mark go together with the anchor; left behind,
      // they would still describe a link on plain text.
      format.clearProperty(QTextFormat::AnchorHref);
      format.clearProperty(kAutoLinkProperty);
    }
  }
  if (dwMask & CFM_COLOR) {
    // Removing the brush, instead of setting the default colour, is what makes ReadCharFormat
    // report the colour as automatic again.
    if (dwEffects & CFE_AUTOCOLOR)
      format.clearForeground();
    else
      format.setForeground(
          QColor(GetRValue(cf.crTextColor), GetGValue(cf.crTextColor), GetBValue(cf.crTextColor)));
  }
  // A height below one twip leaves the size alone while the other attributes are still applied.
  if ((dwMask & CFM_SIZE) && cf.yHeight >= 1)
    format.setFontPointSize(std::min(cf.yHeight, kMaxHeightTwips) / 20.0);
  if (dwMask & CFM_FACE) {
    const QString szFace = FaceNameOf(cf);
    // An empty name changes neither the face nor the pitch byte, so the two stay a pair.
    if (!szFace.isEmpty()) {
      format.setFontFamilies(QStringList{szFace});
      format.setProperty(kPitchAndFamilyProperty, static_cast<int>(cf.bPitchAndFamily));
    }
  }
  if (dwMask & CFM_OFFSET) {
    // Qt's alignment only tells raised from lowered, so the distance is kept in the property: an
    // offset of 60 shows as superscript and reads back as 60.
    const LONG nOffset = std::clamp<LONG>(cf.yOffset, -kMaxHeightTwips, kMaxHeightTwips);
    if (nOffset == 0) {
      format.clearProperty(kOffsetTwipsProperty);
      format.setVerticalAlignment(QTextCharFormat::AlignNormal);
    } else {
      format.setProperty(kOffsetTwipsProperty, static_cast<int>(nOffset));
      format.setVerticalAlignment(nOffset > 0 ? QTextCharFormat::AlignSuperScript
                                              : QTextCharFormat::AlignSubScript);
    }
  }
  if (dwMask & CFM_CHARSET) format.setProperty(kCharSetProperty, static_cast<int>(cf.bCharSet));
}

void ReadParaFormat(const QTextBlockFormat& format, bool bBullet, PARAFORMAT& pf) {
  pf.dwMask = kAllParaMask;
  // Qt keeps lists apart from the block's margins and alignment, so the caller says whether the
  // paragraph has a bullet.
  pf.wNumbering = bBullet ? PFN_BULLET : 0;
  pf.wReserved = 0;
  // Qt measures the first line from the left margin; the record measures later lines from the
  // first. A left margin of 40 pixels with a text indent of -10 gives a start indent of 30 pixels
  // and an offset of +10, both stored in twips.
  pf.dxStartIndent = PixelsToTwips(format.leftMargin() + format.textIndent());
  pf.dxRightIndent = PixelsToTwips(format.rightMargin());
  pf.dxOffset = PixelsToTwips(-format.textIndent());
  const Qt::Alignment eAlign = format.alignment() & Qt::AlignHorizontal_Mask;
  // Alignments other than centre and right, justified included, read as left.
  pf.wAlignment = (eAlign & Qt::AlignHCenter) ? PFA_CENTER
                  : (eAlign & Qt::AlignRight) ? PFA_RIGHT
                                              : PFA_LEFT;
  const QList<QTextOption::Tab> tabs = format.tabPositions();
  pf.cTabCount = static_cast<SHORT>(std::min<qsizetype>(tabs.size(), kMaxTabStops));
  std::fill(std::begin(pf.rgxTabs), std::end(pf.rgxTabs), 0);
  for (int i = 0; i < pf.cTabCount; ++i) pf.rgxTabs[i] = PixelsToTwips(tabs[i].position);
}

void KeepUniform(PARAFORMAT& pf, const PARAFORMAT& other) {
  if (pf.dxStartIndent != other.dxStartIndent) pf.dwMask &= ~PFM_STARTINDENT;
  if (pf.dxRightIndent != other.dxRightIndent) pf.dwMask &= ~PFM_RIGHTINDENT;
  if (pf.dxOffset != other.dxOffset) pf.dwMask &= ~PFM_OFFSET;
  if (pf.wAlignment != other.wAlignment) pf.dwMask &= ~PFM_ALIGNMENT;
  if (pf.wNumbering != other.wNumbering) pf.dwMask &= ~PFM_NUMBERING;
  // The count is compared first, so the stops are compared only over a length both records share.
  if (pf.cTabCount != other.cTabCount ||
      !std::equal(pf.rgxTabs, pf.rgxTabs + pf.cTabCount, other.rgxTabs))
    pf.dwMask &= ~PFM_TABSTOPS;
}

void ApplyParaFormat(const PARAFORMAT& pf, QTextBlockFormat& format) {
  // Both values start from the current format, so a mask that names only one of them keeps the
  // other. They must be worked out together because each Qt property depends on the offset.
  LONG nStart = PixelsToTwips(format.leftMargin() + format.textIndent());
  LONG nOffset = PixelsToTwips(-format.textIndent());
  if (pf.dwMask & PFM_STARTINDENT) {
    // The sum is made in 64 bits, since dxStartIndent comes unchecked from the caller and could
    // overflow a LONG.
    const long long nWanted = (pf.dwMask & PFM_OFFSETINDENT)
                                  ? static_cast<long long>(nStart) + pf.dxStartIndent
                                  : static_cast<long long>(pf.dxStartIndent);
    nStart = static_cast<LONG>(std::clamp<long long>(nWanted, 0, kMaxIndentTwips));
  }
  if (pf.dwMask & PFM_OFFSET)
    nOffset = std::clamp<LONG>(pf.dxOffset, -kMaxIndentTwips, kMaxIndentTwips);
  // With a start of 200 and an offset of -500, the offset becomes -200: the left margin is 0 and
  // the first line is indented by 200 twips.
  if (pf.dwMask & (PFM_STARTINDENT | PFM_OFFSET)) {
    // Later lines may not start left of the paragraph's edge.
    if (nStart + nOffset < 0) nOffset = -nStart;
    format.setLeftMargin(TwipsToPixels(nStart + nOffset));
    format.setTextIndent(TwipsToPixels(-nOffset));
  }
  if (pf.dwMask & PFM_RIGHTINDENT)
    format.setRightMargin(TwipsToPixels(std::max<LONG>(pf.dxRightIndent, 0)));
  if (pf.dwMask & PFM_ALIGNMENT) {
    switch (pf.wAlignment) {
      case PFA_LEFT:
        format.setAlignment(Qt::AlignLeft);
        break;
      case PFA_RIGHT:
        format.setAlignment(Qt::AlignRight);
        break;
      case PFA_CENTER:
        format.setAlignment(Qt::AlignHCenter);
        break;
      default:
        break;  // not an alignment of ours: left as it is
    }
  }
  if (pf.dwMask & PFM_TABSTOPS) {
    // The count is the caller's and may be negative or larger than the array. A count of 0 removes
    // the existing stops.
    const int nCount = std::clamp<int>(pf.cTabCount, 0, kMaxTabStops);
    QList<QTextOption::Tab> tabs;
    for (int i = 0; i < nCount; ++i) {
      if (pf.rgxTabs[i] > 0)
        tabs.append(QTextOption::Tab(TwipsToPixels(pf.rgxTabs[i]), QTextOption::LeftTab));
    }
    format.setTabPositions(tabs);
  }
}

bool ReadSelectionCharFormat(const QTextCursor& selection, const CCharDefaults& defaults,
                             CHARFORMAT& cf) {
  const QTextDocument* pDocument = selection.document();
  if (pDocument == nullptr) return false;
  bool bFirst = true;
  ForEachFragment(pDocument, selection.selectionStart(), selection.selectionEnd(),
                  [&](int, int, const QTextCharFormat& format) {
                    // Skipped before bFirst is looked at, so a picture at the start of the
                    // selection does not become the format the rest is compared with.
                    if (IsObjectFormat(format)) return;
                    if (bFirst) {
                      ReadCharFormat(format, defaults, cf);
                      bFirst = false;
                      return;
                    }
                    CHARFORMAT other{};
                    other.cbSize = sizeof(CHARFORMAT);
                    ReadCharFormat(format, defaults, other);
                    KeepUniform(cf, other);
                  });
  // On false, cf has not been written to.
  return !bFirst;
}

void ApplyCharFormatToSelection(QTextCursor& selection, const CHARFORMAT& cf) {
  QTextDocument* pDocument = selection.document();
  if (pDocument == nullptr || !selection.hasSelection()) return;
  struct Piece {
    int nStart, nLength;
    QTextCharFormat format;
  };
  // Changes are collected first and made afterwards, because setting a format can split or merge
  // the fragments being walked. The positions stay valid, as formatting moves no text.
  std::vector<Piece> pieces;
  ForEachFragment(pDocument, selection.selectionStart(), selection.selectionEnd(),
                  [&](int nStart, int nLength, const QTextCharFormat& format) {
                    QTextCharFormat changed = format;
                    ApplyCharFormat(cf, changed);
                    if (changed != format) pieces.push_back({nStart, nLength, changed});
                  });
  // Nothing to change means no edit block, so the undo history gains no step.
  if (pieces.empty()) return;
  QTextCursor cursor(pDocument);
  // The edit block makes all pieces a single undo step.
  cursor.beginEditBlock();
  for (const Piece& piece : pieces) {
    cursor.setPosition(piece.nStart);
    cursor.setPosition(piece.nStart + piece.nLength, QTextCursor::KeepAnchor);
    // setCharFormat replaces the whole format; merging would leave behind the properties that
    // ApplyCharFormat cleared.
    cursor.setCharFormat(piece.format);
  }
  cursor.endEditBlock();
}

}  // namespace richedit
