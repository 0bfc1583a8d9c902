// Small helpers shared by the RTF tests: reading into a fresh document, describing the formats
// of a document in a comparable form, and building picture data.
#pragma once

#include "platform/richedit/rtf/RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <ostream>
#include <string>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* pOut) {
  *pOut << '"' << text.toStdString() << '"';
}

namespace pvtest {

inline rtf::CRtfReadResult ReadInto(QTextDocument* pDocument, std::string_view rtf,
                                    const rtf::CRtfObjectFactories* pFactories = nullptr) {
  QTextCursor cursor(pDocument);
  cursor.movePosition(QTextCursor::End);
  return rtf::ReadRtf(cursor, rtf, pFactories);
}

// The format of the character at position nPos.
inline QTextCharFormat FormatAt(const QTextDocument& document, int nPos) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(nPos + 1);
  return cursor.charFormat();
}

// The format of the first character of the first occurrence of szNeedle.
inline QTextCharFormat FormatOf(const QTextDocument& document, const QString& szNeedle) {
  const qsizetype nPos = document.toPlainText().indexOf(szNeedle);
  return nPos < 0 ? QTextCharFormat() : FormatAt(document, static_cast<int>(nPos));
}

inline QString Family(const QTextCharFormat& format) {
  const QStringList families = format.fontFamilies().toStringList();
  return families.isEmpty() ? QString() : families.first();
}

// Every character's text and visible format, and every block's format, as one text; two
// documents that describe the same show the same description.
inline QString Describe(const QTextDocument& document) {
  QString out;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat bf = block.blockFormat();
    out += QStringLiteral("[block li=%1 ri=%2 fi=%3 sb=%4 sa=%5 al=%6]\n")
               .arg(qRound(bf.leftMargin()))
               .arg(qRound(bf.rightMargin()))
               .arg(qRound(bf.textIndent()))
               .arg(qRound(bf.topMargin()))
               .arg(qRound(bf.bottomMargin()))
               .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      out += QStringLiteral("  '%1' font=%2 pt=%3 b=%4 i=%5 u=%6 s=%7 fg=%8 bg=%9 href=%10")
                 .arg(fragment.text(), Family(f))
                 .arg(f.fontPointSize())
                 .arg(f.fontWeight() >= QFont::DemiBold)
                 .arg(f.fontItalic())
                 .arg(f.fontUnderline())
                 .arg(f.fontStrikeOut())
                 .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("auto")
                                                            : f.foreground().color().name())
                 .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("none")
                                                            : f.background().color().name())
                 .arg(f.anchorHref());
      if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        const QImage data =
            document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
        out += QStringLiteral(" image=%1x%2 data=%3x%4 px0=%5")
                   .arg(image.width())
                   .arg(image.height())
                   .arg(data.width())
                   .arg(data.height())
                   .arg(data.isNull() ? QString() : QColor(data.pixel(0, 0)).name());
      }
      out += u'\n';
    }
  }
  return out;
}

inline std::string ToHex(const QByteArray& bytes) {
  return bytes.toHex().toStdString();
}

inline QByteArray EncodeImage(const QImage& image, const char* szFormat) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, szFormat);
  return data;
}

// A 3x2 picture: red on the left, blue on the right.
inline QImage SmallImage() {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(0, 1, qRgb(255, 0, 0));
  return image;
}

}  // namespace pvtest

namespace pvtest {

// The document's characters as stored (no-break spaces and line separators kept), with '\n'
// between paragraphs.
inline QString Text(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

}  // namespace pvtest
