#include "platform/richedit/LinkPolicy.h"

namespace richedit {
namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != prefix[i]) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

std::size_t LinkPrefixLength(std::string_view text) {
  for (const std::string_view scheme : kLinkSchemes)
    if (StartsWithNoCase(text, scheme)) return scheme.size();
  return StartsWithNoCase(text, kBareWebPrefix) ? kBareWebPrefix.size() : 0;
}

std::string DecodedLower(std::string_view text) {
  std::string strDecoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int nHigh = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
    const int nLow = nHigh >= 0 ? HexValue(text[i + 2]) : -1;
    if (nLow >= 0) {
      strDecoded.push_back(AsciiLower(static_cast<char>(nHigh * 16 + nLow)));
      i += 2;
    } else {
      strDecoded.push_back(AsciiLower(text[i]));
    }
  }
  return strDecoded;
}

bool IsPlainMailLink(std::string_view address) {
  const std::size_t nQuery = address.find('?');
  if (DecodedLower(address.substr(0, nQuery)).find('?') != std::string::npos) return false;
  if (nQuery == std::string_view::npos) return true;
  std::string_view query = address.substr(nQuery + 1);
  while (true) {
    const std::size_t nEnd = query.find_first_of("&;");
    const std::string_view field = query.substr(0, nEnd);
    if (!field.empty()) {
      const std::string strName = DecodedLower(field.substr(0, field.find('=')));
      bool bKnown = false;
      for (const std::string_view known : kMailFields) bKnown = bKnown || strName == known;
      if (!bKnown) return false;
    }
    if (nEnd == std::string_view::npos) return true;
    query.remove_prefix(nEnd + 1);
  }
}

bool LinkTarget(std::string_view text, std::string* pTarget) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F') return false;
  const std::size_t nPrefix = LinkPrefixLength(text);
  if (nPrefix == 0 || text.size() == nPrefix) return false;
  if (StartsWithNoCase(text, kMailScheme) && !IsPlainMailLink(text.substr(nPrefix))) return false;
  pTarget->clear();
  if (StartsWithNoCase(text, kBareWebPrefix)) pTarget->assign("http://");
  pTarget->append(text);
  return true;
}

}  // namespace richedit
