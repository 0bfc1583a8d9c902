// Links in the control's text: the automatic detection of web and mail addresses, the range of
// the link under a position, and the look of links on screen.
#pragma once

#include <QString>
#include <QSyntaxHighlighter>

#include <utility>
#include <vector>

class QTextDocument;

namespace richedit {

// Addresses in a paragraph's text: one of the prefixes of LinkPolicy.h (the schemes a link may
// open, and "www.") followed by the address itself, without a closing punctuation mark. Each is
// (start, length).
std::vector<std::pair<int, int>> FindAddresses(const QString& szText);

// Brings the automatic links of the paragraphs that [nFrom, nTo] touches up to date: addresses
// get the link effect with the address as the anchor; text that was an automatic link and is no
// longer an address loses it. Links that came with the content are left alone. The change joins
// the edit before it, so that undoing that edit undoes its links too. With bFind false the
// automatic links there are only taken away (the detection was turned off).
void DetectLinks(QTextDocument* pDocument, int nFrom, int nTo, bool bFind = true);

// The link the character at nPosition belongs to: true with its range [nStart, nEnd) (a run of
// characters with the link effect and the same address, inside one paragraph).
bool LinkRangeAt(const QTextDocument* pDocument, int nPosition, int& nStart, int& nEnd);

// Shows text with the link effect underlined in the palette's link colour, without changing the
// document's formats (so what is read back and written out is what was set).
class CLinkHighlighter : public QSyntaxHighlighter {
 public:
  explicit CLinkHighlighter(QTextDocument* pDocument);

 protected:
  void highlightBlock(const QString& szText) override;
};

}  // namespace richedit
