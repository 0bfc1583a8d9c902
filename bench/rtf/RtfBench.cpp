// Reading and writing RTF against Qt's own HTML import and export of the same content, in the
// same run: a 100 KB document with mixed formatting, and a batch of 1000 short messages; and
// 1000 messages with a picture each appended to one document, against the same without pictures.
#include "bench/rtf/RtfBenchSupport.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfWriter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

// Two of the twelve entries are not ASCII. FillDocument decodes them with fromUtf8, so these
// literals must be compiled as UTF-8.
const char* const kWords[] = {"message",      "discussion", "reply",  "member",
                              "today",        "the",        "of",     "and",
                              "\u4f60\u597d", "caf\u00e9",  "status", "answer"};

// Paragraphs of short runs in changing fonts, sizes, weights, colours and links, until the
// RTF of the document reaches about nTargetBytes.
void FillDocument(QTextDocument* pDocument, std::size_t nTargetBytes) {
  QTextCursor cursor(pDocument);
  const QStringList families = {QStringLiteral("Arial"), QStringLiteral("Times New Roman"),
                                QStringLiteral("Courier New")};
  const QColor colours[] = {QColor(200, 0, 0), QColor(0, 120, 0), QColor(0, 0, 220)};
  // The fixed seed makes each call produce the same sequence of content, so runs can be compared
  // and a larger target only extends what a smaller one gives.
  unsigned nSeed = 7;
  auto next = [&](unsigned nRange) {
    // The unsigned product wraps modulo 2^32, and the upper 16 bits are used. From seed 7 the
    // first draw is 52332, so next(3) gives 0 and the first run is in Arial. Draws share one seed:
    // adding, dropping or reordering one changes the content after it.
    nSeed = nSeed * 1103515245u + 12345u;
    return (nSeed >> 16) % nRange;
  };
  std::size_t nApproxBytes = 0;
  int nParagraph = 0;
  while (nApproxBytes < nTargetBytes) {
    // The first paragraph uses the block a new document already has; inserting one here too would
    // leave an empty paragraph at the top.
    if (nParagraph++ > 0) {
      QTextBlockFormat block;
      block.setLeftMargin(next(3) * 24);
      block.setAlignment(next(4) == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
      cursor.insertBlock(block);
    }
    for (int nRun = 0; nRun < 12; ++nRun) {
      QTextCharFormat format;
      format.setFontFamilies({families[next(3)]});
      format.setFontPointSize(9 + next(4) * 2);
      format.setFontWeight(next(3) == 0 ? QFont::Bold : QFont::Normal);
      format.setFontItalic(next(4) == 0);
      format.setFontUnderline(next(6) == 0);
      // The colour is drawn only when the first draw is 0, so runs use up different counts of
      // random numbers.
      if (next(3) == 0) format.setForeground(colours[next(3)]);
      if (next(20) == 0) {
        format.setAnchor(true);
        format.setAnchorHref(QStringLiteral("http://example.com/item"));
      }
      QString text;
      // Two to seven words, each followed by a space, so a run is never empty and does not join
      // its neighbour's words.
      for (int nWord = 0, nWords = 2 + next(6); nWord < nWords; ++nWord) {
        text += QString::fromUtf8(kWords[next(std::size(kWords))]);
        text += u' ';
      }
      cursor.insertText(text, format);
      // An estimate: characters plus 20 for the formatting of the run, so 30 characters count as
      // 50. The target is tested only between paragraphs, so the last one may overshoot it.
      nApproxBytes += static_cast<std::size_t>(text.size()) + 20;
    }
  }
}

// The same document in both formats, so that a benchmark and its baseline handle equal content.
struct CContent {
  std::string rtf;
  QString html;
};

const CContent& LargeDocument() {
  // Built on the first call and kept, so repeated calls of a benchmark function do not pay for it
  // again. Callers fetch it before their timed loop.
  static const CContent content = [] {
    QTextDocument document;
    FillDocument(&document, 100 * 1024);
    std::string rtf = rtf::WriteRtfToString(document);
    // Grown or shrunk once so that the measured document is close to 100 KB of RTF.
    const double nScale = 100.0 * 1024 / static_cast<double>(rtf.size());
    QTextDocument sized;
    FillDocument(&sized, static_cast<std::size_t>(100 * 1024 * nScale));
    return CContent{rtf::WriteRtfToString(sized), sized.toHtml()};
  }();
  return content;
}

const std::vector<CContent>& Messages() {
  static const std::vector<CContent> messages = [] {
    std::vector<CContent> out;
    for (int i = 0; i < 1000; ++i) {
      QTextDocument document;
      QTextCursor cursor(&document);
      QTextCharFormat plain;
      plain.setFontFamilies({QStringLiteral("Segoe UI")});
      plain.setFontPointSize(9);
      // Copied after the font is set, so the two formats differ in weight alone.
      QTextCharFormat bold = plain;
      bold.setFontWeight(QFont::Bold);
      cursor.insertText(QStringLiteral("Hi all, "), plain);
      cursor.insertText(QStringLiteral("meeting %1").arg(i), bold);
      cursor.insertText(QString::fromUtf8(" moved to 3 pm \u2014 see you there."), plain);
      out.push_back(CContent{rtf::WriteRtfToString(document), document.toHtml()});
    }
    return out;
  }();
  return messages;
}

using rtfbench::ReadRtfDocument;

std::unique_ptr<QTextDocument> ReadHtmlDocument(const QString& html) {
  auto document = std::make_unique<QTextDocument>();
  document->setHtml(html);
  return document;
}

void BM_Read100KB_Rtf(benchmark::State& state) {
  const CContent& content = LargeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtfDocument(content.rtf));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.rtf.size()));
  state.counters["rtf_bytes"] = static_cast<double>(content.rtf.size());
}

void BM_Read100KB_HtmlBaseline(benchmark::State& state) {
  const CContent& content = LargeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(ReadHtmlDocument(content.html));
  // QString::size counts UTF-16 units, so the text is converted to report bytes. This happens
  // after the loop and is not timed.
  state.counters["html_bytes"] = static_cast<double>(content.html.toUtf8().size());
}

void BM_Write100KB_Rtf(benchmark::State& state) {
  // Both write benchmarks export a document that was read back from the same RTF, and the reading
  // stays outside the timing.
  const auto document = ReadRtfDocument(LargeDocument().rtf);
  for (auto _ : state) benchmark::DoNotOptimize(rtf::WriteRtfToString(*document));
}

void BM_Write100KB_HtmlBaseline(benchmark::State& state) {
  const auto document = ReadRtfDocument(LargeDocument().rtf);
  for (auto _ : state) benchmark::DoNotOptimize(document->toHtml());
}

void BM_Read1000Messages_Rtf(benchmark::State& state) {
  const auto& messages = Messages();
  // One iteration is the whole batch, so a reported 50 ms means 50 microseconds a message.
  for (auto _ : state)
    for (const CContent& message : messages) benchmark::DoNotOptimize(ReadRtfDocument(message.rtf));
}

void BM_Read1000Messages_HtmlBaseline(benchmark::State& state) {
  const auto& messages = Messages();
  for (auto _ : state)
    for (const CContent& message : messages)
      benchmark::DoNotOptimize(ReadHtmlDocument(message.html));
}

void BM_Write1000Messages_Rtf(benchmark::State& state) {
  // The documents are parsed beforehand and kept alive here, leaving only the export in the timed
  // loop.
  std::vector<std::unique_ptr<QTextDocument>> documents;
  for (const CContent& message : Messages()) documents.push_back(ReadRtfDocument(message.rtf));
  for (auto _ : state)
    for (const auto& document : documents)
      benchmark::DoNotOptimize(rtf::WriteRtfToString(*document));
}

void BM_Write1000Messages_HtmlBaseline(benchmark::State& state) {
  std::vector<std::unique_ptr<QTextDocument>> documents;
  for (const CContent& message : Messages()) documents.push_back(ReadRtfDocument(message.rtf));
  for (auto _ : state)
    for (const auto& document : documents) benchmark::DoNotOptimize(document->toHtml());
}

// A chat log: every message is read by a reader of its own and appended to one document. With
// a picture in each message the cost must stay linear, as without one.
const std::vector<std::string>& PictureMessages() {
  static const std::vector<std::string> messages = [] {
    QImage image(16, 16, QImage::Format_RGB32);
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i) {
      // The red part follows the index, so neighbouring messages carry different pictures; the
      // colours repeat after 256 messages.
      image.fill(qRgb(i % 256, 80, 160));
      QTextDocument document;
      QTextCursor cursor(&document);
      cursor.insertText(QStringLiteral("Look at this %1: ").arg(i));
      // The image format refers to its picture by name alone, so this name must match the one set
      // below. Reusing it for every message is fine because each has its own document.
      document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("m:1")), image);
      QTextImageFormat format;
      format.setName(QStringLiteral("m:1"));
      cursor.insertImage(format);
      out.push_back(rtf::WriteRtfToString(document));
    }
    return out;
  }();
  return messages;
}

// Appends nCount messages, taken from messages in turn.
void AppendMessages(const std::vector<std::string>& messages, int64_t nCount) {
  // A new document per call means that every iteration starts from an empty log.
  QTextDocument document;
  QTextCursor cursor(&document);
  for (int64_t i = 0; i < nCount; ++i) {
    // Goes to the end explicitly, so the append does not depend on where the previous read left
    // the cursor.
    cursor.movePosition(QTextCursor::End);
    if (i > 0) cursor.insertBlock();  // each message a paragraph of its own, as a log shows it
    // The index wraps around: with 1000 messages, append 1000 takes message 0 again, and 4000
    // appends use each four times. The list must not be empty, as the modulo would divide by zero.
    rtf::ReadRtf(cursor, messages[static_cast<std::size_t>(i) % messages.size()]);
  }
  benchmark::DoNotOptimize(document.characterCount());
}

void BM_AppendPictureMessages_Rtf(benchmark::State& state) {
  const auto& messages = PictureMessages();
  // The argument is the number of appends in one iteration. With linear cost, the run with 4000
  // takes about four times as long as the one with 1000.
  for (auto _ : state) AppendMessages(messages, state.range(0));
}

void BM_AppendMessages_Baseline(benchmark::State& state) {
  // Only the RTF is copied out, before the timing starts, to give AppendMessages the list type it
  // takes.
  std::vector<std::string> messages;
  for (const CContent& message : Messages()) messages.push_back(message.rtf);
  for (auto _ : state) AppendMessages(messages, state.range(0));
}

BENCHMARK(BM_Read100KB_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read100KB_HtmlBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write100KB_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write100KB_HtmlBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read1000Messages_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read1000Messages_HtmlBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write1000Messages_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write1000Messages_HtmlBaseline)->Unit(benchmark::kMillisecond);
// 4000 as well as 1000: the time per message must not grow with the document.
BENCHMARK(BM_AppendPictureMessages_Rtf)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
// Takes the same counts as the picture run, so the two can be compared size by size.
BENCHMARK(BM_AppendMessages_Baseline)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
