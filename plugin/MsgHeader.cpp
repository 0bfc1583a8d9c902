#include "plugin/MsgHeader.h"

#include "platform/text/CodePage.h"

#include <cstdio>

std::string RtfEscapeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  for (char16_t c : text::Utf8ToUtf16(utf8)) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
      continue;
    }
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    // A control character would end the header's line or paragraph: it shows as a replacement.
    if (c < 0x20 || c == 0x7F) c = 0xFFFD;
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
    out += buf;
  }
  return out;
}

std::string FormatMsgTime(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return "00:00:00";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return buf;
}

std::string BuildMsgHeader(const MsgHeaderPieces& pieces, std::string_view name,
                           std::string_view second, std::string_view time) {
  std::string rtf;
  rtf.reserve(320 + name.size() * 8 + second.size() * 8);
  rtf += "{\\rtf1\\ansi\\";
  rtf += pieces[0];
  rtf += "\\deff0\\";
  rtf += pieces[1];
  rtf += "\\";
  rtf += pieces[2];
  rtf += "{\\fonttbl{\\f0\\fnil\\fprq2\\";
  rtf += pieces[3];
  rtf += ";}{\\f1\\fmodern\\fprq6\\";
  rtf += pieces[3];
  rtf +=
      ";}}\r\n{\\colortbl ;\\red0\\green0\\blue255;\\red0\\green0\\blue128;"
      "\\red128\\green128\\blue128;}\r\n\\viewkind4\\uc1\\pard\\cf1\\";
  rtf += pieces[4];
  rtf += "\\f0\\fs18 ";
  rtf += RtfEscapeText(name);
  rtf += '(';
  rtf += RtfEscapeText(second);
  rtf += ") ";
  rtf += RtfEscapeText(time);
  rtf += "\\cf2\\fs24\\par\r\n}";
  return rtf;
}
