// What a read costs beside what cannot be avoided, measured in the same run:
// - many short paragraphs at three sizes: the time per paragraph must not grow with the
//   document (compare BM_ReadParagraphs_Rtf's ns_per_paragraph across its sizes, and with
//   BM_ReadParagraphs_QtFloor, Qt building the same paragraphs);
// - a 4 MB document of mixed content (Chinese and Latin runs, escaped bytes and \u text,
//   formatting runs, links, a few pictures) against its floor: the tokenizer alone over the same
//   bytes plus Qt building the same document from runs already decoded, in one edit block. The
//   reader's own work is what a read takes beyond that floor.
#include "bench/rtf/RtfBenchSupport.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfTokenizer.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string ParagraphsRtf(int64_t nParagraphs) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n";
  for (int64_t i = 0; i < nParagraphs; ++i)
    rtf += "\\pard\\f0\\fs20 Line " + std::to_string(i) + " of the log\\par\r\n";
  rtf += "}";
  return rtf;
}

std::string PictureHex(int nShade) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(qRgb(nShade, 120, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toHex().toStdString();
}

// Paragraphs as another writer makes them, until the document reaches nTargetBytes: Latin text
// with escaped accents, GBK text in escapes, Chinese in \u, bold and italic groups, colours and
// sizes, a link now and then and a picture every 500 paragraphs.
std::string MixedRtf(std::size_t nTargetBytes) {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl"
      "{\\f0\\fnil\\fcharset0 Segoe UI;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
      "{\\f2\\froman\\fcharset0 Times New Roman;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green77\\blue187;}\r\n"
      "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n";
  static const char* const kGbk[] = {"\\'c4\\'e3\\'ba\\'c3", "\\'ca\\'c0\\'bd\\'e7",
                                     "\\'d6\\'d0\\'ce\\'c4", "\\'cf\\'fb\\'cf\\'a2"};
  static const char* const kUnicode[] = {"\\u20320?\\u22909?", "\\u19990?\\u30028?",
                                         "\\u20013?\\u25991?", "\\u28040?\\u24687?"};
  static const char* const kLatin[] = {"the discussion ", "caf\\'e9 ",    "na\\'efve reply ",
                                       "members of ",     "today \\'e0 ", "\\'fcber status "};
  unsigned nSeed = 11;
  auto next = [&](unsigned nRange) {
    nSeed = nSeed * 1103515245u + 12345u;
    return (nSeed >> 16) % nRange;
  };
  for (int nParagraph = 0; rtf.size() < nTargetBytes; ++nParagraph) {
    rtf += next(3) == 0 ? "\\pard\\li360\\sa120" : "\\pard\\sa120";
    rtf += "\\f0\\fs20 ";
    for (int nRun = 0; nRun < 8; ++nRun) {
      switch (next(7)) {
        case 0:
          rtf += "{\\b ";
          rtf += kLatin[next(6)];
          rtf += "}";
          break;
        case 1:
          rtf += "\\cf1\\i ";
          rtf += kLatin[next(6)];
          rtf += "\\cf0\\i0 ";
          break;
        case 2:
          rtf += "\\f1\\fs22 ";
          rtf += kGbk[next(4)];
          rtf += kGbk[next(4)];
          rtf += "\\f0\\fs20 ";
          break;
        case 3:
          rtf += kUnicode[next(4)];
          rtf += kUnicode[next(4)];
          rtf += " ";
          break;
        case 4:
          if (next(4) == 0) {
            rtf += "{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/item/" +
                   std::to_string(nParagraph) + "\"}}{\\fldrslt{\\ul\\cf2 the item}}} ";
            break;
          }
          [[fallthrough]];
        default:
          rtf += kLatin[next(6)];
          rtf += kLatin[next(6)];
          break;
      }
    }
    if (nParagraph % 500 == 499)
      rtf += "{\\pict\\pngblip\\picw16\\pich16\\picwgoal240\\pichgoal240 " +
             PictureHex(nParagraph % 256) + "}";
    rtf += "\\par\r\n";
  }
  rtf += "}";
  return rtf;
}

using rtfbench::ReadRtfDocument;

// A document as runs that are already decoded and formatted, with its pictures decoded.
struct CRuns {
  struct CBlock {
    QTextBlockFormat blockFormat;
    QTextCharFormat charFormat;
    std::vector<std::pair<QString, QTextCharFormat>> fragments;
  };
  std::vector<CBlock> blocks;
  std::vector<std::pair<QUrl, QImage>> images;
};

CRuns RunsOf(const QTextDocument& document) {
  CRuns runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    CRuns::CBlock& out = runs.blocks.emplace_back();
    out.blockFormat = block.blockFormat();
    out.charFormat = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      out.fragments.emplace_back(fragment.text(), format);
      if (format.isImageFormat()) {
        const QUrl url(format.toImageFormat().name());
        runs.images.emplace_back(
            url, document.resource(QTextDocument::ImageResource, url).value<QImage>());
      }
    }
  }
  return runs;
}

// What any reader has to have Qt do: the same blocks, runs and pictures, in one edit block.
std::unique_ptr<QTextDocument> Build(const CRuns& runs) {
  auto pDocument = std::make_unique<QTextDocument>();
  for (const auto& [url, image] : runs.images)
    pDocument->addResource(QTextDocument::ImageResource, url, image);
  QTextCursor cursor(pDocument.get());
  cursor.beginEditBlock();
  bool bFirst = true;
  for (const CRuns::CBlock& block : runs.blocks) {
    if (bFirst)
      cursor.setBlockFormat(block.blockFormat);
    else
      cursor.insertBlock(block.blockFormat, block.charFormat);
    bFirst = false;
    for (const auto& [text, format] : block.fragments) cursor.insertText(text, format);
  }
  cursor.endEditBlock();
  return pDocument;
}

// A sink that takes every token and does nothing with it, so that only the tokenizer's own
// work is measured.
class CNullSink final : public rtf::IRtfTokenSink {
 public:
  void OnGroupOpen() override { ++m_nTokens; }
  void OnGroupClose() override { ++m_nTokens; }
  void OnControlWord(std::string_view, bool, int32_t) override { ++m_nTokens; }
  void OnControlSymbol(char) override { ++m_nTokens; }
  void OnHexBytes(std::string_view) override { ++m_nTokens; }
  void OnText(std::string_view) override { ++m_nTokens; }
  void OnBinary(std::string_view, bool) override { ++m_nTokens; }
  int64_t Tokens() const { return m_nTokens; }

 private:
  int64_t m_nTokens = 0;
};

int64_t Tokenize(const std::string& rtf) {
  CNullSink sink;
  rtf::CRtfTokenizer tokenizer(&sink);
  tokenizer.Feed(rtf);
  tokenizer.Finish();
  return sink.Tokens();
}

// Documents are let go with the timing paused: freeing one is not part of reading it.
template <typename Make>
void MeasureDocuments(benchmark::State& state, Make make) {
  for (auto _ : state) {
    std::unique_ptr<QTextDocument> pDocument = make();
    benchmark::DoNotOptimize(pDocument.get());
    state.PauseTiming();
    pDocument.reset();
    state.ResumeTiming();
  }
}

void SetPerParagraph(benchmark::State& state) {
  state.counters["ns_per_paragraph"] = benchmark::Counter(
      static_cast<double>(state.range(0)) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadParagraphs_Rtf(benchmark::State& state) {
  const std::string rtf = ParagraphsRtf(state.range(0));
  MeasureDocuments(state, [&] { return ReadRtfDocument(rtf); });
  SetPerParagraph(state);
}

void BM_ReadParagraphs_QtFloor(benchmark::State& state) {
  const CRuns runs = RunsOf(*ReadRtfDocument(ParagraphsRtf(state.range(0))));
  MeasureDocuments(state, [&] { return Build(runs); });
  SetPerParagraph(state);
}

const std::string& Mixed() {
  static const std::string rtf = MixedRtf(4 * 1024 * 1024);
  return rtf;
}

void BM_ReadMixed4MB_Rtf(benchmark::State& state) {
  MeasureDocuments(state, [&] { return ReadRtfDocument(Mixed()); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Mixed().size()));
}

// The floor: tokenizing the bytes and building the decoded document, both in every iteration.
void BM_ReadMixed4MB_Floor(benchmark::State& state) {
  const CRuns runs = RunsOf(*ReadRtfDocument(Mixed()));
  MeasureDocuments(state, [&] {
    benchmark::DoNotOptimize(Tokenize(Mixed()));
    return Build(runs);
  });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Mixed().size()));
}

// The two halves of the floor on their own.
void BM_ReadMixed4MB_FloorTokenizer(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Tokenize(Mixed()));
}

void BM_ReadMixed4MB_FloorBuild(benchmark::State& state) {
  const CRuns runs = RunsOf(*ReadRtfDocument(Mixed()));
  MeasureDocuments(state, [&] { return Build(runs); });
  std::size_t nRuns = 0;
  for (const CRuns::CBlock& block : runs.blocks) nRuns += block.fragments.size();
  state.counters["blocks"] = static_cast<double>(runs.blocks.size());
  state.counters["runs"] = static_cast<double>(nRuns);
  state.counters["pictures"] = static_cast<double>(runs.images.size());
}

BENCHMARK(BM_ReadParagraphs_Rtf)
    ->Arg(100000)
    ->Arg(400000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadParagraphs_QtFloor)
    ->Arg(100000)
    ->Arg(400000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed4MB_Rtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed4MB_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed4MB_FloorTokenizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMixed4MB_FloorBuild)->Unit(benchmark::kMillisecond);

}  // namespace
