#include "host/network/MessageRtf.h"

#include "platform/richedit/rtf/OlePackage.h"
#include "platform/text/CodePage.h"

namespace {

constexpr int kTwipsPerPixel = 15;

std::string Escaped(std::string_view utf8) {
  std::string out;
  for (char16_t c : text::Utf8ToUtf16(utf8)) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\par ";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x20) {
      out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2 + bytes.size() / 64);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    if (i % 64 == 63) out += "\r\n";
  }
  return out;
}

std::string Document(std::string_view utf8, const std::string& object) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 " +
         Escaped(utf8) + (object.empty() ? std::string() : "\\par " + object) + "\\par}";
}

std::string Picture(std::string_view png, int nWidth, int nHeight) {
  return "{\\pict\\pngblip\\picw" + std::to_string(nWidth) + "\\pich" + std::to_string(nHeight) +
         "\\picwgoal" + std::to_string(nWidth * kTwipsPerPixel) + "\\pichgoal" +
         std::to_string(nHeight * kTwipsPerPixel) + " " + Hex(png) + "}";
}

}  // namespace

std::string RtfOfText(std::string_view utf8) {
  return Document(utf8, {});
}

std::string RtfWithFile(std::string_view utf8, std::string_view fileName, std::string bytes) {
  // The name alone, no folder of the sender's: the receiver's file object shows it.
  const std::u16string name = text::Utf8ToUtf16(fileName);
  const std::string data =
      rtf::WritePackageObject(rtf::MakeFilePackage(name, name, std::move(bytes)));
  const std::string object = "{\\object\\objemb\\objw480\\objh480{\\*\\objclass Package}{\\*\\objdata " +
                             Hex(data) + "}}";
  return Document(utf8, object);
}

std::string RtfWithPicture(std::string_view utf8, std::string_view png, int nWidth, int nHeight) {
  return Document(utf8, Picture(png, nWidth, nHeight));
}
