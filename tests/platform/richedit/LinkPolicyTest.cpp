// The link policy: what a click may open, and that detection marks exactly what the policy
// knows to be an address.
#include "platform/richedit/LinkPolicy.h"

#include "platform/richedit/LinkDetection.h"

#include <gtest/gtest.h>

#include <QString>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(LinkPolicy, AClickOpensWebAndPlainMailAddressesOnly) {
  const struct {
    const char* szText;
    const char* szTarget;  // null: nothing opens
  } cases[] = {
      {"FTP://files.example.com", "FTP://files.example.com"},
      {"https://例え.jp/パス", "https://例え.jp/パス"},
      {"WWW.example.com", "http://WWW.example.com"},
      {"mailto:a@b.c?", "mailto:a@b.c?"},
      {"mailto:a@b.c?&&subject=x;;", "mailto:a@b.c?&&subject=x;;"},
      {"mailto:a@b.c?Sub%6Aect=x&BODY=%", "mailto:a@b.c?Sub%6Aect=x&BODY=%"},
      {"mailto:a@b.c?%zzattach=1", nullptr},
      {"mailto:a@b.c?subject=x&%41ttach=y", nullptr},
      {"mailto:", nullptr},
      {"mailto", nullptr},
      {"http:/example.com", nullptr},
      {"httpx://example.com", nullptr},
      {"https://example.com/\tx", nullptr},
      {"https://example.com/\x7F", nullptr},
      {"https://example.com/\n", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szText);
    std::string strTarget = "left alone when nothing opens";
    EXPECT_EQ(richedit::LinkTarget(c.szText, &strTarget), c.szTarget != nullptr);
    EXPECT_EQ(strTarget, c.szTarget ? c.szTarget : "left alone when nothing opens");
  }
}

TEST(LinkPolicy, FieldNamesAreReadAsAMailProgramReadsThem) {
  const struct {
    const char* szText;
    const char* szDecoded;
  } cases[] = {
      {"%41B", "ab"}, {"ABC%2f", "abc/"}, {"%%41", "%a"}, {"%4", "%4"}, {"%g1", "%g1"}, {"%", "%"},
  };
  for (const auto& c : cases) EXPECT_EQ(richedit::DecodedLower(c.szText), c.szDecoded) << c.szText;
}

// Detection marks what a click opens: every prefix of the policy, and none of the addresses it
// refuses.
TEST(LinkPolicy, DetectionFindsWhatTheClickOpens) {
  std::vector<std::string> prefixes(std::begin(richedit::kLinkSchemes),
                                    std::end(richedit::kLinkSchemes));
  prefixes.emplace_back(richedit::kBareWebPrefix);
  for (const char* szOther : {"file://", "smb://", "javascript:", "news:", "gopher://"})
    prefixes.emplace_back(szOther);
  for (const std::string& prefix : prefixes) {
    SCOPED_TRACE(prefix);
    const std::string strAddress = prefix + "example.com";
    std::string strTarget;
    const bool bOpens = richedit::LinkTarget(strAddress, &strTarget);
    EXPECT_EQ(richedit::LinkPrefixLength(strAddress), bOpens ? prefix.size() : 0u);
    const auto found = richedit::FindAddresses(QString::fromStdString("see " + strAddress));
    ASSERT_EQ(found.size(), bOpens ? 1u : 0u);
    if (bOpens) {
      EXPECT_EQ(found[0], std::make_pair(4, static_cast<int>(strAddress.size())));
    }
  }
}

}  // namespace
