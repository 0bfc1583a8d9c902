#include "platform/richedit/LinkDetection.h"

#include "platform/richedit/CharFormatMapping_p.h"
#include "platform/richedit/LinkPolicy.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string_view>

namespace richedit {
namespace {

QString EscapedPrefix(std::string_view prefix) {
  return QRegularExpression::escape(
      QLatin1String(prefix.data(), static_cast<qsizetype>(prefix.size())));
}

// Any of the prefixes of the addresses a link may open.
QString PrefixAlternation() {
  QStringList prefixes;
  for (const std::string_view scheme : kLinkSchemes) prefixes << EscapedPrefix(scheme);
  prefixes << EscapedPrefix(kBareWebPrefix);
  return prefixes.join(QLatin1Char('|'));
}

const QRegularExpression& AddressPattern() {
  // Not inside another word, address or path; the address ends at white space, an object, or a
  // character that no address holds unescaped.
  static const QRegularExpression re(
      QStringLiteral(R"((?<![\w.@/\-])(?:)") + PrefixAlternation() +
          QStringLiteral(R"()[^\s<>"\x{FFFC}]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return re;
}

int PrefixLength(const QString& szAddress) {
  // The prefixes are ASCII: as many characters as bytes.
  const QByteArray utf8 = szAddress.toUtf8();
  return static_cast<int>(
      LinkPrefixLength(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
}

bool IsClosingPunctuation(QChar ch) {
  return QStringLiteral(".,;:!?'\")]}>").contains(ch);
}

struct CLinkChange {
  int nStart, nLength;
  QTextCharFormat format;
};

}  // namespace

std::vector<std::pair<int, int>> FindAddresses(const QString& szText) {
  std::vector<std::pair<int, int>> found;
  QRegularExpressionMatchIterator it = AddressPattern().globalMatch(szText);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    QString szAddress = match.captured(0);
    while (!szAddress.isEmpty() && IsClosingPunctuation(szAddress.back())) szAddress.chop(1);
    const int nPrefix = PrefixLength(szAddress);
    const QString szRest = szAddress.mid(nPrefix);
    // Something worth opening must follow the scheme.
    if (std::none_of(szRest.begin(), szRest.end(), [](QChar ch) { return ch.isLetterOrNumber(); }))
      continue;
    found.emplace_back(static_cast<int>(match.capturedStart(0)),
                       static_cast<int>(szAddress.size()));
  }
  return found;
}

void DetectLinks(QTextDocument* pDocument, int nFrom, int nTo, bool bFind) {
  if (pDocument == nullptr) return;
  std::vector<CLinkChange> changes;
  for (QTextBlock block = pDocument->findBlock(std::max(0, nFrom));
       block.isValid() && block.position() <= nTo; block = block.next()) {
    const QString szText = block.text();
    const std::vector<std::pair<int, int>> addresses =
        bFind ? FindAddresses(szText) : std::vector<std::pair<int, int>>{};
    // Addresses count from the start of the paragraph, fragments from the start of the document;
    // this offset converts between them.
    const int nBlock = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const QTextCharFormat format = fragment.charFormat();
      const bool bAuto = format.boolProperty(kAutoLinkProperty);
      // A link that came with the content is not the detection's to change.
      if (format.isAnchor() && !bAuto) continue;
      int nPos = fragment.position() - nBlock;
      const int nEnd = nPos + fragment.length();
      while (nPos < nEnd) {
        // The address this position lies in, or where the next one starts.
        auto next = std::find_if(addresses.begin(), addresses.end(),
                                 [nPos](const auto& a) { return a.first + a.second > nPos; });
        const bool bInside = next != addresses.end() && next->first <= nPos;
        const int nPieceEnd = bInside
                                  ? std::min(nEnd, next->first + next->second)
                                  : (next != addresses.end() ? std::min(nEnd, next->first) : nEnd);
        if (bInside) {
          const QString szHref = szText.mid(next->first, next->second);
          if (!bAuto || !format.isAnchor() || format.anchorHref() != szHref) {
            QTextCharFormat linked = format;
            linked.setAnchor(true);
            linked.setAnchorHref(szHref);
            linked.setProperty(kAutoLinkProperty, true);
            changes.push_back({nBlock + nPos, nPieceEnd - nPos, linked});
          }
        } else if (bAuto) {
          QTextCharFormat plain = format;
          plain.setAnchor(false);
          plain.clearProperty(QTextFormat::AnchorHref);
          plain.clearProperty(kAutoLinkProperty);
          changes.push_back({nBlock + nPos, nPieceEnd - nPos, plain});
        }
        nPos = nPieceEnd;
      }
    }
  }
  if (changes.empty()) return;
  QTextCursor cursor(pDocument);
  cursor.joinPreviousEditBlock();
  // Setting formats neither adds nor removes characters, so the positions gathered above stay
  // valid from one change to the next.
  for (const CLinkChange& change : changes) {
    cursor.setPosition(change.nStart);
    cursor.setPosition(change.nStart + change.nLength, QTextCursor::KeepAnchor);
    cursor.setCharFormat(change.format);
  }
  cursor.endEditBlock();
}

bool LinkRangeAt(const QTextDocument* pDocument, int nPosition, int& nStart, int& nEnd) {
  if (pDocument == nullptr || nPosition < 0) return false;
  const QTextBlock block = pDocument->findBlock(nPosition);
  if (!block.isValid()) return false;
  std::vector<QTextFragment> fragments;
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().isValid()) fragments.push_back(it.fragment());
  }
  // The paragraph end belongs to no fragment, so a position there finds nothing. On any false
  // return, nStart and nEnd keep the caller's values.
  auto hit = std::find_if(fragments.begin(), fragments.end(), [nPosition](const QTextFragment& f) {
    return f.position() <= nPosition && nPosition < f.position() + f.length();
  });
  if (hit == fragments.end() || !hit->charFormat().isAnchor()) return false;
  const QString szHref = hit->charFormat().anchorHref();
  // A link with one bold word is split into several fragments, and the equal address joins them
  // again. Two links to the same address that touch therefore count as one.
  auto sameLink = [&szHref](const QTextFragment& f) {
    return f.charFormat().isAnchor() && f.charFormat().anchorHref() == szHref;
  };
  auto first = hit;
  while (first != fragments.begin() && sameLink(*(first - 1))) --first;
  auto last = hit;
  while (last + 1 != fragments.end() && sameLink(*(last + 1))) ++last;
  nStart = first->position();
  nEnd = last->position() + last->length();
  return true;
}

CLinkHighlighter::CLinkHighlighter(QTextDocument* pDocument) : QSyntaxHighlighter(pDocument) {}

// Formats set through the highlighter go to the layout only. Fragments are read from the document,
// so the anchor seen here is the stored one, and their positions are made relative to the
// paragraph as setFormat expects.
void CLinkHighlighter::highlightBlock(const QString&) {
  const QTextBlock block = currentBlock();
  QTextCharFormat look;
  look.setFontUnderline(true);
  look.setForeground(QGuiApplication::palette().color(QPalette::Link));
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.isValid() && fragment.charFormat().isAnchor())
      setFormat(fragment.position() - block.position(), fragment.length(), look);
  }
}

}  // namespace richedit
