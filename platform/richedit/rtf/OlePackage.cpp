#include "platform/richedit/rtf/OlePackage.h"

#include "platform/richedit/rtf/LittleEndian.h"

#include <cstdint>
#include <limits>

namespace rtf {

namespace {

constexpr uint32_t kOle1Version = 0x00000501;
constexpr uint32_t kFormatEmbedded = 2;
constexpr uint32_t kMaxNameLength = 4096;  // class, topic and item names

void PutU16(std::string* pOut, uint16_t nValue) {
  AppendLe16(pOut, nValue);
}
void PutU32(std::string* pOut, uint32_t nValue) {
  AppendLe32(pOut, nValue);
}
// The length counts the closing zero: "abc" is written as 4 and four bytes. Empty text is the bare
// length 0 with no zero after it.
void PutLengthPrefixed(std::string* pOut, std::string_view text) {
  if (text.empty()) {
    PutU32(pOut, 0);
    return;
  }
  PutU32(pOut, static_cast<uint32_t>(text.size() + 1));
  pOut->append(text);
  pOut->push_back('\0');
}
// The count is in UTF-16 units, with no closing zero, unlike the narrow texts.
void PutUnicode(std::string* pOut, std::u16string_view text) {
  PutU32(pOut, static_cast<uint32_t>(text.size()));
  for (char16_t ch : text) PutU16(pOut, ch);
}

// Reads little-endian fields from a buffer, remembering the first failure.
class CByteReader {
 public:
  // Keeps only a view, so the bytes must outlive the reader; pError may be null.
  CByteReader(std::string_view bytes, std::string* pError) : m_bytes(bytes), m_pError(pError) {}

  bool Failed() const { return m_bFailed; }
  std::size_t Left() const { return m_bytes.size() - m_nPos; }
  std::string_view Rest() const { return m_bytes.substr(m_nPos); }

  // Returns false so that callers can fail in one statement. The first message stays, and after it
  // the reads below all refuse.
  bool Fail(const char* szWhy) {
    if (!m_bFailed && m_pError) *m_pError = szWhy;
    m_bFailed = true;
    return false;
  }
  bool U16(uint16_t* pValue, const char* szWhat) {
    if (m_bFailed || Left() < 2) return Fail(szWhat);
    *pValue = ReadLe16(m_bytes.data() + m_nPos);
    m_nPos += 2;
    return true;
  }
  bool U32(uint32_t* pValue, const char* szWhat) {
    if (m_bFailed || Left() < 4) return Fail(szWhat);
    *pValue = ReadLe32(m_bytes.data() + m_nPos);
    m_nPos += 4;
    return true;
  }
  bool Bytes(std::size_t nCount, std::string* pOut, const char* szWhat) {
    if (m_bFailed || Left() < nCount) return Fail(szWhat);
    pOut->assign(m_bytes.substr(m_nPos, nCount));
    m_nPos += nCount;
    return true;
  }
  bool ZeroTerminated(std::string* pOut, const char* szWhat) {
    if (m_bFailed) return false;
    const std::size_t nEnd = m_bytes.find('\0', m_nPos);
    if (nEnd == std::string_view::npos) return Fail(szWhat);
    pOut->assign(m_bytes.substr(m_nPos, nEnd - m_nPos));
    m_nPos = nEnd + 1;
    return true;
  }
  // A 32-bit length counting the terminating zero, then the text; a length of 0 is empty.
  bool LengthPrefixed(std::string* pOut, uint32_t nMax, const char* szWhat) {
    uint32_t nLength = 0;
    if (!U32(&nLength, szWhat)) return false;
    if (nLength > nMax || nLength > Left()) return Fail(szWhat);
    if (!Bytes(nLength, pOut, szWhat)) return false;
    // Only one closing zero is removed, and a text stored without one is kept whole.
    if (!pOut->empty() && pOut->back() == '\0') pOut->pop_back();
    return true;
  }
  bool Unicode(std::u16string* pOut, const char* szWhat) {
    uint32_t nCount = 0;
    if (!U32(&nCount, szWhat)) return false;
    // Dividing the bytes left avoids an overflow of nCount * 2 and bounds the reserve below: with
    // 5 bytes left at most 2 units fit, so a count of 3 fails.
    if (nCount > Left() / 2) return Fail(szWhat);
    pOut->clear();
    pOut->reserve(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
      pOut->push_back(static_cast<char16_t>(ReadLe16(m_bytes.data() + m_nPos)));
      m_nPos += 2;
    }
    return true;
  }

 private:
  std::string_view m_bytes;
  std::string* m_pError;
  std::size_t m_nPos = 0;
  bool m_bFailed = false;
};

// Makes the text for the narrow fields: "a", U+00E9, U+1F600 becomes "a__". Control characters
// turn into underscores too, so a zero in a name cannot end its field early.
std::string AsciiStandIn(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t ch : text) {
    if (ch >= 0xdc00 && ch <= 0xdfff) continue;  // one stand-in per surrogate pair
    out.push_back(ch >= 0x20 && ch < 0x7f ? static_cast<char>(ch) : '_');
  }
  return out;
}

// The object header and where its native data lies in bytes; the data is not copied.
bool ReadOle1Header(std::string_view bytes, std::string* pszClass, std::string_view* pNative,
                    std::string* pError) {
  CByteReader reader(bytes, pError);
  uint32_t nVersion = 0, nFormat = 0, nNativeSize = 0;
  std::string szTopic, szItem;
  if (!reader.U32(&nVersion, "object header is truncated")) return false;
  if (nVersion != kOle1Version) return reader.Fail("object header has an unknown version");
  if (!reader.U32(&nFormat, "object header is truncated")) return false;
  if (nFormat != kFormatEmbedded) return reader.Fail("object is not embedded");
  if (!reader.LengthPrefixed(pszClass, kMaxNameLength, "class name is truncated") ||
      !reader.LengthPrefixed(&szTopic, kMaxNameLength, "topic name is truncated") ||
      !reader.LengthPrefixed(&szItem, kMaxNameLength, "item name is truncated") ||
      !reader.U32(&nNativeSize, "native data size is missing"))
    return false;
  if (nNativeSize > reader.Left()) return reader.Fail("native data is shorter than its size");
  *pNative = reader.Rest().substr(0, nNativeSize);
  return true;
}

}  // namespace

std::string WriteOle1Object(std::string_view szClass, std::string_view native) {
  std::string out;
  // The fixed fields take 33 bytes (eight 32-bit numbers and the class name's zero), so 40 extra
  // bytes spare a second allocation.
  out.reserve(native.size() + szClass.size() + 40);
  PutU32(&out, kOle1Version);
  PutU32(&out, kFormatEmbedded);
  PutLengthPrefixed(&out, szClass);
  PutU32(&out, 0);  // topic name
  PutU32(&out, 0);  // item name
  PutU32(&out, static_cast<uint32_t>(native.size()));
  out.append(native);
  // No presentation: readers show the document's own result picture.
  PutU32(&out, kOle1Version);
  PutU32(&out, 0);
  return out;
}

bool ReadOle1Object(std::string_view bytes, COle1Object* pObject, std::string* pError) {
  std::string_view native;
  if (!ReadOle1Header(bytes, &pObject->szClass, &native, pError)) return false;
  pObject->native.assign(native);
  return true;
}

std::string WritePackageNative(const COlePackage& package) {
  std::string out;
  out.reserve(package.data.size() + 3 * package.szTempPath.size() + 64);
  PutU16(&out, 2);
  out.append(package.szLabel);
  out.push_back('\0');
  out.append(package.szSourcePath);
  out.push_back('\0');
  PutU16(&out, 0);
  PutU16(&out, 3);
  // An empty path is written as length 1 and a zero, where PutLengthPrefixed() would write length
  // 0; LengthPrefixed() reads both as empty.
  PutU32(&out, static_cast<uint32_t>(package.szTempPath.size() + 1));
  out.append(package.szTempPath);
  out.push_back('\0');
  PutU32(&out, static_cast<uint32_t>(package.data.size()));
  out.append(package.data);
  // The tail comes last, so a reader that stops after the file's bytes still has the whole narrow
  // package.
  if (package.bHasUnicode) {
    PutUnicode(&out, package.wszCommand);
    PutUnicode(&out, package.wszLabel);
    PutUnicode(&out, package.wszFileName);
  }
  return out;
}

bool ReadPackageNative(std::string_view native, COlePackage* pPackage, std::string* pError) {
  CByteReader reader(native, pError);
  // Filled aside and moved out at the end, so a failed read leaves the caller's package unchanged.
  COlePackage package;
  uint16_t nMarker = 0, nZero = 0, nType = 0;
  uint32_t nDataSize = 0;
  if (!reader.U16(&nMarker, "package is truncated")) return false;
  if (nMarker != 2) return reader.Fail("package does not start with its marker");
  if (!reader.ZeroTerminated(&package.szLabel, "package label is not terminated") ||
      !reader.ZeroTerminated(&package.szSourcePath, "package source path is not terminated") ||
      !reader.U16(&nZero, "package is truncated") || !reader.U16(&nType, "package is truncated"))
    return false;
  if (nType != 3) return reader.Fail("package does not hold an embedded file");
  if (!reader.LengthPrefixed(&package.szTempPath, std::numeric_limits<uint32_t>::max(),
                             "package temporary path is truncated") ||
      !reader.U32(&nDataSize, "package data size is missing"))
    return false;
  if (nDataSize > reader.Left()) return reader.Fail("package data is shorter than its size");
  if (!reader.Bytes(nDataSize, &package.data, "package data is truncated")) return false;
  // The tail gets its own reader without an error target, so a bad tail neither fails the package
  // nor touches pError.
  if (reader.Left() > 0) {
    // The tail is optional: padding or a tail cut short leaves the ANSI package as it is.
    CByteReader tail(reader.Rest(), nullptr);
    package.bHasUnicode = tail.Unicode(&package.wszCommand, "") &&
                          tail.Unicode(&package.wszLabel, "") &&
                          tail.Unicode(&package.wszFileName, "");
    // The chain may have filled one or two strings before it failed; clearing them keeps the texts
    // in step with bHasUnicode.
    if (!package.bHasUnicode) {
      package.wszCommand.clear();
      package.wszLabel.clear();
      package.wszFileName.clear();
    }
  }
  *pPackage = std::move(package);
  return true;
}

std::string WritePackageObject(const COlePackage& package) {
  return WriteOle1Object(kPackageClass, WritePackageNative(package));
}

bool ReadPackageObject(std::string_view bytes, COlePackage* pPackage, std::string* pError) {
  // The native data is read where it lies: an attached file's bytes are copied once, into the
  // package.
  std::string szClass;
  std::string_view native;
  if (!ReadOle1Header(bytes, &szClass, &native, pError)) return false;
  if (szClass != kPackageClass) {
    if (pError) *pError = "object is not a package";
    return false;
  }
  return ReadPackageNative(native, pPackage, pError);
}

// Builds a package from UTF-16 names. The source path also serves as the temporary path and, in
// the tail, as command and file name.
COlePackage MakeFilePackage(std::u16string_view wszFileName, std::u16string_view wszSourcePath,
                            std::string data) {
  COlePackage package;
  package.szLabel = AsciiStandIn(wszFileName);
  package.szSourcePath = AsciiStandIn(wszSourcePath);
  package.szTempPath = package.szSourcePath;
  package.data = std::move(data);
  bool bAscii = true;
  // 0x7f counts as not ASCII, as in AsciiStandIn(). One such character or a higher one in either
  // name brings in all three wide strings; otherwise the package gets no tail.
  for (char16_t ch : wszFileName) bAscii = bAscii && ch < 0x7f;
  for (char16_t ch : wszSourcePath) bAscii = bAscii && ch < 0x7f;
  if (!bAscii) {
    package.bHasUnicode = true;
    package.wszCommand = std::u16string(wszSourcePath);
    package.wszLabel = std::u16string(wszFileName);
    package.wszFileName = std::u16string(wszSourcePath);
  }
  return package;
}

}  // namespace rtf
