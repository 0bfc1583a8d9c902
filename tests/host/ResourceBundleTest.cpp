// The host's bundle, read through its resource module: everything the plug-in loads by number is
// there and well-formed — the two dialog templates with their controls, also as the dialogs that
// bind them, the three menus with their commands in order, the strings (the message header among
// them, which must make a valid RTF document), the tooltips, the pictures and the cursor.
#include "host/HostResources.h"
#include "platform/richedit/rtf/RtfReader.h"
#include "platform/richedit/rtf/RtfTokenizer.h"
#include "platform/text/CodePage.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/dialogs/MenuDocument.h"
#include "platform/ui/kernel/Messages.h"
#include "platform/ui/resources/ResourceSource.h"
#include "platform/ui/resources/Resources.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

CHostResources& Bundle() {
  static CHostResources bundle(FindResourceFolder());
  return bundle;
}

// The bundle is the window layer's module for every test here.
class BundleTest : public testing::Test {
 protected:
  void SetUp() override { AfxSetResourceHandle(Bundle().Handle()); }
  void TearDown() override { AfxSetResourceHandle(nullptr); }

  static std::string String(UINT nID) {
    const char* szText = Bundle().FindString(nID);
    return szText ? szText : std::string();
  }
};

TEST_F(BundleTest, ReadsWithoutProblems) {
  EXPECT_TRUE(Bundle().Problems().empty()) << Bundle().Problems().front();
  EXPECT_EQ(Bundle().Ids(RT_DIALOG), (std::vector<UINT>{110, 1110}));
  EXPECT_EQ(Bundle().Ids(RT_MENU), (std::vector<UINT>{152, 255, 256}));
  EXPECT_EQ(Bundle().Ids(RT_ICON), (std::vector<UINT>{117, 248}));
  EXPECT_EQ(Bundle().Ids(RT_BITMAP), (std::vector<UINT>{113, 210}));
  EXPECT_EQ(Bundle().Ids(RT_CURSOR), (std::vector<UINT>{179}));
}

// ---- dialog templates -----------------------------------------------------------------------

// A template's widgets by control id, built as the window layer builds a dialog's.
class CBuiltTemplate {
 public:
  explicit CBuiltTemplate(UINT nID) : m_pForm(std::make_unique<QWidget>()) {
    std::string error;
    if (!BuildDialogFromResource(nID, m_pForm.get(), &error)) {
      ADD_FAILURE() << "template " << nID << ": " << error;
      m_pForm.reset();
      return;
    }
    for (QWidget* pChild : m_pForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QVariant id = pChild->property("controlId");
      if (id.isValid()) m_controls[id.toInt()].push_back(pChild);
    }
  }

  QWidget* Form() const { return m_pForm.get(); }
  QWidget* Control(int nID) const {
    auto found = m_controls.find(nID);
    return found == m_controls.end() || found->second.size() != 1 ? nullptr : found->second[0];
  }
  const std::map<int, std::vector<QWidget*>>& Controls() const { return m_controls; }

 private:
  std::unique_ptr<QWidget> m_pForm;
  std::map<int, std::vector<QWidget*>> m_controls;
};

TEST_F(BundleTest, DiscussionTemplateHasEveryControlOnceInItsKind) {
  CBuiltTemplate form(110);
  ASSERT_NE(form.Form(), nullptr);
  struct Expected {
    int nID;
    const char* szClass;
  };
  const Expected kControls[] = {
      {1, "QPushButton"},    {2, "QPushButton"},  {1002, "QTextEdit"},   {1003, "QTextEdit"},
      {1004, "QPushButton"}, {1020, "QLabel"},    {1060, "QTreeWidget"}, {1061, "QLabel"},
      {1062, "QPushButton"}, {1116, "QComboBox"}, {1120, nullptr},       {1127, nullptr},
      {1131, "QPushButton"}, {1184, "QLabel"},
  };
  for (const Expected& expected : kControls) {
    SCOPED_TRACE(expected.nID);
    QWidget* pControl = form.Control(expected.nID);
    ASSERT_NE(pControl, nullptr) << "missing, or there twice";
    if (expected.szClass) {
      EXPECT_TRUE(pControl->inherits(expected.szClass)) << pControl->metaObject()->className();
    }
  }
  EXPECT_EQ(form.Controls().size(), std::size(kControls));
  EXPECT_TRUE(form.Control(1062)->property("text").toString().contains(">>"));
  EXPECT_TRUE(form.Control(1003)->property("readOnly").toBool());
}

// At 390 pixels wide (frame included) everything but the member panel shows; widening by 115
// reveals the panel. Controls never overlap, and the left column reads top to bottom: display,
// splitter, toolbar, input, buttons.
TEST_F(BundleTest, DiscussionTemplateIsUsableAt390AndRevealsThePanelAt505) {
  CBuiltTemplate form(110);
  ASSERT_NE(form.Form(), nullptr);
  EXPECT_EQ(form.Form()->width(), 390 + 115);
  constexpr int kFrameAllowance = 4;  // a window frame of up to 4 pixels a side
  const std::set<int> kPanel = {1060, 1061, 1116, 1131};
  for (const auto& [nID, widgets] : form.Controls()) {
    SCOPED_TRACE(nID);
    const QRect rect = widgets[0]->geometry();
    EXPECT_GE(rect.left(), 0);
    EXPECT_GE(rect.top(), 0);
    EXPECT_LE(rect.bottom(), form.Form()->height() - 1);
    if (kPanel.count(nID)) {
      EXPECT_GE(rect.left(), 390);
      EXPECT_LE(rect.right(), 390 + 115 - 2 * kFrameAllowance - 1);
    } else {
      EXPECT_LE(rect.right(), 390 - 2 * kFrameAllowance - 1);
    }
    for (const auto& [nOther, others] : form.Controls()) {
      if (nOther > nID) {
        EXPECT_FALSE(rect.intersects(others[0]->geometry())) << "overlaps " << nOther;
      }
    }
  }
  const int kColumn[] = {1003, 1184, 1020, 1002};  // each right under the one before
  for (size_t i = 1; i < std::size(kColumn); ++i)
    EXPECT_EQ(form.Control(kColumn[i - 1])->geometry().bottom() + 1,
              form.Control(kColumn[i])->geometry().top())
        << kColumn[i - 1] << " then " << kColumn[i];
  for (int nButton : {1, 2, 1004, 1131})
    EXPECT_GT(form.Control(nButton)->geometry().top(), form.Control(1002)->geometry().bottom());
  // The bottom row: history button at the left, send and close at the right in that order.
  EXPECT_LT(form.Control(1004)->geometry().right(), form.Control(1120)->geometry().left());
  EXPECT_LT(form.Control(1)->geometry().right(), form.Control(2)->geometry().left());
}

// The member count and the member combo box are neither moved nor hidden by the window: with the
// panel hidden and the window widened, the display editor grows over where they are (and the
// toggle button moves past them), and must cover them rather than show them on top.
TEST_F(BundleTest, DiscussionTemplateStacksThePanelsFixedControlsBelowWhatMovesOverThem) {
  CBuiltTemplate form(110);
  ASSERT_NE(form.Form(), nullptr);
  const QObjectList stack = form.Form()->children();  // bottom first
  const QRect display = form.Control(1003)->geometry();
  for (int nFixed : {1061, 1116}) {
    SCOPED_TRACE(nFixed);
    const QRect fixed = form.Control(nFixed)->geometry();
    EXPECT_GE(fixed.top(), display.top()) << "in the display editor's rows";
    EXPECT_LE(fixed.bottom(), display.bottom());
    for (int nOver : {1003, 1062}) {
      EXPECT_LT(stack.indexOf(form.Control(nFixed)), stack.indexOf(form.Control(nOver)))
          << "lies above " << nOver;
    }
  }
}

TEST_F(BundleTest, HistoryTemplateIsOneListFillingItLessTwoPixels) {
  CBuiltTemplate form(1110);
  ASSERT_NE(form.Form(), nullptr);
  QWidget* pList = form.Control(1125);
  ASSERT_NE(pList, nullptr);
  EXPECT_NE(qobject_cast<QListWidget*>(pList), nullptr);
  EXPECT_EQ(pList->geometry(), form.Form()->rect().adjusted(2, 2, -2, -2));
}

// ---- menus ----------------------------------------------------------------------------------

// The templates as dialogs: every control the discussion window and the message list bind is
// there, with the class its binding needs.
TEST_F(BundleTest, TemplatesMakeDialogsWhoseControlsBind) {
  class DiscussionDialog : public CDialog {
   public:
    DiscussionDialog() : CDialog(110) {}
    void DoDataExchange(CDataExchange* pDX) override {
      m_bListBound = DDX_Control(pDX, 1060, m_list);
      m_bComboBound = DDX_Control(pDX, 1116, m_combo);
    }
    CListCtrl m_list;
    CComboBox m_combo;
    BOOL m_bListBound = FALSE;
    BOOL m_bComboBound = FALSE;
  } discussion;
  ASSERT_TRUE(discussion.Create()) << discussion.GetLastErrorText();
  for (int nID : {1, 2, 1002, 1003, 1004, 1020, 1060, 1061, 1062, 1116, 1120, 1127, 1131, 1184})
    EXPECT_NE(discussion.GetDlgItem(nID), nullptr) << nID;
  EXPECT_TRUE(discussion.m_bListBound);
  EXPECT_TRUE(discussion.m_bComboBound);
  // The window's keys Alt+S and Alt+C are the mnemonics of its send and close buttons.
  for (const auto& [nID, key] : {std::pair{1, Qt::Key_S}, std::pair{2, Qt::Key_C}}) {
    CWnd* pButton = discussion.GetDlgItem(nID);
    ASSERT_NE(pButton, nullptr) << nID;
    ASSERT_NE(qobject_cast<QPushButton*>(pButton->GetWidget()), nullptr) << nID;
    EXPECT_EQ(QKeySequence::mnemonic(pButton->GetWidget()->property("text").toString()),
              QKeySequence(Qt::ALT | key))
        << nID;
  }
  EXPECT_EQ(discussion.m_list.InsertItem(0, "guest(88)"), 0);
  const Qt::WindowFlags discussionFlags = discussion.GetWidget()->windowFlags();
  EXPECT_TRUE(discussionFlags & Qt::WindowMinimizeButtonHint) << "the discussion can be minimized";
  EXPECT_TRUE(discussionFlags & Qt::WindowMaximizeButtonHint) << "and maximized";

  // The history's rows are the list object's to measure and draw.
  class CMessageRows : public CListBox {
   public:
    void MeasureItem(MEASUREITEMSTRUCT* pMIS) override {
      ++m_nMeasured;
      pMIS->itemHeight = 40;
    }
    int m_nMeasured = 0;
  };
  class MessageListDialog : public CDialog {
   public:
    MessageListDialog() : CDialog(1110) {}
    void DoDataExchange(CDataExchange* pDX) override { m_bBound = DDX_Control(pDX, 1125, m_list); }
    CMessageRows m_list;
    BOOL m_bBound = FALSE;
  } history;
  ASSERT_TRUE(history.Create()) << history.GetLastErrorText();
  EXPECT_TRUE(history.m_bBound);
  EXPECT_EQ(history.m_list.GetStyle() & (LBS_NOTIFY | LBS_OWNERDRAWVARIABLE),
            LBS_NOTIFY | LBS_OWNERDRAWVARIABLE);
  EXPECT_EQ(history.m_list.AddString(""), 0);
  EXPECT_EQ(history.m_list.m_nMeasured, 1);
  EXPECT_EQ(history.m_list.GetItemHeight(0), 40);
  EXPECT_EQ(history.GetStyle() & WS_THICKFRAME, WS_THICKFRAME) << "the history is sized";
}

TEST_F(BundleTest, MenusCarryTheirCommandsInOrder) {
  const std::map<UINT, std::vector<UINT>> kMenus = {
      {152, {57635, 57634, 57637, 0, 57856}},  // 0: a separator
      {255, {40025, 40026, 40027}},
      {256, {40029, 40030}},
  };
  for (const auto& [nMenu, commands] : kMenus) {
    SCOPED_TRACE(nMenu);
    const BYTE* pData = nullptr;
    UINT nSize = 0;
    ASSERT_TRUE(LoadResourceBytes(RT_MENU, nMenu, &pData, &nSize));
    std::vector<CMenuEntry> bar;
    std::string error;
    ASSERT_TRUE(ParseMenuDocument(pData, nSize, &bar, &error)) << error;
    ASSERT_FALSE(bar.empty());
    ASSERT_EQ(bar[0].eKind, CMenuEntry::EKind::Popup);
    std::vector<UINT> found;
    for (const CMenuEntry& entry : bar[0].children) {
      found.push_back(entry.eKind == CMenuEntry::EKind::Separator ? 0 : entry.nID);
      if (entry.eKind == CMenuEntry::EKind::Item) {
        EXPECT_FALSE(entry.strText.empty()) << entry.nID;
        EXPECT_EQ(entry.nFlags, 0u) << entry.nID << " starts enabled";
      }
    }
    EXPECT_EQ(found, commands);
  }
}

// ---- strings --------------------------------------------------------------------------------

TEST_F(BundleTest, EveryStringTheSystemLoadsIsThere) {
  const UINT kStrings[] = {1345, 1346, 1354, 1355, 1356, 1357, 1358, 1364, 1365,
                           1366, 1470, 1674, 1675, 1676, 1677, 1678, 1921, 1922,
                           1923, 1924, 1925, 1926, 1927, 1928, 1933};
  for (UINT nID : kStrings) {
    SCOPED_TRACE(nID);
    std::string text;
    ASSERT_TRUE(LoadStringResource(nID, &text));
    EXPECT_FALSE(text.empty());
  }
}

// Strings used as printf formats: exactly the conversions the caller passes, and no stray '%'
// anywhere else that would read arguments nobody passed.
TEST_F(BundleTest, FormatStringsHoldOnlyTheirConversions) {
  EXPECT_EQ(String(1356).find("%d"), String(1356).find('%'));
  EXPECT_EQ(String(1356).find('%', String(1356).find("%d") + 1), std::string::npos);
  for (UINT nID : {1674u, 1675u, 1676u, 1677u, 1678u})
    EXPECT_EQ(String(nID).find('%'), std::string::npos) << nID;
  char szCount[128];
  std::snprintf(szCount, sizeof(szCount), String(1356).c_str(), 5);
  EXPECT_NE(std::string(szCount).find('5'), std::string::npos) << szCount;
}

TEST_F(BundleTest, FileFilterIsPairsOfDescriptionAndPattern) {
  const std::string filter = String(1354);
  ASSERT_GE(filter.size(), 2u);
  EXPECT_EQ(filter.substr(filter.size() - 2), "||");
  const std::string body = filter.substr(0, filter.size() - 2);
  const size_t nBars = static_cast<size_t>(std::count(body.begin(), body.end(), '|'));
  EXPECT_EQ(nBars % 2, 1u) << "description|pattern pairs, joined by '|'";
  EXPECT_NE(body.find("*.bmp"), std::string::npos);
}

// Collects the font table's entries: number and name of each group opened in \fonttbl.
class CFontTableSink : public rtf::IRtfTokenSink {
 public:
  struct Entry {
    int nFont = -1;
    std::string name;
  };
  std::vector<Entry> entries;

  void OnGroupOpen() override {
    ++m_nDepth;
    if (m_nTableDepth > 0 && m_nDepth == m_nTableDepth + 1) {
      entries.emplace_back();
      m_bInEntry = true;
    }
  }
  void OnGroupClose() override {
    if (m_nDepth == m_nTableDepth) m_nTableDepth = 0;
    if (m_nDepth == m_nTableDepth + 1) m_bInEntry = false;
    --m_nDepth;
  }
  void OnControlWord(std::string_view szWord, bool bHasParam, int32_t nParam) override {
    if (szWord == "fonttbl") m_nTableDepth = m_nDepth;
    if (m_bInEntry && szWord == "f" && bHasParam) entries.back().nFont = nParam;
  }
  void OnControlSymbol(char) override {}
  void OnHexBytes(std::string_view bytes) override {
    if (m_bInEntry) entries.back().name.append(bytes);
  }
  void OnText(std::string_view bytes) override {
    if (m_bInEntry) entries.back().name.append(bytes);
  }
  void OnBinary(std::string_view, bool) override {}

 private:
  int m_nDepth = 0;
  int m_nTableDepth = 0;
  bool m_bInEntry = false;
};

// The message header the display builds from the five pieces, with a name, a second text and a
// time put in as the display does.
std::string MessageHeader(const std::string& name, const std::string& second,
                          const std::string& time, const std::vector<std::string>& pieces) {
  const std::string format = "{\\rtf1\\ansi\\" + pieces[0] + "\\deff0\\" + pieces[1] + "\\" +
                             pieces[2] + "{\\fonttbl{\\f0\\fnil\\fprq2\\" + pieces[3] +
                             ";}{\\f1\\fmodern\\fprq6\\" + pieces[3] +
                             ";}}\r\n{\\colortbl ;\\red0\\green0\\blue255;\\red0\\green0\\blue128;"
                             "\\red128\\green128\\blue128;}\r\n\\viewkind4\\uc1\\pard\\cf1\\" +
                             pieces[4] + "\\f0\\fs18 %s(%s) %s\\cf2\\fs24\\par\r\n}";
  std::vector<char> header(format.size() + name.size() + second.size() + time.size() + 1);
  std::snprintf(header.data(), header.size(), format.c_str(), name.c_str(), second.c_str(),
                time.c_str());
  return header.data();
}

TEST_F(BundleTest, MessageHeaderIsARtfDocumentWithTwoFonts) {
  std::vector<std::string> pieces;
  for (UINT nID = 1674; nID <= 1678; ++nID) pieces.push_back(String(nID));
  const std::string header = MessageHeader("张三", "老张", "13:05:09", pieces);

  CFontTableSink fonts;
  rtf::CRtfTokenizer tokenizer(&fonts);
  tokenizer.Feed(header);
  EXPECT_TRUE(tokenizer.Finish());
  ASSERT_EQ(fonts.entries.size(), 2u);
  EXPECT_EQ(fonts.entries[0].nFont, 0);
  EXPECT_EQ(fonts.entries[1].nFont, 1);
  for (const CFontTableSink::Entry& entry : fonts.entries) {
    ASSERT_FALSE(entry.name.empty());
    EXPECT_EQ(entry.name.back(), ';') << "an entry's name ends with ';'";
  }

  QTextDocument document;
  QTextCursor cursor(&document);
  const rtf::CRtfReadResult result = rtf::ReadRtf(cursor, header);
  EXPECT_TRUE(result.bRtf);
  EXPECT_TRUE(result.bComplete);
  EXPECT_EQ(result.nDroppedGroups, 0);
  EXPECT_EQ(document.firstBlock().text(), QStringLiteral("张三(老张) 13:05:09"));
  // The line shows in blue, 9 points, in the table's font, the name read as UTF-8.
  QTextCursor name(&document);
  name.setPosition(1);
  const QTextCharFormat format = name.charFormat();
  EXPECT_EQ(format.foreground().color(), QColor(0, 0, 255));
  EXPECT_DOUBLE_EQ(format.fontPointSize(), 9.0);
  ASSERT_FALSE(format.fontFamilies().toStringList().isEmpty());
  const std::string family = format.fontFamilies().toStringList().front().toStdString();
  EXPECT_EQ(family + ";",
            fonts.entries[0].name.substr(fonts.entries[0].name.find_first_not_of(' ')));
}

// ---- tooltips -------------------------------------------------------------------------------

// A tooltip is the first half in bytes of its string, read into a 256-byte buffer: the string
// must fit, its half must end on a character boundary, and the half is what comes before the
// line break (the rest is the prompt).
TEST_F(BundleTest, TooltipStringsHalveIntoTheirTooltip) {
  const UINT kTooltips[] = {1114, 1115, 32799, 32800, 32801, 32802, 32825, 32826, 40128};
  for (UINT nID : kTooltips) {
    SCOPED_TRACE(nID);
    char szBuffer[256];
    const int nLength = LoadString(nID, szBuffer, sizeof(szBuffer));
    ASSERT_GT(nLength, 0);
    const std::string whole = String(nID);
    EXPECT_EQ(static_cast<size_t>(nLength), whole.size()) << "longer than the buffer";
    const std::string half = whole.substr(0, whole.size() / 2);
    EXPECT_EQ(text::CutToBytes(half, half.size()).size(), half.size());
    EXPECT_EQ(text::Utf16ToUtf8(text::Utf8ToUtf16(half)), half) << "cut inside a character";
    const size_t nBreak = whole.find('\n');
    ASSERT_NE(nBreak, std::string::npos);
    EXPECT_EQ(half, whole.substr(0, nBreak));
    EXPECT_FALSE(half.empty());
  }
}

// ---- pictures -------------------------------------------------------------------------------

QImage Bitmap(UINT nID) {
  QPixmap pixmap;
  if (!LoadBitmapResource(nID, &pixmap)) return {};
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool IsBlank(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

TEST_F(BundleTest, ToolbarStripHoldsSevenDistinctGlyphs) {
  const QImage strip = Bitmap(210);
  ASSERT_EQ(strip.size(), QSize(7 * 16, 15));
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const QRect glyph(16 * i, 0, 16, 15);
    EXPECT_FALSE(IsBlank(strip, glyph));
    for (int j = 0; j < i; ++j) EXPECT_NE(strip.copy(glyph), strip.copy(16 * j, 0, 16, 15)) << j;
  }
}

// The face box copies the mark with AND: the strip must be opaque and white wherever the mark is
// not, or the copy would blacken the row behind it.
TEST_F(BundleTest, TrueTypeMarkIsAt16OnOpaqueWhite) {
  const QImage strip = Bitmap(113);
  ASSERT_GE(strip.width(), 32);
  ASSERT_GE(strip.height(), 15);
  int nMarked = 0;
  for (int y = 0; y < strip.height(); ++y) {
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb pixel = strip.pixel(x, y);
      EXPECT_EQ(qAlpha(pixel), 255) << x << "," << y;
      if (pixel != qRgb(255, 255, 255)) {
        EXPECT_TRUE(x >= 16 && x < 32 && y < 15) << "outside the mark: " << x << "," << y;
        ++nMarked;
      }
    }
  }
  EXPECT_GT(nMarked, 20);
}

TEST_F(BundleTest, IconsLoadInBothSizes) {
  for (UINT nID : {117u, 248u}) {
    SCOPED_TRACE(nID);
    for (int nSize : {kSmallIconSize, kBigIconSize}) {
      auto* pIcon = static_cast<QIcon*>(LoadIcon(nID, nSize));
      ASSERT_NE(pIcon, nullptr);
      EXPECT_EQ(pIcon->pixmap(nSize, nSize).size(), QSize(nSize, nSize));
    }
  }
  auto* pWindowIcon = static_cast<QIcon*>(LoadIcon(117));
  ASSERT_NE(pWindowIcon, nullptr);
  EXPECT_EQ(pWindowIcon->availableSizes(), QList<QSize>{QSize(32, 32)});
}

TEST_F(BundleTest, SplitterCursorHasItsHotSpotInTheMiddle) {
  auto* pCursor = static_cast<QCursor*>(LoadCursor(179));
  ASSERT_NE(pCursor, nullptr);
  const QPixmap picture = pCursor->pixmap();
  ASSERT_FALSE(picture.isNull());
  EXPECT_NEAR(pCursor->hotSpot().x(), picture.width() / 2, 1);
  EXPECT_NEAR(pCursor->hotSpot().y(), picture.height() / 2, 1);
  // The hot spot lies between the two lines: the picture is clear there and drawn above and
  // below it, the same on both sides.
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  const QPoint spot = pCursor->hotSpot();
  EXPECT_EQ(qAlpha(image.pixel(spot)), 0);
  for (int dy = 1; dy < spot.y(); ++dy)
    EXPECT_EQ(image.pixel(spot.x(), spot.y() - dy), image.pixel(spot.x(), spot.y() + dy)) << dy;
}

}  // namespace
