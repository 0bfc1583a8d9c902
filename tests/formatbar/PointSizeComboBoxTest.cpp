#include "formatbar/PointSizeComboBox.h"

#include "formatbar/FormatBarPad.h"
#include "tests/formatbar/FormatBarFixture.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <climits>
#include <string>
#include <vector>

using pvtest::FormatBarTest;
using pvtest::ScopedCLocale;

namespace {

class PointSizeComboBoxTest : public FormatBarTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_box.Create(WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN,
                             CRect(0, 0, 50, 200), &m_parent, 1114));
  }
  void SetText(const char* pszText) { m_box.SetWindowText(pszText); }
  std::string Text() const { return m_box.GetWindowText(); }
  std::vector<std::string> Items() const {
    std::vector<std::string> items(static_cast<size_t>(m_box.GetCount()));
    for (size_t n = 0; n < items.size(); ++n) m_box.GetLBText(static_cast<int>(n), items[n]);
    return items;
  }

  pvtest::CRecordingParent m_parent;
  CPointSizeComboBox m_box;
};

// A half point is 10 twips, and ties go up: 204 is 20.4 halves and gives "10", 205 is 20.5 and
// gives "10.5". INT_MAX must round up as well, so adding 5 to it in an int before dividing would
// overflow. Negative values give empty text.
TEST(PointSizeText, TwipsBecomePointsToTheNearestHalfPoint) {
  // This test has no fixture to set the locale, and the expected texts need the point as
  // separator.
  ScopedCLocale locale("C");
  const struct {
    int nTwips;
    const char* text;
  } cases[] = {
      {200, "10"},     {210, "10.5"},
      {204, "10"},     {205, "10.5"},
      {215, "11"},     {209, "10.5"},
      {0, "0"},        {4, "0"},
      {5, "0.5"},      {20, "1"},
      {-1, ""},        {-200, ""},
      {32760, "1638"}, {INT_MAX, "107374182.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nTwips);
    EXPECT_EQ(CPointSizeComboBox::TwipsToText(c.nTwips), c.text);
  }
}

TEST_F(PointSizeComboBoxTest, ReadingTheBoxGivesTwipsEmptyOrNotANumber) {
  const struct {
    const char* text;
    int nTwips;
  } cases[] = {
      {"10.5", 210},
      {"10.49", 209},  // cut, not rounded
      {"12", 240},
      {" \t12 \t", 240},
      {"1e1", 200},
      {"-3", 0},
      {"", CPointSizeComboBox::kEmpty},
      {" \t ", CPointSizeComboBox::kEmpty},
      {"12pt", CPointSizeComboBox::kNotANumber},
      {"abc", CPointSizeComboBox::kNotANumber},
      {"1 2", CPointSizeComboBox::kNotANumber},
      {"10,5", CPointSizeComboBox::kNotANumber},  // not this locale's separator
      {"nan", CPointSizeComboBox::kNotANumber},
      // Too large for twips in an int, and the infinities.
      {"107374182.35", INT_MAX},
      {"107374182.4", CPointSizeComboBox::kNotANumber},
      {"1e99", CPointSizeComboBox::kNotANumber},
      {"inf", CPointSizeComboBox::kNotANumber},
      {"-inf", CPointSizeComboBox::kNotANumber},
      {"-1e99", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetText(c.text);
    EXPECT_EQ(m_box.ReadTwips(), c.nTwips);
  }
}

TEST_F(PointSizeComboBoxTest, ACommaDecimalLocaleWritesAndReadsTheComma) {
  ScopedCLocale locale(pvtest::kCommaLocale);
  if (!locale.Made())
    GTEST_SKIP() << pvtest::kCommaLocale << " could not be generated for the test";
  EXPECT_EQ(CPointSizeComboBox::TwipsToText(210), "10,5");
  EXPECT_EQ(CPointSizeComboBox::TwipsToText(200), "10");
  SetText("10,5");
  EXPECT_EQ(m_box.ReadTwips(), 210);
  SetText("10.5");
  EXPECT_EQ(m_box.ReadTwips(), CPointSizeComboBox::kNotANumber);
  m_box.ShowTwips(250);
  EXPECT_EQ(Text(), "12,5");
}

TEST_F(PointSizeComboBoxTest, ShowingTheSizeTheBoxAlreadyReadsLeavesTheTypedText) {
  SetText("10.0");
  m_box.ShowTwips(200);
  EXPECT_EQ(Text(), "10.0");
  // The size is remembered even when the text is left as typed, because "10.0" already reads as
  // 200.
  EXPECT_EQ(m_box.GetLastShownTwips(), 200);
  m_box.ShowTwips(210);
  EXPECT_EQ(Text(), "10.5");
  m_box.ShowTwips(CPointSizeComboBox::kEmpty);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(m_box.GetLastShownTwips(), CPointSizeComboBox::kEmpty);

  // A size the list has is shown by selecting its item.
  m_box.FillSizes("Arial");
  m_box.ShowTwips(240);
  // Index 4 of 8, 9, 10, 11, 12.
  EXPECT_EQ(m_box.GetCurSel(), 4);
  EXPECT_EQ(Text(), "12");
}

// The box tells whatever parent it has of Enter and Escape, and keeps the keys from the edit
// field.
TEST_F(PointSizeComboBoxTest, EnterAndEscapeAreToldToAnyParent) {
  m_parent.Widget()->show();
  m_parent.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_parent.Widget()));
  m_box.SetFocus();
  QLineEdit* pEdit = qobject_cast<QComboBox*>(m_box.GetWidget())->lineEdit();
  ASSERT_NE(pEdit, nullptr);
  const struct {
    Qt::Key key;
    UINT nCode;
  } cases[] = {{Qt::Key_Return, BCN_RETURN}, {Qt::Key_Escape, BCN_ESCAPE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nCode);
    SetText("12");
    m_parent.m_received.clear();
    QTest::keyClick(pEdit, c.key);
    std::vector<UINT> codes = m_parent.Codes(WM_COMMAND, 1114);
    std::erase_if(codes, [](UINT n) { return n == CBN_SETFOCUS || n == CBN_KILLFOCUS; });
    EXPECT_EQ(codes, std::vector<UINT>{c.nCode});
    EXPECT_TRUE(m_box.HasFocus());
    EXPECT_EQ(Text(), "12");
  }
}

TEST_F(PointSizeComboBoxTest, TheListOffersTheSizesOfTheFace) {
  const std::vector<std::string> standard{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22"};
  const struct {
    const char* face;
    std::vector<std::string> items;
  } cases[] = {
      {"Arial", standard},  // TrueType, reported in two character sets
      {"roman", standard},  // vector; names compare without regard to case
      {"Nowhere", {}},     {"", {}}, {nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face ? c.face : "(none)");
    // A leftover item shows that filling clears the list first, also when the face is unknown,
    // empty or null.
    m_box.AddString("stale");
    m_box.FillSizes(c.face);
    EXPECT_EQ(Items(), c.items);
  }
}

TEST_F(PointSizeComboBoxTest, ARasterFaceOffersItsOwnSizesAscendingWithoutRepeats) {
  CDC* pScreen = GetFormatBarScreenDC();
  // The screen context may be null when it can't be created, and the next step dereferences it.
  ASSERT_NE(pScreen, nullptr);
  // The catalog's em heights of 10, 13 and 16 pixels are 7.5, 9.75 and 12 points at 96 pixels
  // per inch.
  ASSERT_EQ(pScreen->GetDeviceCaps(LOGPIXELSY), 96);
  m_box.FillSizes("Courier");
  // At 96 pixels per inch a pixel is 15 twips, so 10, 13 and 16 pixels give 150, 195 and 240. The
  // catalog has 13 pixels twice, but the list shows it once. 195 rounds to "10" as text while the
  // item data below keeps the exact value.
  EXPECT_EQ(Items(), (std::vector<std::string>{"7.5", "10", "12"}));
  EXPECT_EQ(m_box.GetItemData(0), 150u);
  EXPECT_EQ(m_box.GetItemData(1), 195u);
  EXPECT_EQ(m_box.GetItemData(2), 240u);

  m_box.ResetContent();
  // Added out of order with 100 twice: each size is put in its sorted place and the repeat is
  // dropped. 200 and 205 both stay, as they differ in twips and in text.
  for (int nTwips : {300, 100, 200, 205, 100, 400}) m_box.AddRasterSize(nTwips);
  EXPECT_EQ(Items(), (std::vector<std::string>{"5", "10", "10.5", "15", "20"}));
}

}  // namespace
