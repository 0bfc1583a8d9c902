#include "platform/ui/controls/ListBox.h"

#include "platform/ui/gdi/DC.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QTest>

#include <limits>
#include <string>
#include <vector>

using pvtest::CRecordingParent;

namespace {

constexpr UINT kListId = 1125;

// A list box that draws its own rows, as the message list does: row n is 20 + 10n pixels high,
// row 1 red and the others blue.
class RowsListBox : public CListBox {
 public:
  struct Drawn {
    UINT nItem;
    UINT nState;
    CRect rect;
  };
  // The height written back into the structure becomes the row's height: 20, 30 and 40 for the
  // first three rows.
  void MeasureItem(MEASUREITEMSTRUCT* pMIS) override {
    m_measured.push_back(pMIS->itemID);
    EXPECT_EQ(pMIS->CtlType, ODT_LISTBOX);
    EXPECT_EQ(pMIS->CtlID, kListId);
    pMIS->itemHeight = 20 + 10 * pMIS->itemID;
  }
  // Records the call before painting, so a test can compare the state and rectangle with the
  // pixels that result.
  void DrawItem(DRAWITEMSTRUCT* pDIS) override {
    m_drawn.push_back({pDIS->itemID, pDIS->itemState, CRect(pDIS->rcItem)});
    CDC::FromHandle(pDIS->hDC)->FillSolidRect(&pDIS->rcItem,
                                              pDIS->itemID == 1 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  }
  // The tests never clear this list, so a second measuring of a row would show as an extra entry.
  std::vector<UINT> m_measured;
  std::vector<Drawn> m_drawn;
};

class ListBoxTest : public ::testing::Test {
 protected:
  QListWidget* Widget(CListBox& list) { return qobject_cast<QListWidget*>(list.GetWidget()); }
  CRecordingParent m_parent;
};

TEST_F(ListBoxTest, OwnerDrawnRowsAreMeasuredOnceWhenAddedAndDrawnByTheListObject) {
  RowsListBox list;
  ASSERT_TRUE(
      list.Create(LBS_OWNERDRAWVARIABLE | WS_VISIBLE, CRect(0, 0, 200, 150), &m_parent, kListId));
  for (const char* text : {"", "", ""}) list.AddString(text);
  EXPECT_EQ(list.m_measured, (std::vector<UINT>{0, 1, 2}));
  EXPECT_EQ(list.GetItemHeight(0), 20);
  EXPECT_EQ(list.GetItemHeight(2), 40);
  m_parent.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.Widget()));

  RECT rect{};
  ASSERT_EQ(list.GetItemRect(1, &rect), 0);
  // Row 1 starts where row 0 ends, at 20.
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.bottom - rect.top, 30);

  list.SetCurSel(1);
  // Drops what was recorded while the window appeared; the grab then forces a new paint. The rows
  // need 20 + 30 + 40 = 90 of the 150 pixels, so all three are visible. More than three calls are
  // accepted, since a row may be painted more than once.
  list.m_drawn.clear();
  const QImage image = Widget(list)->viewport()->grab().toImage();
  ASSERT_GE(list.m_drawn.size(), 3u);
  for (const RowsListBox::Drawn& drawn : list.m_drawn) {
    SCOPED_TRACE(drawn.nItem);
    EXPECT_EQ(drawn.rect.Height(), static_cast<LONG>(20 + 10 * drawn.nItem));
    EXPECT_EQ((drawn.nState & ODS_SELECTED) != 0, drawn.nItem == 1);
  }
  // Row 1 covers 20 to 49, so y = 35 lies within it and y = 10 in row 0.
  EXPECT_EQ(image.pixelColor(50, 35), QColor(255, 0, 0)) << "row 1, drawn by the object";
  EXPECT_EQ(image.pixelColor(50, 10), QColor(0, 0, 255));
  EXPECT_EQ(list.m_measured.size(), 3u) << "drawing measures nothing again";
}

TEST_F(ListBoxTest, APlainListBoxAsksNoOneToMeasureOrDraw) {
  // The same recording class without the owner-draw style: the style decides whether the overrides
  // are called, not their presence.
  RowsListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 150), &m_parent, kListId));
  list.AddString("plain");
  m_parent.Widget()->show();
  Widget(list)->viewport()->grab();
  EXPECT_TRUE(list.m_measured.empty());
  EXPECT_TRUE(list.m_drawn.empty());
}

TEST_F(ListBoxTest, RowsTextsAndDataFollowTheSystemsRules) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE, CRect(0, 0, 200, 150), &m_parent, kListId));
  EXPECT_EQ(list.AddString("b"), 0);
  // Inserting at 0 pushes "b" to row 1, which the following checks use. Index 5 is past the end of
  // a two-row list and is refused.
  EXPECT_EQ(list.InsertString(0, "a"), 0);
  EXPECT_EQ(list.InsertString(5, "x"), LB_ERR);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  EXPECT_EQ(list.SetItemData(1, 77), 0);
  EXPECT_EQ(list.GetItemData(1), 77u);
  EXPECT_EQ(list.GetItemData(2), static_cast<DWORD_PTR>(LB_ERR));
  std::string text;
  // The result is the length of the text, 1 for "b", not a status.
  EXPECT_EQ(list.GetText(1, text), 1);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(list.GetText(2, text), LB_ERR);
  EXPECT_EQ(list.SetCurSel(1), 1);
  // Passing -1 removes the selection, yet the result is LB_ERR just as for a failure, so the next
  // line checks the effect.
  EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  // The result is the number of rows left. The former row 1 is now row 0 and still carries 77.
  EXPECT_EQ(list.DeleteString(0), 1);
  EXPECT_EQ(list.DeleteString(3), LB_ERR);
  EXPECT_EQ(list.GetItemData(0), 77u) << "data stays with its row";

  m_parent.Widget()->show();
  BOOL bOutside = FALSE;
  // One short row is left, so y = 140 lies below it: the nearest row is returned and the flag
  // tells that the point missed.
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 140), bOutside), 0) << "the nearest row";
  EXPECT_TRUE(bOutside);
  RECT rect{};
  list.GetItemRect(0, &rect);
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, rect.top + 1), bOutside), 0);
  EXPECT_FALSE(bOutside);
  // The extreme coordinates would overflow a careless distance calculation; they must still give
  // the nearest row.
  for (const LONG y : {std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}) {
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, y), bOutside), 0) << y;
    EXPECT_TRUE(bOutside);
  }
  list.ResetContent();
  EXPECT_EQ(list.ItemFromPoint(CPoint(5, 5), bOutside), LB_ERR);
}

TEST_F(ListBoxTest, TheUsersSelectionAndDoubleClickNotifyTheParent) {
  CListBox list;
  ASSERT_TRUE(list.Create(LBS_NOTIFY | WS_VISIBLE, CRect(0, 0, 200, 150), &m_parent, kListId));
  list.AddString("one");
  list.AddString("two");
  m_parent.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.Widget()));
  list.SetCurSel(0);
  EXPECT_TRUE(m_parent.Codes(WM_COMMAND, kListId).empty()) << "the program's selection is not news";

  RECT rect{};
  list.GetItemRect(1, &rect);
  const QPoint onTwo(rect.left + 5, rect.top + 2);
  QTest::mouseClick(Widget(list)->viewport(), Qt::LeftButton, {}, onTwo);
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(m_parent.Codes(WM_COMMAND, kListId), (std::vector<UINT>{LBN_SELCHANGE}));
  m_parent.m_received.clear();
  QTest::mouseDClick(Widget(list)->viewport(), Qt::LeftButton, {}, onTwo);
  const std::vector<UINT> codes = m_parent.Codes(WM_COMMAND, kListId);
  EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_DBLCLK), codes.end());
}

}  // namespace
