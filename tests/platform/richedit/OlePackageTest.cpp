// The OLE1 package layout: what the writer produces byte for byte, that it reads back, and that
// truncated or lying buffers are rejected with a reason.
#include "platform/richedit/rtf/OlePackage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Takes ints rather than chars so that one braced list can mix numbers such as 0xa5 with letters
// such as 'C' without a narrowing error. Each value is cut to its low byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Overwrites four bytes in place, lowest byte first: 0x0502 becomes 02 05 00 00. The string must
// already reach past nOffset + 3, since nothing here grows it.
void PutU32At(std::string* pBytes, std::size_t nOffset, uint32_t nValue) {
  for (int i = 0; i < 4; ++i)
    (*pBytes)[nOffset + i] = static_cast<char>((nValue >> (8 * i)) & 0xff);
}

// The explicit length 8 keeps the zero inside the contents (2 + 1 + 5 bytes). Built from the bare
// literal, the string would stop after "hi".
rtf::COlePackage AsciiPackage() {
  return rtf::MakeFilePackage(u"notes.txt", u"C:\\tmp\\notes.txt", std::string("hi\0there", 8));
}

TEST(OlePackage, WritesTheKnownLayout) {
  const std::string object = rtf::WritePackageObject(AsciiPackage());
  // 28 bytes: three 32-bit fields, the class name with its terminator, which the length 8 counts,
  // and two zero 32-bit fields. RejectsLyingFields derives its offsets from the same sizes.
  const std::string header = Bytes({0x01, 0x05, 0, 0, 0x02, 0, 0, 0, 0x08, 0, 0, 0}) +
                             std::string("Package\0", 8) + Bytes({0, 0, 0, 0, 0, 0, 0, 0});
  // Fatal, because the substr calls below throw when they start past the end of a short object.
  ASSERT_GT(object.size(), header.size() + 4);
  EXPECT_EQ(object.substr(0, header.size()), header);
  // The label takes 10 bytes with its zero and the path 17, hence 27. The path then comes a second
  // time behind its own length, which also counts the terminator, and the data follows its length
  // of 8.
  const std::string native = Bytes({2, 0}) + std::string("notes.txt\0C:\\tmp\\notes.txt\0", 27) +
                             Bytes({0, 0, 3, 0}) + Bytes({17, 0, 0, 0}) +
                             std::string("C:\\tmp\\notes.txt\0", 17) + Bytes({8, 0, 0, 0}) +
                             std::string("hi\0there", 8);
  // The native part is 2 + 27 + 4 + 4 + 17 + 4 + 8 = 66 bytes, so its size fits in the first byte
  // of the field. A package of 256 bytes or more would need the higher bytes filled in here too.
  EXPECT_EQ(object.substr(header.size(), 4), Bytes({static_cast<int>(native.size()), 0, 0, 0}));
  EXPECT_EQ(object.substr(header.size() + 4, native.size()), native);
  // An empty presentation follows.
  EXPECT_EQ(object.substr(header.size() + 4 + native.size()), Bytes({1, 5, 0, 0, 0, 0, 0, 0}));
}

// The Unicode tail follows the file's bytes: command, label and file name, each a 32-bit count
// of UTF-16 units and then the units, little-endian, without a terminating zero.
TEST(OlePackage, WritesTheUnicodeTailLayout) {
  const rtf::COlePackage package =
      rtf::MakeFilePackage(u"\u62a5.txt", u"C:\\\u62a5.txt", std::string("ab", 2));
  const std::string native = rtf::WritePackageNative(package);
  // The ANSI fields hold an underscore where the name has a character outside ASCII, so "C:\_.txt"
  // is 8 characters and 9 with its zero.
  const std::string ansi = Bytes({2, 0}) + std::string("_.txt\0C:\\_.txt\0", 15) +
                           Bytes({0, 0, 3, 0}) + Bytes({9, 0, 0, 0}) +
                           std::string("C:\\_.txt\0", 9) + Bytes({2, 0, 0, 0}) + "ab";
  // The count is in UTF-16 units, not bytes: 8 units take 16 bytes after the count. U+62A5 is
  // stored as a5 62.
  const std::string path =
      Bytes({8, 0, 0, 0, 'C', 0, ':', 0, '\\', 0, 0xa5, 0x62, '.', 0, 't', 0, 'x', 0, 't', 0});
  const std::string name = Bytes({5, 0, 0, 0, 0xa5, 0x62, '.', 0, 't', 0, 'x', 0, 't', 0});
  EXPECT_EQ(native, ansi + path + name + path);  // command, label, file name
}

TEST(OlePackage, RoundTripsWithAndWithoutTheUnicodeTail) {
  // The first package has no Unicode tail and the second has one. Its 3000 bytes (0x0bb8) also
  // make the sizes need more than one byte, which the short samples never do.
  for (const rtf::COlePackage& written :
       {AsciiPackage(), rtf::MakeFilePackage(u"\u62a5\u544a.txt", u"C:\\tmp\\\u62a5\u544a.txt",
                                             std::string(3000, 'x'))}) {
    rtf::COlePackage read;
    std::string szError;
    ASSERT_TRUE(rtf::ReadPackageObject(rtf::WritePackageObject(written), &read, &szError))
        << szError;
    EXPECT_EQ(read.szLabel, written.szLabel);
    EXPECT_EQ(read.szSourcePath, written.szSourcePath);
    EXPECT_EQ(read.szTempPath, written.szTempPath);
    EXPECT_EQ(read.data, written.data);
    EXPECT_EQ(read.bHasUnicode, written.bHasUnicode);
    EXPECT_EQ(read.wszLabel, written.wszLabel);
    EXPECT_EQ(read.wszFileName, written.wszFileName);
    EXPECT_EQ(read.wszCommand, written.wszCommand);
  }
  // Each of the two characters outside ASCII turns into one underscore in the ANSI label, while
  // the wide label keeps the real name. The empty contents are valid too.
  const rtf::COlePackage unicode = rtf::MakeFilePackage(u"\u62a5\u544a.txt", u"C:\\\u62a5.txt", "");
  EXPECT_TRUE(unicode.bHasUnicode);
  EXPECT_EQ(unicode.szLabel, "__.txt");
  EXPECT_EQ(unicode.wszLabel, u"\u62a5\u544a.txt");
}

// Any cut before the end of the native data is caught: the sizes no longer fit.
TEST(OlePackage, RejectsEveryTruncation) {
  for (const rtf::COlePackage& package :
       {AsciiPackage(), rtf::MakeFilePackage(u"\u62a5.txt", u"\u62a5.txt", "abc")}) {
    const std::string object = rtf::WritePackageObject(package);
    // The last 8 bytes are the empty presentation, so the bound stops just short of the end of the
    // native data. The ASCII object has 28 + 4 + 66 + 8 = 106 bytes, and n runs from 0 to 97. Cuts
    // inside the Unicode tail fail here as well, because the native size in front counts the tail.
    for (std::size_t n = 0; n + 8 < object.size(); ++n) {
      rtf::COlePackage read;
      std::string szError;
      EXPECT_FALSE(rtf::ReadPackageObject(std::string_view(object).substr(0, n), &read, &szError))
          << n;
      EXPECT_FALSE(szError.empty());
    }
    // The Unicode tail is optional: cut anywhere inside it, the ANSI package is still read.
    if (package.bHasUnicode) {
      const std::string native = rtf::WritePackageNative(package);
      rtf::COlePackage ansi = package;
      ansi.bHasUnicode = false;
      // Writing the same package with the flag off leaves the tail out, which gives the offset
      // where the tail starts.
      const std::size_t nAnsi = rtf::WritePackageNative(ansi).size();
      for (std::size_t n = nAnsi + 1; n < native.size(); ++n) {
        rtf::COlePackage read;
        // Read as bare native data, without the size field that made the same cut an error above.
        ASSERT_TRUE(rtf::ReadPackageNative(std::string_view(native).substr(0, n), &read)) << n;
        EXPECT_FALSE(read.bHasUnicode) << n;
        // A tail is taken whole or not at all: even where the cut comes after a complete label, no
        // wide label may be left behind.
        EXPECT_TRUE(read.wszLabel.empty()) << n;
        EXPECT_EQ(read.szLabel, package.szLabel);
        EXPECT_EQ(read.data, package.data);
      }
    }
  }
}

TEST(OlePackage, RejectsLyingFields) {
  const std::string object = rtf::WritePackageObject(AsciiPackage());
  // Offsets into the object of AsciiPackage: the native size is at 28, the native data at 32, the
  // temporary path's length at 65 and the data size at 86. They hold for this name and path and
  // must change with them.
  const std::size_t nNativeSize = 12 + 8 + 8;
  const std::size_t nNative = nNativeSize + 4;
  const std::size_t nTempLength = nNative + 2 + 27 + 4;
  const std::size_t nDataLength = nTempLength + 4 + 17;
  struct CCase {
    const char* szName;
    std::size_t nOffset;
    uint32_t nValue;
    // The exact reason is compared, so a case fails when another check rejects the buffer first.
    // The huge values would wrap a 32-bit sum of offset and length, and 9 is just one more than
    // the 8 bytes that are there.
    const char* szError;
  } cases[] = {
      {"version", 0, 0x0502, "object header has an unknown version"},
      {"linked", 4, 1, "object is not embedded"},
      {"class length", 8, 0xffffffffu, "class name is truncated"},
      {"native size", nNativeSize, 0x7fffffffu, "native data is shorter than its size"},
      {"temp path length", nTempLength, 0xfffffff0u, "package temporary path is truncated"},
      {"data size", nDataLength, 9, "package data is shorter than its size"},
      {"data size huge", nDataLength, 0xffffffffu, "package data is shorter than its size"},
  };
  for (const CCase& c : cases) {
    // Starts from a good copy each time, so one wrong field alone accounts for the error.
    std::string broken = object;
    PutU32At(&broken, c.nOffset, c.nValue);
    rtf::COlePackage read;
    std::string szError;
    EXPECT_FALSE(rtf::ReadPackageObject(broken, &read, &szError)) << c.szName;
    EXPECT_EQ(szError, c.szError) << c.szName;
  }
  // A well-formed object of another class: the package reader refuses it for its class, and the
  // general reader below still accepts the same bytes.
  std::string notPackage = rtf::WriteOle1Object("Paint.Picture", "xyz");
  rtf::COlePackage read;
  std::string szError;
  EXPECT_FALSE(rtf::ReadPackageObject(notPackage, &read, &szError));
  EXPECT_EQ(szError, "object is not a package");
  rtf::COle1Object ole1;
  EXPECT_TRUE(rtf::ReadOle1Object(notPackage, &ole1));
  EXPECT_EQ(ole1.szClass, "Paint.Picture");
  EXPECT_EQ(ole1.native, "xyz");

  // Appending the literal does not copy its terminating zero, so the label runs to the end of the
  // buffer.
  std::string unterminated = Bytes({2, 0}) + "label without end";
  EXPECT_FALSE(rtf::ReadPackageNative(unterminated, &read, &szError));
  EXPECT_EQ(szError, "package label is not terminated");
  // A tail that lies about its length, or padding, leaves the package without it.
  for (const std::string& padding : {Bytes({0xff, 0xff, 0xff, 0x7f}), Bytes({0, 0})}) {
    // The failures above left a reason in szError, and the check for an empty one needs a fresh
    // start. The package is reset too, so that old fields cannot pass for new ones.
    szError.clear();
    read = rtf::COlePackage();
    EXPECT_TRUE(
        rtf::ReadPackageNative(rtf::WritePackageNative(AsciiPackage()) + padding, &read, &szError));
    EXPECT_TRUE(szError.empty());
    EXPECT_FALSE(read.bHasUnicode);
    EXPECT_EQ(read.szTempPath, "C:\\tmp\\notes.txt");
    EXPECT_EQ(read.data, AsciiPackage().data);
  }
}

}  // namespace
