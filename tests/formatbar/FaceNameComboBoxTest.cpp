#include "formatbar/FaceNameComboBox.h"

#include "platform/ui/gdi/SysColors.h"
#include "tests/formatbar/FormatBarFixture.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

using pvtest::FormatBarTest;
using pvtest::ScopedCLocale;

namespace {

// CBS_DROPDOWN gives the box an edit field, which can hold names that match no row; CBS_HASSTRINGS
// lets an owner-drawn box be searched and read by label.
constexpr DWORD kFaceStyle = WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN |
                             CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT | CBS_AUTOHSCROLL;

class FaceNameComboBoxTest : public FormatBarTest {
 protected:
  void SetUp() override {
    SetFormatBarFontHeight(13);
    ASSERT_TRUE(m_box.Create(kFaceStyle, CRect(0, 0, 150, 200), &m_parent, 1115));
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels(static_cast<size_t>(m_box.GetCount()));
    for (size_t n = 0; n < labels.size(); ++n) m_box.GetLBText(static_cast<int>(n), labels[n]);
    return labels;
  }
  int IndexOf(const char* pszLabel) const { return m_box.FindStringExact(-1, pszLabel); }

  pvtest::CRecordingParent m_parent;
  CFaceNameComboBox m_box;
};

TEST_F(FaceNameComboBoxTest, EveryFaceButRasterAndMacintoshOnesIsListedOncePerCharacterSet) {
  // '@' is 0x40, just before 'A' at 0x41, and É in UTF-8 starts with 0xC3, above every ASCII
  // letter, so these two frame the list. Arial comes in two character sets and needs the script in
  // its labels; names that come once stand bare.
  m_box.FillFaces(DEFAULT_CHARSET);
  // In the order of the "C" locale's collation: by bytes.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"@SimSun", "Arial (Central European)",
                                                "Arial (Western)", "Geneva", "Roman", "SimSun",
                                                "Tahoma", "Times New Roman", "Éclat"}));
  // Roman has no flags: it is a vector face, listed though it is not TrueType.
  const struct {
    const char* label;
    FaceEntry entry;
  } cases[] = {
      {"Arial (Western)",
       {"Arial", "Western", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, kFaceTrueType}},
      {"Arial (Central European)",
       {"Arial", "Central European", EASTEUROPE_CHARSET, VARIABLE_PITCH | FF_SWISS, kFaceTrueType}},
      {"Geneva", {"Geneva", "Western", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, kFaceTrueType}},
      {"Roman", {"Roman", "Western", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, 0}},
      {"SimSun",
       {"SimSun", "Chinese Simplified", GB2312_CHARSET, FIXED_PITCH | FF_MODERN, kFaceTrueType}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FaceEntry* pEntry = m_box.GetFaceEntry(IndexOf(c.label));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->name, c.entry.name);
    EXPECT_EQ(pEntry->script, c.entry.script);
    EXPECT_EQ(pEntry->charSet, c.entry.charSet);
    EXPECT_EQ(pEntry->pitchAndFamily, c.entry.pitchAndFamily);
    EXPECT_EQ(pEntry->flags, c.entry.flags);
  }

  m_box.FillFaces(EASTEUROPE_CHARSET);
  EXPECT_EQ(Labels(), std::vector<std::string>{"Arial"}) << "one report: the bare name";
}

TEST_F(FaceNameComboBoxTest, VerticalFacesAreLeftOutOnlyOnDoubleByteSystems) {
  // The double-byte turn runs first, so the second also shows that a later fill brings the
  // vertical face back.
  for (int nDoubleByte : {1, 0}) {
    SCOPED_TRACE(nDoubleByte);
    SetDoubleByteSystem(nDoubleByte);
    m_box.FillFaces(DEFAULT_CHARSET);
    EXPECT_EQ(IndexOf("@SimSun") != CB_ERR, nDoubleByte == 0);
    EXPECT_NE(IndexOf("SimSun"), CB_ERR);
  }
}

TEST_F(FaceNameComboBoxTest, LabelsCollateInTheLocale) {
  ScopedCLocale locale(pvtest::kCommaLocale);
  if (!locale.Made())
    GTEST_SKIP() << pvtest::kCommaLocale << " could not be generated for the test";
  SetDoubleByteSystem(1);
  m_box.FillFaces(DEFAULT_CHARSET);
  EXPECT_EQ(Labels(),
            (std::vector<std::string>{"Arial (Central European)", "Arial (Western)", "Éclat",
                                      "Geneva", "Roman", "SimSun", "Tahoma", "Times New Roman"}));
}

// The fixed faces and one more, which makes Tahoma's labels name their scripts.
class WiderCatalog : public pvtest::FixedCatalog {
 public:
  std::vector<FontFaceRecord> ListFaces() const override {
    std::vector<FontFaceRecord> faces = FixedCatalog::ListFaces();
    faces.push_back(
        {"Tahoma", TRUETYPE_FONTTYPE, VARIABLE_PITCH | FF_SWISS, {RUSSIAN_CHARSET}, {}});
    return faces;
  }
};

// Every box lists what the enumeration, the collation and the default font give when it fills,
// however many boxes filled before it under others.
TEST_F(FaceNameComboBoxTest, EachFillFollowsTheFacesTheCollationAndTheFontOfItsTime) {
  m_box.FillFaces(DEFAULT_CHARSET);
  const std::vector<std::string> fixed = Labels();
  const int nNarrow = m_box.GetDroppedWidth();

  WiderCatalog wider;
  SetFontCatalog(&wider);
  m_box.FillFaces(DEFAULT_CHARSET);
  EXPECT_NE(IndexOf("Tahoma (Cyrillic)"), CB_ERR);
  EXPECT_NE(IndexOf("Tahoma (Western)"), CB_ERR);
  EXPECT_EQ(IndexOf("Tahoma"), CB_ERR);
  SetFontCatalog(&m_catalog);
  m_box.FillFaces(DEFAULT_CHARSET);
  EXPECT_EQ(Labels(), fixed);

  {
    ScopedCLocale locale(pvtest::kCommaLocale);
    if (locale.Made()) {
      m_box.FillFaces(DEFAULT_CHARSET);
      EXPECT_LT(IndexOf("Éclat"), IndexOf("Geneva")) << "collated in the locale";
    }
  }
  m_box.FillFaces(DEFAULT_CHARSET);
  EXPECT_EQ(Labels(), fixed) << "by bytes again";

  const QFont before = QApplication::font();
  QFont larger = before;
  larger.setPixelSize(3 * QFontInfo(before).pixelSize());
  QApplication::setFont(larger);
  m_box.FillFaces(DEFAULT_CHARSET);
  const int nWide = m_box.GetDroppedWidth();
  QApplication::setFont(before);
  EXPECT_GT(nWide, nNarrow) << "the labels measured in the default font as it is";
  m_box.FillFaces(DEFAULT_CHARSET);
  EXPECT_EQ(m_box.GetDroppedWidth(), nNarrow);
}

TEST_F(FaceNameComboBoxTest, FillingAgainKeepsWhatTheBoxShowed) {
  m_box.FillFaces(DEFAULT_CHARSET);
  // The indexes stay right after the next fill, as the same faces come back in the same order.
  // "tah" is completed although its letter case differs; "Zapf" starts no label, and empty text,
  // though a prefix of every label, selects nothing.
  const struct {
    const char* shown;
    int nSelected;  // -1: the text stays in the edit field
    const char* text;
  } cases[] = {
      {"tah", IndexOf("Tahoma"), "Tahoma"},
      {"Arial (Western)", IndexOf("Arial (Western)"), "Arial (Western)"},
      {"Zapf", -1, "Zapf"},
      {"", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // Clears the selection left by the turn before, so the text alone decides.
    m_box.SetCurSel(-1);
    m_box.SetWindowText(c.shown);
    m_box.FillFaces(DEFAULT_CHARSET);
    EXPECT_EQ(m_box.GetCurSel(), c.nSelected);
    EXPECT_EQ(m_box.GetCurrentText(), c.text);
  }
}

TEST_F(FaceNameComboBoxTest, SelectFaceWantsTheExactNameInTheCharacterSet) {
  m_box.FillFaces(DEFAULT_CHARSET);
  // The search goes by the entry's name and character set, not by the label: "Arial" finds the row
  // shown as "Arial (Western)". DEFAULT_CHARSET accepts any set, so the row that sorts first wins.
  const struct {
    const char* name;
    BYTE nCharSet;
    const char* selected;  // null: nothing selected, the name in the edit field
  } cases[] = {
      {"Arial", ANSI_CHARSET, "Arial (Western)"},
      {"Arial", EASTEUROPE_CHARSET, "Arial (Central European)"},
      {"Arial", DEFAULT_CHARSET, "Arial (Central European)"},  // the first in the list
      {"Tahoma", ANSI_CHARSET, "Tahoma"},
      {"Tahoma", DEFAULT_CHARSET, "Tahoma"},
      {"Arial", RUSSIAN_CHARSET, nullptr},
      {"arial", ANSI_CHARSET, nullptr},  // letter case counts
      {"Tah", ANSI_CHARSET, nullptr},
      {"Courier", ANSI_CHARSET, nullptr},  // a raster face is not listed
      {"", DEFAULT_CHARSET, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.nCharSet));
    // Starts from a row that no case expects, so a selection left untouched fails every case.
    m_box.SetCurSel(IndexOf("Geneva"));
    m_box.SelectFace(c.name, c.nCharSet);
    if (c.selected != nullptr) {
      EXPECT_EQ(m_box.GetCurSel(), IndexOf(c.selected));
    } else {
      EXPECT_EQ(m_box.GetCurSel(), CB_ERR);
      EXPECT_EQ(m_box.GetWindowText(), c.name);
    }
  }
}

TEST_F(FaceNameComboBoxTest, RowsAreAsHighAsTheDefaultFontAndAtLeastTheMark) {
  for (int nFontHeight : {13, 19}) {
    SCOPED_TRACE(nFontHeight);
    pvtest::CRecordingParent parent;
    CFaceNameComboBox box;
    SetFormatBarFontHeight(nFontHeight);
    ASSERT_TRUE(box.Create(kFaceStyle, CRect(0, 0, 150, 200), &parent, 1115));
    box.FillFaces(DEFAULT_CHARSET);
    ASSERT_GT(box.GetCount(), 0);
    EXPECT_EQ(box.GetItemHeight(0), std::max(nFontHeight, 15));
    EXPECT_EQ(box.GetItemHeight(box.GetCount() - 1), std::max(nFontHeight, 15));
  }
}

TEST_F(FaceNameComboBoxTest, TheDroppedListIsWideEnoughForItsLongestLabel) {
  m_parent.Widget()->show();
  m_box.FillFaces(DEFAULT_CHARSET);
  m_box.ShowDropDown(TRUE);
  ASSERT_TRUE(m_box.GetDroppedState());
  QAbstractItemView* pView = qobject_cast<QComboBox*>(m_box.GetWidget())->view();
  const int nLabel =
      pView->fontMetrics().horizontalAdvance(QStringLiteral("Arial (Central European)"));
  // If the label fitted into 150 pixels, a list no wider than the box would pass the next check.
  // 22 is the column where a label starts, as in HasLabel.
  EXPECT_GT(22 + nLabel, 150) << "the label is wider than the box";
  EXPECT_GE(pView->viewport()->width(), 22 + nLabel);
  m_box.ShowDropDown(FALSE);
}

// A row drawn into a picture: its background and whether the TrueType mark is there.
struct DrawnRow {
  QImage image;
  // Pixel (0, 0) stands for the background, so the mark must leave that corner blank.
  bool HasMark() const {
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 16; ++x)
        if (image.pixel(x, y) != background) return true;
    return false;
  }
  // Whether anything but the background is drawn where the label goes.
  bool HasLabel() const {
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 22; x < image.width(); ++x)
        if (image.pixel(x, y) != background) return true;
    return false;
  }
};

DrawnRow DrawRow(CFaceNameComboBox& box, int nIndex, UINT nState) {
  DrawnRow row{QImage(150, 18, QImage::Format_RGB32)};
  // A new QImage holds uninitialised pixels, which the colour checks would take for drawing.
  row.image.fill(Qt::white);
  QPainter painter(&row.image);
  painter.setBackground(Qt::white);
  CDC dc(&painter);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_COMBOBOX;
  dis.CtlID = 1115;
  dis.itemID = static_cast<UINT>(nIndex);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = nState;
  dis.hwndItem = box.GetSafeHwnd();
  dis.hDC = dc.GetSafeHdc();
  dis.rcItem = CRect(0, 0, 150, 18);
  dis.itemData = box.GetItemData(nIndex);
  box.DrawItem(&dis);
  // Ends the painting before the image is returned, so no painter is still active on it.
  painter.end();
  return row;
}

TEST_F(FaceNameComboBoxTest, TrueTypeRowsCarryTheMarkBeforeTheLabel) {
  m_box.FillFaces(DEFAULT_CHARSET);
  const DrawnRow trueType = DrawRow(m_box, IndexOf("Tahoma"), 0);
  EXPECT_EQ(trueType.image.pixel(0, 0), QColor(Qt::white).rgb()) << "the context's background";
  EXPECT_TRUE(trueType.HasMark());
  EXPECT_TRUE(trueType.HasLabel());
  const DrawnRow vector = DrawRow(m_box, IndexOf("Roman"), 0);
  EXPECT_FALSE(vector.HasMark());
  EXPECT_TRUE(vector.HasLabel());

  // HasMark compares with the corner of the same row, so it works on the highlight colour as well
  // as on white.
  const DrawnRow selected = DrawRow(m_box, IndexOf("Tahoma"), ODS_SELECTED);
  EXPECT_EQ(selected.image.pixel(0, 0), QColorFromColorRef(GetSysColor(COLOR_HIGHLIGHT)).rgb());
  EXPECT_TRUE(selected.HasMark());
}

TEST_F(FaceNameComboBoxTest, WithoutTheGlyphStripTheLabelsAreDrawnAllTheSame) {
  AfxSetResourceHandle(nullptr);
  pvtest::CRecordingParent parent;
  CFaceNameComboBox box;
  ASSERT_TRUE(box.Create(kFaceStyle, CRect(0, 0, 150, 200), &parent, 1115));
  box.FillFaces(DEFAULT_CHARSET);
  const DrawnRow row = DrawRow(box, box.FindStringExact(-1, "Tahoma"), 0);
  EXPECT_FALSE(row.HasMark());
  EXPECT_TRUE(row.HasLabel());
}

}  // namespace
