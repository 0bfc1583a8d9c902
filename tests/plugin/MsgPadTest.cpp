// The module's pad: the screen context and default font the format bar measures with, and the
// locale it sets for the module.
#include "plugin/MsgPad.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

TEST(MsgPadTest, ModulePadOffersTheScreenAndTheDefaultFont) {
  CMsgPad& pad = GetMsgPad();
  EXPECT_EQ(pad.GetDefaultFont(), DEFAULT_GUI_FONT);
  ASSERT_NE(pad.GetScreenDC(), nullptr);
  EXPECT_GT(pad.GetScreenDC()->GetDeviceCaps(LOGPIXELSY), 0);
  // The default font can be selected into it and measured.
  CDC* pDC = pad.GetScreenDC();
  CGdiObject* pOld = pDC->SelectStockObject(pad.GetDefaultFont());
  TEXTMETRIC tm{};
  EXPECT_TRUE(pDC->GetTextMetrics(&tm));
  EXPECT_GT(tm.tmHeight, 0);
  if (pOld != nullptr) pDC->SelectObject(pOld);
}

// A pad takes the user's locale from the environment for every category.
TEST(MsgPadTest, PadSetsTheUsersLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char* szEnvBefore = std::getenv("LC_ALL");
  const std::string envBefore = szEnvBefore ? szEnvBefore : "";
  std::setlocale(LC_ALL, "C");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  {
    CMsgPad pad;
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
  }
  if (szEnvBefore) {
    ::setenv("LC_ALL", envBefore.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
