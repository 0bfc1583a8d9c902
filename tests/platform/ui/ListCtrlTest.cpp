#include "platform/ui/controls/ListCtrl.h"

#include "platform/ui/controls/ImageList.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

using pvtest::CRecordingParent;
using pvtest::ParentMessage;

namespace {

// The id the lists are created with; Notifications() picks out the messages of the control by it.
constexpr UINT kListId = 1060;

// The pixmap has to be filled because a new QPixmap has undefined contents. Each call yields an
// icon with a cache key of its own, by which the view test tells the icons apart.
QIcon SolidIcon(Qt::GlobalColor color, int nSize) {
  QPixmap pixmap(nSize, nSize);
  pixmap.fill(color);
  return QIcon(pixmap);
}

class ListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_parent.KeepRecord<NMITEMACTIVATE>({NM_CLICK, NM_DBLCLK, NM_RCLICK});
    ASSERT_TRUE(m_list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 240, 160), &m_parent, kListId));
  }
  QTreeWidget* Tree() { return qobject_cast<QTreeWidget*>(m_list.GetWidget()); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int n = 0; n < m_list.GetItemCount(); ++n) texts.push_back(m_list.GetItemText(n, 0));
    return texts;
  }
  // Items a, b, c, ... with data 1, 2, 3, ...
  void AddItems(const std::vector<const char*>& texts) {
    for (const char* text : texts) {
      const int nItem = m_list.InsertItem(m_list.GetItemCount(), text);
      m_list.SetItemData(nItem, static_cast<DWORD_PTR>(nItem + 1));
    }
  }
  std::vector<ParentMessage> Notifications() {
    return m_parent.Received(WM_NOTIFY, static_cast<int>(kListId));
  }

  CRecordingParent m_parent;
  CListCtrl m_list;
};

TEST_F(ListCtrlTest, AnItemInsertedWholeHasEveryFieldItsRecordGives) {
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16));
  images.Add(SolidIcon(Qt::red, 16));
  images.Add(SolidIcon(Qt::blue, 16));
  m_list.SetImageList(&images, LVSIL_SMALL);
  m_list.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON);
  AddItems({"x"});
  LVITEM item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = 0;
  item.pszText = const_cast<char*>("成员");
  item.iImage = 1;
  item.lParam = 4711;
  item.state = item.stateMask = LVIS_SELECTED;
  EXPECT_EQ(m_list.InsertItem(&item), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"成员", "x"}));
  EXPECT_EQ(m_list.GetItemImage(0), 1);
  EXPECT_EQ(m_list.GetItemData(0), 4711u);
  EXPECT_EQ(m_list.GetItemState(0, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_EQ(m_list.GetItemData(1), 1u);
  EXPECT_FALSE(Tree()->topLevelItem(0)->icon(0).isNull());
  m_list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListCtrlTest, ItemsKeepTheirTextsDataAndImages) {
  // "b" goes in first and is pushed to row 1 by "a"; index 99 is then taken as the end, row 2. A
  // negative index is refused and adds nothing.
  EXPECT_EQ(m_list.InsertItem(0, "b", 4), 0);
  EXPECT_EQ(m_list.InsertItem(0, "a", 1), 0) << "inserting at 0 puts the item on top";
  EXPECT_EQ(m_list.InsertItem(99, "z"), 2) << "past the end appends";
  EXPECT_EQ(m_list.InsertItem(-1, "never"), -1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "z"}));
  // Image 4 came with "b" and moved to row 1 with it.
  EXPECT_EQ(m_list.GetItemImage(1), 4);
  EXPECT_EQ(m_list.GetItemImage(7), -1);

  EXPECT_TRUE(m_list.SetItemData(1, 88));
  EXPECT_EQ(m_list.GetItemData(1), 88u);
  // Data never set read as 0, and so do the data of a row that does not exist: the value alone
  // does not tell the two apart.
  EXPECT_EQ(m_list.GetItemData(0), 0u);
  EXPECT_FALSE(m_list.SetItemData(3, 1));
  EXPECT_EQ(m_list.GetItemData(3), 0u);

  EXPECT_TRUE(m_list.SetItemText(0, 0, "员工"));
  // No column was inserted in this test, yet column 0 takes text; column 4 is refused.
  EXPECT_FALSE(m_list.SetItemText(0, 4, "no such column"));
  EXPECT_EQ(m_list.GetItemText(9, 0), "");
  // Room for four bytes and the terminator. Both characters take three bytes in UTF-8, so the
  // second would end at byte 6 and is left out whole: 3 bytes are copied.
  char buffer[5];
  EXPECT_EQ(m_list.GetItemText(0, 0, buffer, sizeof buffer), 3) << "cut at a character boundary";
  EXPECT_STREQ(buffer, "员");

  LVITEM item{};
  // The mask names the fields to be filled in. For the text the caller supplies the buffer and its
  // size.
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = 1;
  char text[16];
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(m_list.GetItem(&item));
  EXPECT_STREQ(text, "b");
  EXPECT_EQ(item.iImage, 4);
  EXPECT_EQ(item.lParam, 88);

  // Three rows are left, so 3 is one past the last. Deleting row 0 moves the others up by one.
  EXPECT_FALSE(m_list.DeleteItem(3));
  EXPECT_TRUE(m_list.DeleteItem(0));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "z"}));
  EXPECT_TRUE(m_list.DeleteAllItems());
  EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, ColumnsInsertedBetweenOthersMoveTheirTextsAlong) {
  EXPECT_EQ(m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 100), 0);
  // With one column present, index 5 becomes index 1.
  EXPECT_EQ(m_list.InsertColumn(5, "State"), 1) << "past the end appends";
  m_list.InsertItem(0, "guest(88)");
  m_list.SetItemText(0, 1, "online");
  // "State" moves from column 1 to 2 and takes "online" along, which leaves an empty text in the
  // new column 1. The header has to move in step with the rows.
  EXPECT_EQ(m_list.InsertColumn(1, "Number"), 1);
  EXPECT_EQ(m_list.GetColumnCount(), 3);
  EXPECT_EQ(m_list.GetItemText(0, 0), "guest(88)");
  EXPECT_EQ(m_list.GetItemText(0, 1), "");
  EXPECT_EQ(m_list.GetItemText(0, 2), "online");
  EXPECT_EQ(Tree()->headerItem()->text(2), QStringLiteral("State"));
  EXPECT_EQ(Tree()->columnWidth(0), 100);
  EXPECT_FALSE(Tree()->isHeaderHidden());
  EXPECT_EQ(m_list.InsertColumn(-1, "bad"), -1);
}

// The two image lists differ in size and in colour, so the icon size and the icon's cache key show
// which of them a view draws from.
TEST_F(ListCtrlTest, TheViewFollowsTheTypeBitsOfTheStyle) {
  m_list.InsertColumn(0, "Name");
  m_list.InsertColumn(1, "State");
  CImageList large;
  ASSERT_TRUE(large.Create(32, 32));
  large.Add(SolidIcon(Qt::red, 32));
  large.Add(SolidIcon(Qt::green, 32));
  CImageList small;
  ASSERT_TRUE(small.Create(16, 16));
  small.Add(SolidIcon(Qt::blue, 16));
  small.Add(SolidIcon(Qt::yellow, 16));
  // A null result means that no list was set before. It is also the answer to an unknown kind of
  // list, as with 7 below.
  EXPECT_EQ(m_list.SetImageList(&large, LVSIL_NORMAL), nullptr);
  EXPECT_EQ(m_list.SetImageList(&small, LVSIL_SMALL), nullptr);
  EXPECT_EQ(m_list.SetImageList(&small, LVSIL_SMALL), &small) << "gives back the previous list";
  EXPECT_EQ(m_list.SetImageList(&small, 7), nullptr);
  // Image 1 rather than 0, so that an item falling back to the first image would be noticed.
  m_list.InsertItem(0, "guest", 1);

  const struct {
    DWORD dwType;
    int nIconSize;
    qint64 iconKey;
    bool bHeader;
  } cases[] = {
      {LVS_REPORT, 16, small.GetIcon(1).cacheKey(), true},
      {LVS_ICON, 32, large.GetIcon(1).cacheKey(), false},
      {LVS_SMALLICON, 16, small.GetIcon(1).cacheKey(), false},
      {LVS_LIST, 16, small.GetIcon(1).cacheKey(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwType);
    // The type is a value spread over several bits, not a set of flags, so all of them are cleared
    // before the new one is put in. LVS_ICON is 0: adding it without clearing would leave the old
    // view in place.
    m_list.ModifyStyle(LVS_TYPEMASK, c.dwType);
    EXPECT_EQ(m_list.GetStyle() & LVS_TYPEMASK, c.dwType);
    EXPECT_EQ(Tree()->iconSize(), QSize(c.nIconSize, c.nIconSize));
    EXPECT_EQ(Tree()->topLevelItem(0)->icon(0).cacheKey(), c.iconKey);
    EXPECT_EQ(!Tree()->isHeaderHidden(), c.bHeader);
    EXPECT_EQ(!Tree()->isColumnHidden(1), c.bHeader) << "only the report view shows sub-items";
  }

  // The return value is the style before the call, here none.
  EXPECT_EQ(m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FLATSB), 0u);
  EXPECT_EQ(m_list.GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FLATSB);
}

// Sorting by a comparison that answers only 1 ("after") or 0, as the member list's does: items
// with data 1..n, grouped by a state and ordered by name inside a group.
struct Member {
  int nState;  // 1 online, 2 away, 0 offline
  const char* name;
};
// Keyed by item data. The comparison looks entries up with operator[], which would add a member
// with a null name for unknown data, so every item to be sorted needs its entry here first.
std::map<LPARAM, Member> g_members;

// Puts online before away before offline. 0 stands both for "before" and for "no matter": eve (0)
// against carol (1) gives 1, carol against eve gives 0. A sort that took 0 for equality would
// therefore go wrong.
int CompareByStateThenName(LPARAM a, LPARAM b, LPARAM) {
  const Member& ma = g_members[a];
  const Member& mb = g_members[b];
  if (ma.nState == 0 && mb.nState != 0) return 1;
  if (ma.nState == 2 && mb.nState == 1) return 1;
  // Equal names answer 1 in both directions, so this is not a strict order and does not meet what
  // std::sort demands.
  if (ma.nState == mb.nState) return std::string(ma.name) >= std::string(mb.name) ? 1 : 0;
  return 0;
}

TEST_F(ListCtrlTest, SortingWithAOneOrZeroComparisonGroupsAndOrders) {
  // The keys follow the order of AddItems below, which numbers the items from 1: eve is 1, carl is
  // 6.
  g_members = {{1, {0, "eve"}},   {2, {1, "carol"}}, {3, {2, "dave"}},
               {4, {1, "alice"}}, {5, {0, "bob"}},   {6, {1, "carl"}}};
  AddItems({"eve", "carol", "dave", "alice", "bob", "carl"});
  // Row 2 is "dave", the only one away. Three members are online, so he ends in row 3 and the
  // selection has to be found there.
  m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(m_list.SortItems(CompareByStateThenName, 0));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"alice", "carl", "carol", "dave", "bob", "eve"}));
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED), 3) << "the selection moves with its item";
  EXPECT_EQ(m_list.GetSelectedCount(), 1u);
}

TEST_F(ListCtrlTest, SortingSurvivesComparisonsThatAreNoOrderAtAll) {
  std::vector<const char*> texts = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  AddItems(texts);
  // The fixed seed makes each run the same. It is static so that the lambda can use it without a
  // capture; only a lambda without captures converts to a function pointer.
  static std::mt19937 random(7);
  const PFNLVCOMPARE comparisons[] = {
      [](LPARAM, LPARAM, LPARAM) { return 1; },
      [](LPARAM, LPARAM, LPARAM) { return -1; },
      [](LPARAM, LPARAM, LPARAM) { return static_cast<int>(random() % 3) - 1; },
  };
  for (PFNLVCOMPARE pfn : comparisons) {
    // The list is not refilled between rounds, so each comparison starts from the order the last
    // one left.
    ASSERT_TRUE(m_list.SortItems(pfn, 0));
    std::vector<DWORD_PTR> data;
    for (int n = 0; n < m_list.GetItemCount(); ++n) data.push_back(m_list.GetItemData(n));
    // No particular order can be expected here. Sorting the data and comparing them with 1 to 11
    // shows that no item was lost or doubled.
    std::sort(data.begin(), data.end());
    std::vector<DWORD_PTR> expected(texts.size());
    for (std::size_t n = 0; n < expected.size(); ++n) expected[n] = n + 1;
    EXPECT_EQ(data, expected) << "every item once";
  }
  m_list.DeleteAllItems();
  AddItems({"x", "y", "z"});
  ASSERT_TRUE(m_list.SortItems([](LPARAM, LPARAM, LPARAM) { return 0; }, 0));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"x", "y", "z"})) << "equal items keep their order";
  EXPECT_FALSE(m_list.SortItems(nullptr, 0));

  // A comparison that deletes items: the sort gives up instead of putting back deleted items.
  static CListCtrl* s_pList;
  // Reaches the list through a static, again because the comparison may not capture anything.
  s_pList = &m_list;
  EXPECT_FALSE(m_list.SortItems(
      [](LPARAM, LPARAM, LPARAM) {
        // Deletes one item per call but spares the last. Three items come down to the one counted
        // below, so nothing that was deleted has been put back.
        if (s_pList->GetItemCount() > 1) s_pList->DeleteItem(0);
        return 1;
      },
      0));
  EXPECT_EQ(m_list.GetItemCount(), 1);
}

TEST_F(ListCtrlTest, SelectedItemsAreFoundInListOrder) {
  AddItems({"a", "b", "c", "d"});
  EXPECT_EQ(m_list.GetFirstSelectedItemPosition(), nullptr);
  // Row 3 is selected before row 1, so that list order and order of selection differ.
  m_list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  m_list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(m_list.GetSelectedCount(), 2u);
  EXPECT_EQ(m_list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(m_list.GetItemState(0, LVIS_SELECTED), 0u);
  // The search begins after the given row: -1 covers the list from the top, 1 finds row 3, and 3
  // finds nothing more.
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(m_list.GetNextItem(1, LVNI_SELECTED), 3);
  EXPECT_EQ(m_list.GetNextItem(3, LVNI_SELECTED), -1);
  EXPECT_EQ(m_list.GetNextItem(0, LVNI_ALL), 1);

  std::vector<int> selected;
  // GetNextSelectedItem gives the row at pos and moves pos on; after the last selected row it is
  // null and the loop ends.
  for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;)
    selected.push_back(m_list.GetNextSelectedItem(pos));
  EXPECT_EQ(selected, (std::vector<int>{1, 3}));
  EXPECT_FALSE(m_list.SetItemState(9, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(ListCtrlTest, ClicksReachTheParentWithTheItemUnderThePointer) {
  AddItems({"a", "b", "c"});
  m_parent.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.Widget()));
  QWidget* pViewport = Tree()->viewport();
  const QPoint onB = Tree()->visualItemRect(Tree()->topLevelItem(1)).center();
  const QPoint onC = Tree()->visualItemRect(Tree()->topLevelItem(2)).center();
  const QPoint belowAll(onB.x(), pViewport->height() - 2);

  QTest::mouseClick(pViewport, Qt::LeftButton, {}, onB);
  QTest::mouseClick(pViewport, Qt::RightButton, {}, onC);
  QTest::mouseClick(pViewport, Qt::LeftButton, {}, belowAll);
  QTest::mouseDClick(pViewport, Qt::LeftButton, Qt::ControlModifier, onB);

  const std::vector<ParentMessage> received = Notifications();
  ASSERT_GE(received.size(), 4u);
  EXPECT_EQ(received[0].nCode, NM_CLICK);
  const NMITEMACTIVATE first = received[0].Record<NMITEMACTIVATE>();
  EXPECT_EQ(first.iItem, 1);
  EXPECT_EQ(first.lParam, 2);
  const QPoint inControl = pViewport->mapTo(Tree(), onB);
  EXPECT_EQ(first.ptAction.x, inControl.x());
  EXPECT_EQ(first.ptAction.y, inControl.y());
  EXPECT_EQ(received[1].nCode, NM_RCLICK);
  EXPECT_EQ(received[1].Record<NMITEMACTIVATE>().iItem, 2);
  EXPECT_EQ(received[2].nCode, NM_CLICK);
  EXPECT_EQ(received[2].Record<NMITEMACTIVATE>().iItem, -1) << "a click on no item";
  const auto dbl = std::find_if(received.begin(), received.end(),
                                [](const ParentMessage& n) { return n.nCode == NM_DBLCLK; });
  ASSERT_NE(dbl, received.end());
  const NMITEMACTIVATE item = dbl->Record<NMITEMACTIVATE>();
  EXPECT_EQ(item.iItem, 1);
  EXPECT_EQ(item.uKeyFlags, LVKF_CONTROL);
  EXPECT_EQ(reinterpret_cast<HWND>(item.hdr.hwndFrom), m_list.m_hWnd);
}

TEST(ListCtrlRightClick, SelectsTheItemUnderThePointerFirst) {
  CRecordingParent parent;
  CListCtrl list;
  ASSERT_TRUE(list.Create(LVS_SMALLICON | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, kListId));
  list.InsertItem(0, "b");
  list.InsertItem(0, "a");
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  parent.Widget()->show();
  auto* pTree = qobject_cast<QTreeWidget*>(list.GetWidget());
  QTest::mouseClick(pTree->viewport(), Qt::RightButton, {},
                    pTree->visualItemRect(pTree->topLevelItem(1)).center());
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list.GetSelectedCount(), 1u);

  // On no item, nothing stays selected: the member list then offers its view menu.
  QTest::mouseClick(pTree->viewport(), Qt::RightButton, {},
                    QPoint(5, pTree->viewport()->height() - 2));
  EXPECT_EQ(list.GetSelectedCount(), 0u);
}

}  // namespace
