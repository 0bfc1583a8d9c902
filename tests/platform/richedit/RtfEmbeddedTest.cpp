// Pictures, hyperlink fields and embedded objects read from RTF.
#include "platform/richedit/rtf/RtfObjectFactory.h"
#include "platform/richedit/rtf/RtfPicture.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "tests/platform/richedit/FakeObjectFactory.h"
#include "tests/platform/richedit/RtfTestSupport.h"

#include <gtest/gtest.h>

#include <QTextCursor>

#include <set>

using namespace pvtest;

namespace {

// Feeds small RTF strings holding pictures, links or objects to the reader and inspects the
// document that comes out. A picture shows up in two places: an object replacement character
// (U+FFFC) in the text, whose image format carries the shown size and a name, and an image
// resource kept in the document under that name. The helpers follow that path, finding the format
// by walking blocks and fragments and then looking up the pixels. The object tests use a fake
// factory whose call counter and last received object tell whether the reader offered it the data
// or fell back to the object's result.
QTextImageFormat OnlyImage(const QTextDocument& document) {
  QTextImageFormat found;
  int nCount = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        found = it.fragment().charFormat().toImageFormat();
        // Adding the fragment's length rather than one matters because Qt merges neighbouring
        // characters of equal format: two identical pictures side by side arrive as one fragment
        // of length 2 and must fail the count.
        nCount += it.fragment().length();
      }
  EXPECT_EQ(nCount, 1);
  return found;
}

// A name without a resource, or with one that is not an image, gives a null QImage of size 0x0
// rather than an error.
QImage ImageOf(const QTextDocument& document, const QTextImageFormat& format) {
  return document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
}

// A bitmap info header with 24-bit bits, two by two, bottom row first: the bottom row is green,
// the top row white then red.
QByteArray SmallDib() {
  QByteArray dib;
  // Low byte first, whatever the byte order of the machine: 40 becomes 28 00 00 00.
  auto u32 = [&](uint32_t n) {
    for (int i = 0; i < 4; ++i) dib.append(char((n >> (8 * i)) & 0xff));
  };
  auto u16 = [&](uint16_t n) {
    dib.append(char(n & 0xff));
    dib.append(char(n >> 8));
  };
  // The fields follow BITMAPINFOHEADER order: its own size of 40, width, height (positive, which
  // means bottom row first), planes, bits per pixel. DibHeaderMustDescribeTheData patches bytes at
  // fixed offsets of this layout, so the order must stay.
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  // Bytes of pixel data: two pixels of 3 bytes make 6, padded to a multiple of 4 gives 8 per row,
  // times two rows.
  u32(16);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  // Pixels are stored blue, green, red, so 0, 0, 255 is red; the two zeros ending a row are
  // padding. The casts keep 255 from being a narrowing error where char is signed.
  const char rows[] = {
      0,         char(255), 0,         0, char(255), 0,         0, 0,   // green green
      char(255), char(255), char(255), 0, 0,         char(255), 0, 0};  // white red
  dib.append(rows, sizeof rows);
  return dib;
}

TEST(RtfPictures, PngIsInsertedAsAnImageResourceAtItsGoalSize) {
  const std::string hex = ToHex(EncodeImage(SmallImage(), "PNG"));
  QTextDocument document;
  ReadInto(&document,
           "{\\rtf1 a{\\pict\\pngblip\\picw3\\pich2\\picwgoal900\\pichgoal600 " + hex + "}b}");
  EXPECT_EQ(Text(document), QString::fromUtf16(u"a\ufffcb"));
  const QTextImageFormat image = OnlyImage(document);
  // Goals are in twips, 15 to the pixel: 900 / 15 = 60 and 600 / 15 = 40. They change the shown
  // size and leave the stored image at 3x2.
  EXPECT_DOUBLE_EQ(image.width(), 60);
  EXPECT_DOUBLE_EQ(image.height(), 40);
  const QImage data = ImageOf(document, image);
  // Stops on a wrong size, since the pixel reads below would then be out of range.
  ASSERT_EQ(data.size(), QSize(3, 2));
  EXPECT_EQ(data.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(data.pixel(2, 1), qRgb(0, 0, 255));
}

TEST(RtfPictures, SizesFollowScaleAndFallBackToPixels) {
  const std::string hex = ToHex(EncodeImage(SmallImage(), "PNG"));
  // Scales are percentages of the goal: 60 x 50% = 30 and 40 x 200% = 80. Without goals \picw and
  // \pich count as pixels, and without those the image's own 3x2 is used. A scale applies there
  // too: 3 x 1000% = 30, with the height left at 2.
  struct CCase {
    std::string words;
    QSize shown;
  } cases[] = {
      {"\\picwgoal900\\pichgoal600\\picscalex50\\picscaley200", QSize(30, 80)},
      {"\\picw30\\pich20", QSize(30, 20)},
      {"", QSize(3, 2)},
      {"\\picscalex1000", QSize(30, 2)},
  };
  for (const CCase& c : cases) {
    QTextDocument document;
    ReadInto(&document, "{\\rtf1{\\pict\\pngblip" + c.words + " " + hex + "}}");
    const QTextImageFormat image = OnlyImage(document);
    EXPECT_EQ(QSize(qRound(image.width()), qRound(image.height())), c.shown) << c.words;
  }
}

TEST(RtfPictures, JpegDibAndBinaryData) {
  QImage solid(4, 4, QImage::Format_RGB32);
  solid.fill(QColor(0, 0, 255));
  QTextDocument jpeg;
  ReadInto(&jpeg, "{\\rtf1{\\pict\\jpegblip " + ToHex(EncodeImage(solid, "JPEG")) + "}}");
  const QImage jpegData = ImageOf(jpeg, OnlyImage(jpeg));
  ASSERT_EQ(jpegData.size(), QSize(4, 4));
  // JPEG is lossy, so the blue is compared with a threshold; one flat colour keeps the loss small.
  EXPECT_GT(qBlue(jpegData.pixel(1, 1)), 200);

  QTextDocument dib;
  ReadInto(&dib, "{\\rtf1{\\pict\\dibitmap0\\picw2\\pich2 " + ToHex(SmallDib()) + "}}");
  const QImage dibData = ImageOf(dib, OnlyImage(dib));
  ASSERT_EQ(dibData.size(), QSize(2, 2));
  // The row stored last, white then red, has to end up on top.
  EXPECT_EQ(dibData.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(dibData.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(dibData.pixel(0, 1), qRgb(0, 255, 0));

  const QByteArray png = EncodeImage(SmallImage(), "PNG");
  QTextDocument binary;
  // \bin gives a byte count, one space ends the word, and that many raw bytes follow, not read as
  // RTF even if they are braces or backslashes. The x after the group shows that reading resumed
  // at the right byte.
  ReadInto(&binary, "{\\rtf1{\\pict\\pngblip\\bin" + std::to_string(png.size()) + " " +
                        png.toStdString() + "}x}");
  EXPECT_EQ(Text(binary), QString::fromUtf16(u"\ufffcx"));
  EXPECT_EQ(ImageOf(binary, OnlyImage(binary)).size(), QSize(3, 2));
}

// Device bitmaps carry rows of bits only, top row first, described by the \wbm words.
TEST(RtfPictures, DeviceBitmapWithoutHeader) {
  QTextDocument document;
  // In blue, green, red order 0000ff is red and ff0000 is blue; the last 0000 fills the 6 bytes of
  // pixels up to the 8 of \wbmwidthbytes. The space between the two rows of hex digits must not
  // disturb the pairing.
  ReadInto(&document,
           "{\\rtf1{\\pict\\wbitmap0\\picw2\\pich2\\wbmbitspixel24\\wbmwidthbytes8 "
           "0000ffff00000000 ffffff0000000000}}");
  const QImage data = ImageOf(document, OnlyImage(document));
  ASSERT_EQ(data.size(), QSize(2, 2));
  EXPECT_EQ(data.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(data.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(data.pixel(0, 1), qRgb(255, 255, 255));
}

// A metafile cannot be drawn here: a placeholder of the picture's size keeps its place.
TEST(RtfPictures, MetafileAndBrokenDataBecomePlaceholders) {
  for (std::string pict : {"\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 0102",
                           "\\pngblip\\picwgoal1440\\pichgoal720 89504e47deadbeef",
                           "\\dibitmap0\\picwgoal1440\\pichgoal720 ffffffff0000"}) {
    QTextDocument document;
    const rtf::CRtfReadResult result = ReadInto(&document, "{\\rtf1 a{\\pict" + pict + "}b}");
    // The counter is about pictures that were not drawn, so it rises even though a placeholder
    // character stands in the text.
    EXPECT_EQ(result.nDroppedPictures, 1) << pict;
    EXPECT_EQ(Text(document), QString::fromUtf16(u"a\ufffcb"));
    const QTextImageFormat image = OnlyImage(document);
    // The goal decides here too: 1440 / 15 = 96 and 720 / 15 = 48, and the metafile's \picw and
    // \pich do not override it.
    EXPECT_EQ(QSize(qRound(image.width()), qRound(image.height())), QSize(96, 48)) << pict;
    EXPECT_FALSE(ImageOf(document, image).isNull());
  }
}

// The names of the pictures in a document, each image once.
std::set<QString> ImageNames(const QTextDocument& document) {
  std::set<QString> names;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        names.insert(it.fragment().charFormat().toImageFormat().name());
  return names;
}

// However many pictures cannot be drawn, they share one small image; past the limit of pictures
// per document they are dropped, so a small document cannot fill memory with placeholders.
TEST(RtfPictures, PlaceholdersShareOneImageAndCountAgainstTheLimit) {
  std::string rtf = "{\\rtf1 ";
  for (int i = 0; i < rtf::CRtfReader::kMaxPictures + 100; ++i)
    rtf += "{\\pict\\picwgoal960\\pichgoal960}";
  rtf += "}";
  QTextDocument document;
  const rtf::CRtfReadResult result = ReadInto(&document, rtf);
  // Pictures past the limit leave no character but are still counted, so this number exceeds the
  // one found in the text by 100.
  EXPECT_EQ(result.nDroppedPictures, rtf::CRtfReader::kMaxPictures + 100);
  EXPECT_EQ(Text(document).count(QChar::ObjectReplacementCharacter), rtf::CRtfReader::kMaxPictures);
  ReadInto(&document, "{\\rtf1{\\pict\\wmetafile8 0102}}");  // a later message shares it too
  const std::set<QString> names = ImageNames(document);
  ASSERT_EQ(names.size(), 1u);
  const QImage shared =
      document.resource(QTextDocument::ImageResource, QUrl(*names.begin())).value<QImage>();
  EXPECT_FALSE(shared.isNull());
  // The shown size lives in the image format, so the shared pixels can stay small however large a
  // picture claims to be.
  EXPECT_LE(shared.width() * shared.height(), 64 * 64);
}

// Many messages, one reader each, appended to one document: every picture keeps its own name and
// its own image.
TEST(RtfPictures, NamesStayDistinctAcrossReadersOfOneDocument) {
  constexpr int kMessages = 200;
  QTextDocument document;
  for (int i = 0; i < kMessages; ++i) {
    QImage image(1, 1, QImage::Format_RGB32);
    // The index is stored as the red value and PNG keeps it exactly. More than 256 messages would
    // no longer fit one colour channel.
    image.fill(qRgb(i, 0, 0));
    ReadInto(&document, "{\\rtf1{\\pict\\pngblip " + ToHex(EncodeImage(image, "PNG")) + "}}");
  }
  // A name reused by a later reader would shrink this set and put a new image in place of an
  // earlier one.
  EXPECT_EQ(ImageNames(document).size(), static_cast<std::size_t>(kMessages));
  // A message adds a single character, so picture i sits at position i. Steps of 37 sample 0, 37,
  // 74, 111, 148 and 185.
  for (int i = 0; i < kMessages; i += 37)
    EXPECT_EQ(qRed(ImageOf(document, FormatAt(document, i).toImageFormat()).pixel(0, 0)), i);
}

// The pixel budget is for the whole document: a picture over what the ones before it left is
// shown as a placeholder.
TEST(RtfPictures, PixelBudgetIsSharedByTheDocumentsPictures) {
  const std::string pict = "{\\pict\\pngblip " + ToHex(EncodeImage(SmallImage(), "PNG")) + "}";
  QTextDocument document;
  // The braces are needed: with parentheses this line would declare a function taking a
  // QTextCursor reference.
  rtf::CRtfReader reader{QTextCursor(&document)};
  // Set before the first Feed, because pictures are charged as they are read: 3 x 2 = 6 of the 10
  // pixels go to the first, and the 4 left do not cover the second.
  reader.SetPixelBudget(10);  // room for one 3x2 picture, not two
  reader.Feed("{\\rtf1 " + pict + pict + "}");
  EXPECT_EQ(reader.Finish().nDroppedPictures, 1);
  EXPECT_EQ(ImageOf(document, FormatAt(document, 0).toImageFormat()).size(), QSize(3, 2));
  // The placeholder has 64 x 64 = 4096 pixels, far more than the 4 left, so it is not held to the
  // budget itself.
  EXPECT_EQ(ImageOf(document, FormatAt(document, 1).toImageFormat()).size(), QSize(64, 64));
}

TEST(RtfPictures, DibHeaderMustDescribeTheData) {
  QByteArray dib = SmallDib();
  EXPECT_FALSE(rtf::DibToBmpFile(dib).isEmpty());
  EXPECT_TRUE(rtf::DibToBmpFile(dib.left(30)).isEmpty());  // header cut short
  QByteArray palette = dib;
  // Offset 32 is the count of colours used. 255 entries of 4 bytes would take 1020 bytes, while
  // the whole DIB has 40 + 16 = 56.
  palette[32] = char(0xff);  // 255 palette entries that are not there
  EXPECT_TRUE(rtf::DibToBmpFile(palette).isEmpty());
  QByteArray size = dib;
  // The header's own size turns from 40 into 255, again more than the 56 bytes present.
  size[0] = char(0xff);
  EXPECT_TRUE(rtf::DibToBmpFile(size).isEmpty());
}

TEST(RtfLinks, HyperlinkFieldsBecomeAnchors) {
  QTextDocument document;
  // Within the raw strings \\l is an escaped backslash in RTF, so the instruction itself reads \l.
  // The first instruction sits in a group of its own and the others do not; both forms must be
  // collected.
  ReadInto(
      &document,
      R"({\rtf1{\colortbl;\red0\green0\blue255;}see {\field{\*\fldinst{HYPERLINK "http://example.com/a b"}}{\fldrslt{\ul\cf1 the\plain  site}}} now )"
      R"({\field{\*\fldinst HYPERLINK \\l "part2"}{\fldrslt here}}{\field{\*\fldinst PAGE}{\fldrslt 7}}})");
  EXPECT_EQ(Text(document), QStringLiteral("see the site now here7"));
  const QTextCharFormat link = FormatOf(document, "the");
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref(), QStringLiteral("http://example.com/a b"));
  EXPECT_TRUE(link.fontUnderline());
  // The first space after \plain ends the word and the second is text. \plain resets the character
  // format, but the link belongs to the field and has to survive it.
  EXPECT_EQ(FormatOf(document, " site").anchorHref(), QStringLiteral("http://example.com/a b"));
  EXPECT_FALSE(FormatOf(document, " now").isAnchor());
  EXPECT_FALSE(FormatOf(document, "see").isAnchor());
  // A \l switch without an address gives a link inside the document, written as # and the name.
  EXPECT_EQ(FormatOf(document, "here").anchorHref(), QStringLiteral("#part2"));
  EXPECT_FALSE(FormatOf(document, "7").isAnchor());
}

// The address of a HYPERLINK instruction among its switches.
TEST(RtfLinks, SwitchesAroundTheAddress) {
  // The danger is taking a switch's argument for the address: \o and \t own the string after them,
  // while \m and \n own none. Switch letters match in either case, an address may lack quotes, and
  // \l adds its part after a #.
  const struct {
    const char* szInst;
    const char* szHref;
  } cases[] = {
      {R"(HYPERLINK "http://a/")", "http://a/"},
      {R"(HYPERLINK \\o "tip" "http://a/")", "http://a/"},
      {R"(HYPERLINK "http://a/" \\o "tip")", "http://a/"},
      {R"(HYPERLINK \\t "_blank" \\o "a tip" "http://a/")", "http://a/"},
      {R"(HYPERLINK \\m "http://a/")", "http://a/"},
      {R"(HYPERLINK \\n \\O "tip" http://a/)", "http://a/"},
      {R"(HYPERLINK "http://a/" \\l "part")", "http://a/#part"},
  };
  for (const auto& c : cases) {
    QTextDocument document;
    ReadInto(&document,
             std::string("{\\rtf1{\\field{\\*\\fldinst ") + c.szInst + "}{\\fldrslt x}}}");
    EXPECT_EQ(FormatOf(document, "x").anchorHref(), QString::fromLatin1(c.szHref)) << c.szInst;
  }
}

// The line break splits the hex digits of one byte, 41424 and 3, which must still give 41 42 43,
// or ABC. The result holds a picture and the text " fallback", whose leading space is kept because
// no control word comes before it.
std::string ObjectRtf(const char* szClass) {
  return std::string("{\\rtf1 a{\\object\\objemb\\objw450\\objh300{\\*\\objclass ") + szClass +
         "}{\\*\\objdata 41424\r\n3}{\\result{\\pict\\pngblip " +
         ToHex(EncodeImage(SmallImage(), "PNG")) + "} fallback}}b}";
}

TEST_F(RtfObjects, ClaimedClassIsRebuiltByItsFactoryAndResultSkipped) {
  QTextDocument document;
  ReadInto(&document, ObjectRtf("Fake.Object"), &factories);
  EXPECT_EQ(factory.m_nInserts, 1);
  EXPECT_EQ(factory.m_last.data, QByteArray("ABC"));
  // The factory gets the size in twips as written, not converted to pixels.
  EXPECT_EQ(factory.m_last.nWidthTwips, 450);
  EXPECT_EQ(factory.m_last.nHeightTwips, 300);
  EXPECT_EQ(Text(document), QString::fromUtf16(u"a\ufffcb"));
  EXPECT_EQ(FormatAt(document, 1).objectType(), kFakeObjectType);
}

TEST_F(RtfObjects, UnclaimedOrRefusedObjectsShowTheirResult) {
  QTextDocument unclaimed;
  ReadInto(&unclaimed, ObjectRtf("Other.Object"), &factories);
  EXPECT_EQ(factory.m_nInserts, 0);
  EXPECT_EQ(Text(unclaimed), QString::fromUtf16(u"a\ufffc fallbackb"));
  EXPECT_EQ(ImageOf(unclaimed, OnlyImage(unclaimed)).size(), QSize(3, 2));

  factory.m_bRefuse = true;
  QTextDocument refused;
  ReadInto(&refused, ObjectRtf("Fake.Object"), &factories);
  // The fake was called and said no, unlike the unclaimed class above, which left the counter at
  // 0. Both end with the result shown.
  EXPECT_EQ(factory.m_nInserts, 1);
  EXPECT_EQ(Text(refused), QString::fromUtf16(u"a\ufffc fallbackb"));

  QTextDocument noFactories;
  ReadInto(&noFactories, ObjectRtf("Fake.Object"));
  EXPECT_EQ(Text(noFactories), QString::fromUtf16(u"a\ufffc fallbackb"));
}

// Data beyond the limit is not handed to the factory cut short: the result stands in.
TEST_F(RtfObjects, OversizedObjectDataFallsBackToTheResult) {
  // One byte over the limit is the smallest size that must be refused.
  const std::size_t nSize = rtf::CRtfReader::kMaxEmbeddedBytes + 1;
  std::string rtf = "{\\rtf1{\\object\\objemb{\\*\\objclass Fake.Object}{\\*\\objdata\\bin" +
                    std::to_string(nSize) + " ";
  rtf.append(nSize, 'x');
  rtf += "}{\\result shown}}}";
  QTextDocument document;
  ReadInto(&document, rtf, &factories);
  EXPECT_EQ(factory.m_nInserts, 0);
  EXPECT_EQ(Text(document), QStringLiteral("shown"));
}

TEST_F(RtfObjects, ObjectWithoutResultStillReachesItsFactory) {
  QTextDocument document;
  ReadInto(&document, R"({\rtf1{\object\objemb{\*\objclass Fake.Object}{\*\objdata 5859}}})",
           &factories);
  EXPECT_EQ(factory.m_nInserts, 1);
  EXPECT_EQ(factory.m_last.data, QByteArray("XY"));
  // After this the class is unclaimed again, so the counter stays at 1 and the object, having no
  // result, leaves no text.
  factories.Unregister(&factory);
  QTextDocument after;
  ReadInto(&after, R"({\rtf1{\object\objemb{\*\objclass Fake.Object}{\*\objdata 5859}}})",
           &factories);
  EXPECT_EQ(factory.m_nInserts, 1);
  EXPECT_EQ(Text(after), QString());
}

}  // namespace
