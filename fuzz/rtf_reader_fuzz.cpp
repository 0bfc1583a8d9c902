// Fuzzes the RTF reader: the input is read whole and again in chunks (split where its first
// byte says), which must give the same text; the document is written back and read once more,
// which must give the same text again; objects of class "Package" go through the package layout
// reader. Any crash, leak, hang, undefined behaviour or differing text is a bug.
#include "platform/richedit/rtf/OlePackage.h"
#include "platform/richedit/rtf/RtfObjectFactory.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Claims packages and inserts their label, so that the package reader sees \objdata from the
// fuzzer and the reader's factory path runs.
class CPackageFactory final : public rtf::IRtfObjectFactory {
 public:
  bool ClaimsClass(const QString& szClass) const override {
    return szClass == QLatin1String(rtf::kPackageClass);
  }
  bool InsertObject(const rtf::CRtfObject& object, QTextCursor& cursor) override {
    rtf::COlePackage package;
    if (!rtf::ReadPackageObject(std::string_view(object.data.constData(), object.data.size()),
                                &package))
      return false;
    QString szLabel;
    for (char ch : package.szLabel)
      if (ch >= 0x20 && ch < 0x7f) szLabel += QLatin1Char(ch);
    cursor.insertText(szLabel);
    return true;
  }
  bool SaveObject(const QTextCharFormat&, rtf::CRtfObject*) const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, std::size_t nSize) {
  const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
  CPackageFactory factory;
  rtf::CRtfObjectFactories factories;
  factories.Register(&factory);

  QTextDocument whole;
  QTextCursor cursor(&whole);
  rtf::ReadRtf(cursor, input, &factories);

  QTextDocument chunked;
  {
    rtf::CRtfReader reader(QTextCursor(&chunked), &factories);
    const std::size_t nChunk = nSize > 0 ? 1 + pData[0] % 16 : 1;
    for (std::size_t i = 0; i < nSize; i += nChunk) reader.Feed(input.substr(i, nChunk));
    reader.Finish();
  }
  if (chunked.toRawText() != whole.toRawText()) __builtin_trap();  // chunks must not matter

  std::string written;
  rtf::WriteRtf(whole, [&](std::string_view chunk) {
    written.append(chunk);
    return written.size() < (1u << 26);
  });
  QTextDocument again;
  QTextCursor againCursor(&again);
  rtf::ReadRtf(againCursor, written);
  // What the writer wrote reads back as the same text.
  if (written.size() < (1u << 26) && again.toRawText() != whole.toRawText()) __builtin_trap();
  return 0;
}
