#include "platform/ui/controls/ComboBox.h"

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/kernel/MessageMap.h"
#include "tests/platform/ui/ComboBoxInput.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using pvtest::CRecordingParent;

namespace {

// Given both to Create and to CommandCodes, which keeps the codes of m_box apart from those of the
// second box, created with the id 7.
constexpr UINT kBoxId = 1116;

class ComboBoxTest : public ::testing::Test {
 protected:
  void Make(DWORD dwStyle) {
    ASSERT_TRUE(m_box.Create(dwStyle | WS_VISIBLE, CRect(10, 10, 160, 32), &m_parent, kBoxId));
  }
  void Fill(const std::vector<const char*>& items) {
    for (const char* item : items) m_box.AddString(item);
  }
  QComboBox* Box() { return qobject_cast<QComboBox*>(m_box.GetWidget()); }
  std::vector<UINT> Codes() { return m_parent.Codes(WM_COMMAND, kBoxId); }
  // Shows the parent, active, with a second box to move the focus to.
  void ShowWithOtherBox() {
    ASSERT_TRUE(
        m_other.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(10, 50, 160, 72), &m_parent, 7));
    m_parent.Widget()->show();
    m_parent.Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_parent.Widget()));
  }

  CRecordingParent m_parent;
  CComboBox m_box;
  CComboBox m_other;
};

TEST_F(ComboBoxTest, FindStringMatchesAPrefixAndFindStringExactTheWholeTextIgnoringCase) {
  Make(CBS_DROPDOWNLIST);
  Fill({"Arial", "arial Black", "Courier", "Times New Roman", "ARIAL", "中文字体", "Éclair"});
  // nStartAfter is the item before the first one examined, and the search wraps round to finish
  // with that item itself. From 1, "ARIAL" passes Courier and Times New Roman and stops at 4; from
  // 2, "Courier" goes all the way round and finds 2 again. The exact search from 0 skips "arial
  // Black" at 1, which matches only as a prefix.
  const struct {
    int nStartAfter;
    const char* text;
    bool bExact;
    int nExpected;
  } cases[] = {
      {-1, "arial", false, 0},    {0, "arial", false, 1},  {1, "ARIAL", false, 4},
      {4, "arial", false, 0},  // wraps round to the top
      {-1, "arial", true, 0},     {0, "arial", true, 4},   {4, "Arial", true, 0},
      {-1, "cour", true, CB_ERR}, {-1, "Times", false, 3}, {-1, "x", false, CB_ERR},
      {99, "Courier", false, 2},  // a start out of range searches from the top
      {-1, "中文", false, 5},     {-1, "éclair", true, 6}, {2, "Courier", false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.nStartAfter));
    const int nFound = c.bExact ? m_box.FindStringExact(c.nStartAfter, c.text)
                                : m_box.FindString(c.nStartAfter, c.text);
    EXPECT_EQ(nFound, c.nExpected);
  }
  EXPECT_EQ(m_box.FindString(-1, nullptr), CB_ERR);
  // With no items there is nothing to wrap round to; the search must still end and report CB_ERR.
  m_box.ResetContent();
  EXPECT_EQ(m_box.FindString(-1, "Arial"), CB_ERR);
}

TEST_F(ComboBoxTest, ItemsSelectionAndDataFollowTheSystemsRules) {
  Make(CBS_DROPDOWNLIST);
  const ComboItem together[] = {{"x", 0}, {"y", 0}};
  EXPECT_EQ(m_box.InsertItems(-1, together), 0);
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR) << "adding never selects";
  m_box.ResetContent();
  EXPECT_EQ(m_box.AddString("b"), 0);
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR) << "adding never selects";
  EXPECT_EQ(m_box.InsertString(0, "a"), 0);
  EXPECT_EQ(m_box.InsertString(-1, "d"), 2);
  EXPECT_EQ(m_box.InsertString(2, "c"), 2);
  EXPECT_EQ(m_box.InsertString(9, "z"), CB_ERR);
  EXPECT_EQ(m_box.GetCount(), 4);

  EXPECT_EQ(m_box.SetItemData(3, 0xD0D0), 0);
  EXPECT_EQ(m_box.InsertString(0, "first"), 0);
  EXPECT_EQ(m_box.GetItemData(4), 0xD0D0u) << "data moves with its item";
  EXPECT_EQ(m_box.GetItemData(5), static_cast<DWORD_PTR>(CB_ERR));
  EXPECT_EQ(m_box.SetItemData(-1, 1), CB_ERR);

  EXPECT_EQ(m_box.SetCurSel(2), 2);
  EXPECT_EQ(Box()->currentText(), QStringLiteral("b"));
  EXPECT_EQ(m_box.DeleteString(2), 4);
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR) << "deleting the selected item leaves no selection";
  EXPECT_EQ(m_box.DeleteString(4), CB_ERR);
  EXPECT_EQ(m_box.SetCurSel(1), 1);
  EXPECT_EQ(m_box.SetCurSel(7), CB_ERR);
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR) << "a bad index clears the selection";

  std::string text;
  EXPECT_EQ(m_box.GetLBText(0, text), 5);
  EXPECT_EQ(text, "first");
  EXPECT_EQ(m_box.GetLBText(9, text), CB_ERR);
  EXPECT_TRUE(text.empty());

  m_box.ResetContent();
  EXPECT_EQ(m_box.GetCount(), 0);
}

TEST_F(ComboBoxTest, TextIntoABufferIsCutAtACharacterBoundary) {
  Make(CBS_DROPDOWNLIST);
  m_box.AddString("中文");  // two characters of three bytes each
  EXPECT_EQ(m_box.GetLBTextLen(0), 6);
  // Six bytes leave five for text beside the terminator. The second character would end at byte
  // six, so only the first, three bytes long, is copied; the seven-byte buffer below holds both.
  char buffer[6];
  EXPECT_EQ(m_box.GetLBText(0, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "中");
  char whole[7];
  EXPECT_EQ(m_box.GetLBText(0, whole, sizeof whole), 6);
  EXPECT_STREQ(whole, "中文");
  // Even on failure the buffer is terminated, replacing the text of the previous call.
  EXPECT_EQ(m_box.GetLBText(1, whole, sizeof whole), CB_ERR);
  EXPECT_STREQ(whole, "");
}

TEST_F(ComboBoxTest, TheUsersChoiceNotifiesTheParentButSetCurSelDoesNot) {
  Make(CBS_DROPDOWNLIST);
  Fill({"one", "two", "three"});
  // Gives the Down key a row to move on from, so that the key press changes the selection from 0
  // to 1.
  m_box.SetCurSel(0);
  EXPECT_TRUE(Codes().empty());

  QTest::keyClick(Box(), Qt::Key_Down);
  EXPECT_EQ(m_box.GetCurSel(), 1);
  EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELCHANGE, CBN_SELENDOK}));
}

TEST_F(ComboBoxTest, DropDownIsAnnouncedBeforeTheListShowsSoTheParentCanFillIt) {
  Make(CBS_DROPDOWNLIST);
  // Stays at -1 if CBN_DROPDOWN never arrives, which tells a missing notification from an empty
  // list.
  int nCountWhenShown = -1;
  // Runs inside ShowDropDown, while the box still reports itself closed. The handler replaces the
  // whole content, and the list that opens must show these two rows.
  m_parent.m_onCommand = [this, &nCountWhenShown](UINT nCode) {
    if (nCode != CBN_DROPDOWN) return;
    EXPECT_FALSE(m_box.GetDroppedState());
    m_box.ResetContent();
    m_box.AddString("   member(88)");
    m_box.AddString("   member(89)");
    nCountWhenShown = m_box.GetCount();
  };
  m_parent.Widget()->show();
  m_box.ShowDropDown(TRUE);
  EXPECT_EQ(nCountWhenShown, 2);
  EXPECT_TRUE(m_box.GetDroppedState());
  EXPECT_EQ(Box()->view()->model()->rowCount(), 2);
  m_box.ShowDropDown(FALSE);
  EXPECT_FALSE(m_box.GetDroppedState());
  std::vector<UINT> codes = Codes();
  // Focus codes are dropped because the test does not wait for the window to become active; the
  // order of opening and closing is what counts here.
  std::erase_if(codes, [](UINT n) { return n == CBN_SETFOCUS || n == CBN_KILLFOCUS; });
  EXPECT_EQ(codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP}));
}

// However the list closes, the box knows it is no longer dropped, says so once, and drops down
// again when asked; a list that Qt does not open (an empty one) is not dropped either.
TEST_F(ComboBoxTest, TheListDropsDownAgainHoweverItWasClosed) {
  Make(CBS_DROPDOWNLIST);
  m_parent.Widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_parent.Widget()));
  auto codesWithoutFocus = [this] {
    std::vector<UINT> codes = Codes();
    std::erase_if(codes, [](UINT n) { return n == CBN_SETFOCUS || n == CBN_KILLFOCUS; });
    return codes;
  };

  // The parent is asked first, since it might fill the list. It does not, so nothing opens and no
  // CBN_CLOSEUP follows the CBN_DROPDOWN.
  m_box.ShowDropDown(TRUE);
  EXPECT_FALSE(m_box.GetDroppedState()) << "an empty list does not open";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(codesWithoutFocus(), std::vector<UINT>{CBN_DROPDOWN});
  Fill({"one", "two"});

  const struct {
    const char* name;
    std::function<void(QComboBox*)> close;
  } cases[] = {
      {"the program", [this](QComboBox*) { m_box.ShowDropDown(FALSE); }},
      {"Escape in the list",
       [](QComboBox* pBox) { QTest::keyClick(pBox->view(), Qt::Key_Escape); }},
      {"a click outside the list",
       [](QComboBox*) {
         // Qt sends mouse presses to the active pop-up even when they land outside it; the
         // negative position lies beyond its top left corner.
         QWidget* pPopup = QApplication::activePopupWidget();
         QTest::mouseClick(pPopup, Qt::LeftButton, {}, QPoint(-50, -50));
       }},
      {"Qt closing every pop-up", [](QComboBox*) { QApplication::activePopupWidget()->close(); }},
      {"the application losing the focus",
       [](QComboBox*) {
         // Sent straight to the application object, this stands in for another program taking the
         // focus, which a test cannot bring about dependably.
         QEvent deactivate(QEvent::ApplicationDeactivate);
         QApplication::sendEvent(qApp, &deactivate);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each way of closing must yield its own single pair of codes, so those of the previous one go
    // first.
    m_parent.m_received.clear();
    m_box.ShowDropDown(TRUE);
    // Must be fatal: some of the closing functions dereference the active pop-up.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the list drops down";
    EXPECT_TRUE(m_box.GetDroppedState());
    c.close(Box());
    // Lets closing work that is still queued finish before the state is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(m_box.GetDroppedState());
    EXPECT_EQ(codesWithoutFocus(), (std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP}));
  }
}

// Qt closes the list before it makes the picked row current; the parent hears of the close-up
// only once the box's selection and text are the pick, after the choice itself.
TEST_F(ComboBoxTest, APickFromTheListIsTheSelectionByTheTimeTheParentHearsTheListClosed) {
  Make(CBS_DROPDOWN);
  Fill({"eight", "nine", "ten", "eleven"});
  m_parent.Widget()->show();
  m_parent.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_parent.Widget()));
  int nSelectedAtCloseUp = -2;
  std::string textAtCloseUp;
  m_parent.m_onCommand = [&](UINT nCode) {
    if (nCode != CBN_CLOSEUP) return;
    nSelectedAtCloseUp = m_box.GetCurSel();
    textAtCloseUp = m_box.GetWindowText();
  };
  const struct {
    pvtest::PickBy by;
    int nPick;
  } cases[] = {{pvtest::PickBy::Mouse, 2}, {pvtest::PickBy::Keys, 3}, {pvtest::PickBy::Mouse, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nPick);
    m_box.SetCurSel(1);
    m_parent.m_received.clear();
    pvtest::ClickArrow(Box());
    ASSERT_TRUE(m_box.GetDroppedState());
    ASSERT_TRUE(pvtest::WaitForDroppedList(Box()));
    pvtest::PickFromList(Box(), c.nPick, c.by);
    EXPECT_FALSE(m_box.GetDroppedState());
    EXPECT_EQ(nSelectedAtCloseUp, c.nPick);
    std::string pick;
    m_box.GetLBText(c.nPick, pick);
    EXPECT_EQ(textAtCloseUp, pick);
    std::vector<UINT> codes = Codes();
    std::erase_if(codes, [](UINT n) { return n == CBN_SETFOCUS || n == CBN_KILLFOCUS; });
    EXPECT_EQ(codes, (std::vector<UINT>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  }
}

TEST_F(ComboBoxTest, TheEditFieldIsLimitedSelectableAndNotifiesTyping) {
  Make(CBS_DROPDOWN);
  ASSERT_NE(Box()->lineEdit(), nullptr);
  EXPECT_EQ(Box()->completer(), nullptr);
  {
    // The box's list draws its rows as an editable box of Qt's own does.
    QComboBox qtBox;
    qtBox.setEditable(true);
    EXPECT_STREQ(Box()->itemDelegate()->metaObject()->className(),
                 qtBox.itemDelegate()->metaObject()->className());
    EXPECT_EQ(Box()->lineEdit()->hasFrame(), qtBox.lineEdit()->hasFrame());
  }
  EXPECT_TRUE(m_box.LimitText(4));
  QTest::keyClicks(Box()->lineEdit(), "123456");
  EXPECT_EQ(Box()->currentText(), QStringLiteral("1234"));
  const std::vector<UINT> codes = Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), CBN_EDITCHANGE);

  EXPECT_TRUE(m_box.SetEditSel(1, 3));
  EXPECT_EQ(m_box.GetEditSel(), static_cast<DWORD>(MAKELPARAM(1, 3)));
  EXPECT_TRUE(m_box.SetEditSel(2, -1));
  EXPECT_EQ(m_box.GetEditSel(), static_cast<DWORD>(MAKELPARAM(2, 4)));
  EXPECT_TRUE(m_box.SetEditSel(-1, 0));
  EXPECT_FALSE(Box()->lineEdit()->hasSelectedText());

  m_box.ResetContent();
  m_box.AddString("10");
  m_box.AddString("12");
  m_box.SetEditSel(0, -1);
  m_parent.Widget()->show();
  m_parent.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_parent.Widget()));
  m_box.SetFocus();
  QTest::keyClicks(Box()->lineEdit(), "1");
  EXPECT_EQ(Box()->currentText(), QStringLiteral("1")) << "nothing is completed from the list";
  QTest::keyClick(Box()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(m_box.GetCount(), 2) << "Enter adds no item";

  m_parent.m_received.clear();
  m_box.SetCurSel(-1);
  EXPECT_TRUE(Box()->currentText().isEmpty()) << "clearing the selection clears the field";
  EXPECT_TRUE(Codes().empty()) << "the program's changes are not the user's";
}

TEST_F(ComboBoxTest, AListOnlyBoxHasNoEditField) {
  Make(CBS_DROPDOWNLIST);
  EXPECT_FALSE(m_box.LimitText(4));
  // CB_ERR has all bits set when cast to DWORD, so callers must compare with the cast value, not
  // with a negative number.
  EXPECT_EQ(m_box.GetEditSel(), static_cast<DWORD>(CB_ERR));
  EXPECT_FALSE(m_box.SetEditSel(0, 1));
}

TEST_F(ComboBoxTest, FocusEnteringAndLeavingTheBoxIsAnnounced) {
  Make(CBS_DROPDOWN);
  ASSERT_NO_FATAL_FAILURE(ShowWithOtherBox());
  // The focus starts in the other box, so that entering m_box is a real change. Clearing comes
  // after this, or codes from the setup would be counted.
  m_other.SetFocus();
  m_parent.m_received.clear();
  m_box.SetFocus();
  m_other.SetFocus();
  EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SETFOCUS, CBN_KILLFOCUS}));
}

TEST_F(ComboBoxTest, TheWindowIsAsHighAsItsSelectionFieldWhateverTheListsRoomIs) {
  // The rectangle is 200 high, as callers ask for when they include the room of the dropped list.
  // The window must ignore that and take the height Qt suggests.
  ASSERT_TRUE(m_box.Create(CBS_DROPDOWN | WS_VISIBLE, CRect(10, 10, 160, 210), &m_parent, kBoxId));
  CRect rcBox;
  m_box.GetWindowRect(&rcBox);
  EXPECT_EQ(rcBox.Width(), 150);
  EXPECT_EQ(rcBox.Height(), Box()->sizeHint().height());
  const int nField = m_box.GetItemHeight(-1);
  ASSERT_GT(nField, 0);
  EXPECT_LT(nField, rcBox.Height());

  // Index -1 stands for the selection field. Window height minus field height must stay constant:
  // if a field of 20 sat in a window of 28, asking for 29 would have to give 37.
  for (int nWanted : {nField + 9, nField - 4}) {
    SCOPED_TRACE(nWanted);
    EXPECT_EQ(m_box.SetItemHeight(-1, static_cast<UINT>(nWanted)), 0);
    EXPECT_EQ(m_box.GetItemHeight(-1), nWanted);
    CRect rcNow;
    m_box.GetWindowRect(&rcNow);
    EXPECT_EQ(rcNow.Height() - nWanted, rcBox.Height() - nField) << "the frame stays as it was";
    EXPECT_EQ(rcNow.Width(), 150);
  }
  EXPECT_EQ(m_box.SetItemHeight(-1, 0), CB_ERR);
  EXPECT_EQ(m_box.SetItemHeight(-2, 20), CB_ERR);
  m_box.AddString("plain");
  EXPECT_EQ(m_box.SetItemHeight(0, 30), CB_ERR) << "rows Qt draws keep Qt's heights";
  EXPECT_GT(m_box.GetItemHeight(0), 0);
  EXPECT_EQ(m_box.GetItemHeight(1), CB_ERR);
}

TEST_F(ComboBoxTest, TheFontGoesToTheEditFieldAndTheListAndSetsTheHeight) {
  Make(CBS_DROPDOWN);
  CRect rcBefore;
  m_box.GetWindowRect(&rcBefore);
  LOGFONT lf{};
  // A negative lfHeight asks for a character height in pixels, which is why the pixel size is
  // expected to be exactly 40.
  lf.lfHeight = -40;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  CFont big;
  ASSERT_TRUE(big.CreateFontIndirect(&lf));
  m_box.SetFont(&big);
  EXPECT_EQ(Box()->font().pixelSize(), 40);
  EXPECT_EQ(Box()->lineEdit()->font().pixelSize(), 40);
  EXPECT_EQ(Box()->view()->font().pixelSize(), 40);
  CRect rcAfter;
  m_box.GetWindowRect(&rcAfter);
  EXPECT_EQ(rcAfter.Height(), Box()->sizeHint().height());
  EXPECT_GT(rcAfter.Height(), rcBefore.Height() + 20);
  // Returns the box to the application's font. It also parts the box from "big", a local that is
  // destroyed before the fixture's m_box.
  m_box.SetFont(nullptr, FALSE);
  EXPECT_EQ(Box()->font(), QApplication::font());
}

// A box whose WM_CREATE handler answers what the test says.
class CreatingBox : public CComboBox {
 public:
  explicit CreatingBox(int nAnswer) : m_nAnswer(nAnswer) {}
  // Notes whether the window is already attached when the handler runs, since handlers commonly
  // create children or fill the list at that point. Returning -1 makes Create fail.
  int OnCreate() {
    ++m_nCreates;
    m_bHadWindow = GetSafeHwnd() != nullptr;
    return m_nAnswer;
  }
  const int m_nAnswer;
  int m_nCreates = 0;
  bool m_bHadWindow = false;
  DECLARE_MESSAGE_MAP()
};
// The map entry is what leads WM_CREATE to OnCreate; messages not listed here pass on to the map
// of CComboBox.
BEGIN_MESSAGE_MAP(CreatingBox, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(ComboBoxCreate, TheBoxHearsWmCreateWithItsWindowAndMinusOneEndsIt) {
  for (int nAnswer : {0, -1}) {
    SCOPED_TRACE(nAnswer);
    CRecordingParent parent;
    CreatingBox box(nAnswer);
    EXPECT_EQ(box.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(0, 0, 100, 100), &parent, 3) != FALSE,
              nAnswer == 0);
    EXPECT_EQ(box.m_nCreates, 1);
    EXPECT_TRUE(box.m_bHadWindow);
    EXPECT_EQ(box.GetSafeHwnd() != nullptr, nAnswer == 0);
    QApplication::processEvents();
    EXPECT_EQ(parent.Widget()->findChildren<QComboBox*>().isEmpty(), nAnswer != 0);
  }
}

TEST_F(ComboBoxTest, CreateKeepsTheStylesAndTheListScrollsOnlyWithWsVscroll) {
  for (DWORD dwScroll : {WS_VSCROLL, DWORD{0}}) {
    SCOPED_TRACE(dwScroll);
    CRecordingParent parent;
    CComboBox box;
    ASSERT_TRUE(box.Create(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE | dwScroll,
                           CRect(0, 0, 100, 100), &parent, 3));
    EXPECT_EQ(box.GetStyle() & (CBS_AUTOHSCROLL | WS_TABSTOP | WS_VSCROLL),
              CBS_AUTOHSCROLL | WS_TABSTOP | dwScroll);
    // The list is made when it first drops down, not with the box.
    EXPECT_EQ(box.GetWidget()->findChild<QAbstractItemView*>(), nullptr);
    for (const char* text : {"one", "two"}) box.AddString(text);
    parent.Widget()->show();
    box.ShowDropDown(TRUE);
    ASSERT_TRUE(box.GetDroppedState());
    auto* pView = qobject_cast<QComboBox*>(box.GetWidget())->view();
    EXPECT_EQ(pView->verticalScrollBarPolicy(),
              dwScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    box.ShowDropDown(FALSE);
  }
}

TEST_F(ComboBoxTest, TheFocusIsInTheBoxInItsEditFieldAndInItsDroppedList) {
  Make(CBS_DROPDOWN);
  Fill({"one", "two"});
  ASSERT_NO_FATAL_FAILURE(ShowWithOtherBox());
  m_other.SetFocus();
  EXPECT_FALSE(m_box.HasFocus());
  EXPECT_TRUE(m_other.HasFocus());
  // Qt gives the keyboard to the box, which hands it on to its edit field; the field may have it
  // too.
  for (QWidget* pFocus : {static_cast<QWidget*>(Box()), static_cast<QWidget*>(Box()->lineEdit())}) {
    // Takes the focus away on every pass, or the second pass would find it still in the box and
    // prove nothing.
    m_other.SetFocus();
    pFocus->setFocus();
    EXPECT_TRUE(m_box.HasFocus());
  }
  // The dropped list is a pop-up of its own, yet while it is open the focus must count as being in
  // the box.
  m_box.ShowDropDown(TRUE);
  ASSERT_TRUE(m_box.GetDroppedState());
  EXPECT_TRUE(m_box.HasFocus());
  EXPECT_FALSE(m_other.HasFocus());
  m_box.ShowDropDown(FALSE);
  EXPECT_FALSE(CComboBox().HasFocus());
}

// Qt makes a box's list when it is first asked for; a template's box that never drops down need
// not have one, whatever the focus does around it.
TEST(ComboBoxFocus, FocusMovingElsewhereLeavesTheListOfABoxUnmade) {
  CRecordingParent parent;
  QWidget* pBox = CComboBox::CreateControlWidget(parent.Widget());
  CComboBox::AdoptControlWidget(pBox);
  auto* pFirst = new QLineEdit(parent.Widget());
  auto* pSecond = new QLineEdit(parent.Widget());
  parent.Widget()->show();
  parent.Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(parent.Widget()));
  ASSERT_EQ(pBox->findChild<QAbstractItemView*>(), nullptr) << "Qt made the list beforehand";
  pFirst->setFocus();
  pSecond->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), pSecond);
  EXPECT_EQ(pBox->findChild<QAbstractItemView*>(), nullptr);
}

TEST_F(ComboBoxTest, TypingEndsTheSelectionAndNeitherLeavingNorEnterChoosesAnItem) {
  Make(CBS_DROPDOWN);
  Fill({"Arial", "Tahoma"});
  ASSERT_NO_FATAL_FAILURE(ShowWithOtherBox());
  m_box.SetFocus();
  m_box.SetCurSel(1);
  QLineEdit* pEdit = Box()->lineEdit();
  // The caret stands after "Tah", so the x gives "Tahxoma" and moves the caret from 3 to 4. The
  // text no longer equals item 1, and the selection ends.
  pEdit->setCursorPosition(3);
  QTest::keyClick(pEdit, Qt::Key_X);
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR);
  EXPECT_EQ(pEdit->text(), QStringLiteral("Tahxoma"));
  EXPECT_EQ(pEdit->cursorPosition(), 4) << "the caret stays where the typing is";

  pEdit->selectAll();
  // The typed text equals item 0 exactly, the case in which Qt might pick the item by itself.
  // Neither Enter nor losing the focus may turn it into a selection.
  QTest::keyClicks(pEdit, "Arial");
  QTest::keyClick(pEdit, Qt::Key_Return);
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR);
  m_parent.m_received.clear();
  m_other.SetFocus();
  EXPECT_EQ(m_box.GetCurSel(), CB_ERR);
  EXPECT_EQ(m_box.GetWindowText(), "Arial");
  EXPECT_EQ(Codes(), std::vector<UINT>{CBN_KILLFOCUS}) << "no choice the user did not make";
}

TEST_F(ComboBoxTest, TextThatTheProgramPutsIntoTheEditFieldShowsFromItsBeginning) {
  Make(CBS_DROPDOWN);
  Fill({"A text far longer than the box is wide"});
  QLineEdit* pEdit = Box()->lineEdit();
  m_box.SetCurSel(0);
  // QLineEdit puts the caret at the end when its text is set, which would scroll a long text to
  // its tail; a caret at 0 keeps the beginning in view.
  EXPECT_EQ(pEdit->cursorPosition(), 0);
  m_box.SetWindowText("Another text far longer than the box is wide");
  EXPECT_EQ(pEdit->cursorPosition(), 0);
  EXPECT_EQ(pEdit->text(), QStringLiteral("Another text far longer than the box is wide"));
}

TEST_F(ComboBoxTest, TheDroppedListWidensToTheRowsWidthAskedFor) {
  Make(CBS_DROPDOWN | WS_VSCROLL);
  Fill({"one", "two"});
  m_parent.Widget()->show();
  QAbstractItemView* pView = Box()->view();
  // At 320 the rows must be exactly that wide. 0 and 40 are narrower than the box, so they are
  // stored and returned as given, but the rows merely have to fit within its 150.
  const struct {
    UINT nWidth;
    int nLeast;  // of the rows
    int nMost;
  } cases[] = {{320, 320, 320}, {0, 1, 150}, {40, 1, 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nWidth);
    EXPECT_EQ(m_box.SetDroppedWidth(c.nWidth), static_cast<int>(c.nWidth));
    EXPECT_EQ(m_box.GetDroppedWidth(), static_cast<int>(c.nWidth));
    m_box.ShowDropDown(TRUE);
    ASSERT_TRUE(m_box.GetDroppedState());
    // The viewport is measured because the width asked for is that of the rows, without the frame
    // or scroll bar around them.
    EXPECT_GE(pView->viewport()->width(), c.nLeast);
    EXPECT_LE(pView->viewport()->width(), c.nMost);
    m_box.ShowDropDown(FALSE);
  }
  EXPECT_EQ(m_box.SetDroppedWidth(40000), CB_ERR);
}

TEST(ComboBoxUnattached, OperationsOnAnObjectWithoutAWindowFailCleanly) {
  CComboBox box;
  EXPECT_EQ(box.AddString("a"), CB_ERR);
  const ComboItem items[] = {{"a", 0}};
  EXPECT_EQ(box.InsertItems(-1, items), CB_ERR);
  EXPECT_EQ(box.GetCount(), CB_ERR);
  EXPECT_EQ(box.GetCurSel(), CB_ERR);
  EXPECT_EQ(box.FindString(-1, "a"), CB_ERR);
  EXPECT_FALSE(box.GetDroppedState());
  box.ShowDropDown(TRUE);
  box.ResetContent();
}

}  // namespace

namespace {

// A face-name box in the manner of the format bar's: owner-drawn rows of 18 pixels, sorted by its
// own comparison (here: reverse alphabetical), data freed through DeleteItem.
class FaceBox : public CComboBox {
 public:
  void MeasureItem(MEASUREITEMSTRUCT* pMIS) override {
    EXPECT_EQ(pMIS->CtlType, ODT_COMBOBOX);
    m_measured.push_back(pMIS->itemID);
    m_measuredData.push_back(static_cast<int>(pMIS->itemData));
    pMIS->itemHeight = 18;
  }
  void DrawItem(DRAWITEMSTRUCT* pDIS) override {
    EXPECT_EQ(pDIS->CtlType, ODT_COMBOBOX);
    m_drawnHeights.push_back(pDIS->rcItem.bottom - pDIS->rcItem.top);
  }
  int CompareItem(COMPAREITEMSTRUCT* pCIS) override {
    std::string first;
    std::string second;
    GetLBText(static_cast<int>(pCIS->itemID1), first);
    GetLBText(static_cast<int>(pCIS->itemID2), second);
    return second.compare(first);
  }
  void DeleteItem(DELETEITEMSTRUCT* pDIS) override {
    m_deleted.push_back(static_cast<int>(pDIS->itemData));
  }
  std::vector<UINT> m_measured;
  std::vector<int> m_measuredData;
  std::vector<int> m_drawnHeights;
  std::vector<int> m_deleted;
};

TEST(ComboBoxOwnerDrawn, RowsAreMeasuredInTheirSortedPlaceAndDrawnByTheBox) {
  CRecordingParent parent;
  FaceBox box;
  ASSERT_TRUE(
      box.Create(CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_SORT | CBS_HASSTRINGS | WS_VISIBLE,
                 CRect(0, 0, 150, 22), &parent, 1));
  EXPECT_EQ(box.AddString("b"), 0);
  EXPECT_EQ(box.AddString("a"), 1);
  EXPECT_EQ(box.AddString("c"), 0);
  std::vector<std::string> texts(3);
  for (int n = 0; n < 3; ++n) box.GetLBText(n, texts[n]);
  EXPECT_EQ(texts, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(box.m_measured, (std::vector<UINT>{0, 1, 0}));
  EXPECT_EQ(box.GetCurSel(), CB_ERR);

  parent.Widget()->show();
  box.ShowDropDown(TRUE);
  auto* pView = qobject_cast<QComboBox*>(box.GetWidget())->view();
  pView->viewport()->grab();
  box.ShowDropDown(FALSE);
  ASSERT_GE(box.m_drawnHeights.size(), 3u);
  for (int nHeight : box.m_drawnHeights) EXPECT_EQ(nHeight, 18);
}

TEST(ComboBoxOwnerDrawn, ItemsWithDataPassThroughDeleteItemWhenRemoved) {
  CRecordingParent parent;
  FaceBox box;
  ASSERT_TRUE(box.Create(CBS_DROPDOWNLIST | WS_VISIBLE, CRect(0, 0, 150, 22), &parent, 1));
  for (const char* text : {"a", "b", "c", "d"}) box.AddString(text);
  box.SetItemData(0, 100);
  box.SetItemData(2, 300);
  box.SetItemData(3, 400);
  EXPECT_EQ(box.DeleteString(0), 3);
  EXPECT_EQ(box.m_deleted, (std::vector<int>{100}));
  box.ResetContent();
  EXPECT_EQ(box.m_deleted, (std::vector<int>{100, 300, 400})) << "items without data are skipped";

  box.AddString("e");
  box.SetItemData(0, 500);
  box.DestroyWindow();
  EXPECT_EQ(box.m_deleted.back(), 500) << "the window's end frees its items";
}

TEST(ComboBoxOwnerDrawn, AnItemHeightHoldsForEveryRowOfAFixedBoxAndOneRowOfAVariableBox) {
  const struct {
    DWORD dwStyle;
    std::vector<int> heights;  // after row 1 is set to 25 and a row is added
  } cases[] = {
      {CBS_OWNERDRAWFIXED, {25, 25, 25, 25}},
      {CBS_OWNERDRAWVARIABLE, {18, 25, 18, 18}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwStyle);
    CRecordingParent parent;
    FaceBox box;
    ASSERT_TRUE(box.Create(CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VISIBLE | c.dwStyle,
                           CRect(0, 0, 150, 22), &parent, 1));
    for (const char* text : {"a", "b", "c"}) box.AddString(text);
    EXPECT_EQ(box.GetItemHeight(1), 18) << "as measured";
    EXPECT_EQ(box.SetItemHeight(1, 25), 0);
    box.AddString("d");
    std::vector<int> heights;
    for (int n = 0; n < box.GetCount(); ++n) heights.push_back(box.GetItemHeight(n));
    EXPECT_EQ(heights, c.heights);
    EXPECT_EQ(box.SetItemHeight(4, 25) == CB_ERR, (c.dwStyle & CBS_OWNERDRAWVARIABLE) != 0);
  }
}

TEST(ComboBoxOwnerDrawn, ItemsInsertedTogetherKeepTheirOrderAndDataAndAreMeasuredAsOthers) {
  const struct {
    DWORD dwStyle;
    std::vector<UINT> measured;  // the rows the owner measured, in order
    std::vector<int> measuredData;
  } cases[] = {
      {CBS_OWNERDRAWFIXED, {0}, {0}},  // only the first row of a box with rows alike
      {CBS_OWNERDRAWVARIABLE, {0, 0, 1, 3}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwStyle);
    CRecordingParent parent;
    FaceBox box;
    ASSERT_TRUE(box.Create(CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS | WS_VISIBLE | c.dwStyle,
                           CRect(0, 0, 150, 22), &parent, 1));
    const ComboItem first[] = {{"a", 1}, {"z", 2}};
    const ComboItem last[] = {{"b", 3}};
    box.AddString("m");
    EXPECT_EQ(box.InsertItems(0, first), 0);
    EXPECT_EQ(box.InsertItems(-1, last), 3);
    EXPECT_EQ(box.InsertItems(5, last), CB_ERR);
    EXPECT_EQ(box.InsertItems(1, {}), 1);
    std::vector<std::string> texts(static_cast<size_t>(box.GetCount()));
    std::vector<DWORD_PTR> data;
    std::vector<int> heights;
    for (size_t n = 0; n < texts.size(); ++n) {
      box.GetLBText(static_cast<int>(n), texts[n]);
      data.push_back(box.GetItemData(static_cast<int>(n)));
      heights.push_back(box.GetItemHeight(static_cast<int>(n)));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "z", "m", "b"})) << "not sorted";
    EXPECT_EQ(data, (std::vector<DWORD_PTR>{1, 2, 0, 3}));
    EXPECT_EQ(heights, (std::vector<int>{18, 18, 18, 18}));
    EXPECT_EQ(box.m_measured, c.measured);
    EXPECT_EQ(box.m_measuredData, c.measuredData) << "rows are measured with their data";
    box.DestroyWindow();
    EXPECT_EQ(box.m_deleted, (std::vector<int>{1, 2, 3}));
  }
}

TEST(ComboBoxSorted, APlainSortedBoxOrdersTextsIgnoringCase) {
  CRecordingParent parent;
  CComboBox box;
  ASSERT_TRUE(
      box.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, CRect(0, 0, 150, 22), &parent, 1));
  for (const char* text : {"Gamma", "alpha", "Beta", "beta"}) box.AddString(text);
  std::vector<std::string> texts(4);
  for (int n = 0; n < 4; ++n) box.GetLBText(n, texts[n]);
  EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "Beta", "beta", "Gamma"}));
  EXPECT_EQ(box.InsertString(0, "zulu"), 0) << "InsertString does not sort";
}

// A sorted box whose comparison, the first time it is asked, removes the first item or destroys
// the box.
class ChangingBox : public CComboBox {
 public:
  explicit ChangingBox(bool bDestroy) : m_bDestroy(bDestroy) {}
  int CompareItem(COMPAREITEMSTRUCT* pCIS) override {
    if (!m_bChanged) {
      // Set before the change, so that a comparison set off by the change itself would not repeat
      // it.
      m_bChanged = true;
      if (m_bDestroy) {
        DestroyWindow();
      } else {
        DeleteString(0);
      }
    }
    // Still reached after the box has changed or lost its window, with row numbers taken before
    // that, so the base comparison has to cope with rows that are gone.
    return CComboBox::CompareItem(pCIS);
  }
  const bool m_bDestroy;
  bool m_bChanged = false;
};

TEST(ComboBoxSorted, AComparisonThatChangesTheBoxLeavesTheNewItemAtTheEndOnce) {
  struct Case {
    bool bDestroy;
    int nExpectedIndex;
    std::vector<std::string> expectedTexts;
  };
  for (const Case& c : {Case{false, 1, {"c", "a"}}, Case{true, CB_ERR, {}}}) {
    SCOPED_TRACE(c.bDestroy ? "destroyed" : "item removed");
    CRecordingParent parent;
    ChangingBox box(c.bDestroy);
    ASSERT_TRUE(
        box.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, CRect(0, 0, 150, 22), &parent, 1));
    box.InsertString(-1, "b");
    box.InsertString(-1, "c");
    EXPECT_EQ(box.AddString("a"), c.nExpectedIndex);
    std::vector<std::string> texts(static_cast<size_t>(std::max(0, box.GetCount())));
    for (size_t n = 0; n < texts.size(); ++n) box.GetLBText(static_cast<int>(n), texts[n]);
    EXPECT_EQ(texts, c.expectedTexts);
  }
}

}  // namespace
