#include "formatbar/FontToolBar.h"

#include "tests/formatbar/FormatBarFixture.h"
#include "tests/platform/ui/ComboBoxInput.h"
#include "tests/support/RecordingParent.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using pvtest::FormatBarTest;

namespace {

// The discussion window's slots: seven buttons, then separators, two of which take the boxes.
constexpr UINT kSlots[] = {32826,        32825,        32799,        32800,
                           32802,        32801,        40128,        ID_SEPARATOR,
                           ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

// Zeroing the structure first matters twice: the copy stops one byte short of szFaceName, so the
// last byte stays the terminator, and fields the tests don't name are 0.
CHARFORMAT Format(DWORD dwMask, const char* pszFace, BYTE nCharSet, LONG nTwips) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  cf.dwMask = dwMask;
  std::strncpy(cf.szFaceName, pszFace, sizeof cf.szFaceName - 1);
  cf.bCharSet = nCharSet;
  cf.yHeight = nTwips;
  return cf;
}
// The mask of a selection with one face, one character set and one size. A test expresses a mixed
// selection by leaving a bit out, while the field itself still holds a value that the bar must
// ignore.
constexpr DWORD kFaceAndSize = CFM_FACE | CFM_CHARSET | CFM_SIZE;

// The bar's owner, standing in for the discussion window: answers FBN_QUERYFORMAT with the
// selection's format the test sets, records every notification, and gives the focus to its
// input editor (a plain line edit) on NM_RETURN.
class BarOwner : public pvtest::CRecordingParent {
 public:
  BarOwner() : CRecordingParent(480, 120) {
    m_editor.setParent(Widget());
    m_editor.setGeometry(10, 70, 300, 24);
    KeepRecord<NMFORMATBAR>({FBN_QUERYFORMAT, FBN_APPLYFORMAT});
    m_onNotify = [this](NMHDR* pHeader) -> LRESULT {
      const bool bFormat = pHeader->code == FBN_QUERYFORMAT || pHeader->code == FBN_APPLYFORMAT;
      if (pHeader->code == FBN_QUERYFORMAT)
        reinterpret_cast<NMFORMATBAR*>(pHeader)->cf = m_selection;
      if (pHeader->code == NM_RETURN) {
        if (m_onReturn) m_onReturn();
        m_editor.setFocus();
      }
      return bFormat ? 1 : 0;
    };
  }

  QLineEdit* Editor() { return &m_editor; }

  std::vector<UINT> Codes() const { return CRecordingParent::Codes(WM_NOTIFY); }
  // The formats the bar applied, as it sent them.
  std::vector<CHARFORMAT> Applied() const {
    std::vector<CHARFORMAT> applied;
    for (const NMFORMATBAR& record : Records<NMFORMATBAR>(FBN_APPLYFORMAT))
      applied.push_back(record.cf);
    return applied;
  }

  std::function<void()> m_onReturn;  // before the editor takes the focus
  CHARFORMAT m_selection = Format(kFaceAndSize, "Arial", EASTEUROPE_CHARSET, 240);

 private:
  // Declared after its parent so that it is destroyed first and leaves the parent's list of
  // children. In the other order the parent widget would try to delete a member.
  QLineEdit m_editor;
};

class FontToolBarTest : public FormatBarTest {
 protected:
  // Builds the bar in the order it depends on: window, bitmap, slots, and then the boxes, which
  // are placed in slots that must exist by then. Each test starts with the editor focused, the
  // default selection shown and nothing recorded.
  void SetUp() override {
    ASSERT_TRUE(
        m_bar.CreateEx(&m_owner, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR));
    ASSERT_TRUE(m_bar.LoadBitmap(210));
    ASSERT_TRUE(m_bar.SetButtons(kSlots, 12));
    m_bar.LayOutBoxes();
    m_owner.Widget()->show();
    m_owner.Widget()->activateWindow();
    // Qt gives a widget the keyboard focus only in the active window, so the focus checks would
    // fail if the test ran ahead of the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_owner.Widget()));
    m_owner.Editor()->setFocus();
    // The first update fills the boxes from m_selection; its query is then cleared away.
    m_bar.OnUpdateCmdUI(&m_owner, FALSE);
    m_owner.m_received.clear();
  }

  // Key events go to the inner line edit. The box has to be editable, since lineEdit() is null for
  // a plain list.
  static QLineEdit* EditOf(CComboBox& box) {
    return qobject_cast<QComboBox*>(box.GetWidget())->lineEdit();
  }
  // Gives the box the focus and replaces its text by typing.
  void Type(CComboBox& box, const std::string& text) {
    // Taking the focus is itself reported with NM_SETFOCUS. Tests that compare codes either expect
    // it or clear the record after typing.
    box.SetFocus();
    QLineEdit* pEdit = EditOf(box);
    pEdit->selectAll();
    // Deleting the selected text by a key also covers the empty string, where no typing follows to
    // replace it.
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    if (!text.empty()) QTest::keyClicks(pEdit, text.c_str());
  }
  void Key(CComboBox& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(EditOf(box), key, modifiers);
  }
  void Update() { m_bar.OnUpdateCmdUI(&m_owner, FALSE); }
  void FocusEditor() {
    // Moves the focus before clearing, so that what a box sends on being left is dropped too.
    m_owner.Editor()->setFocus();
    m_owner.m_received.clear();
  }
  CRect ClientRectOf(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    m_bar.ScreenToClient(&rc);
    return rc;
  }
  std::vector<std::string> Items(CComboBox& box) {
    std::vector<std::string> items(static_cast<size_t>(box.GetCount()));
    for (size_t n = 0; n < items.size(); ++n) box.GetLBText(static_cast<int>(n), items[n]);
    return items;
  }

  // The owner is declared before the bar and therefore outlives it when the fixture is destroyed.
  BarOwner m_owner;
  CFontToolBar m_bar;
};

TEST_F(FontToolBarTest, TheBoxesStandInSlotsEightAndTenAsHighAsEachOther) {
  ASSERT_EQ(m_bar.GetCount(), 12);
  const struct {
    int nSlot;
    CComboBox* pBox;
    UINT nID;
    int nWidth;
  } cases[] = {{8, &m_bar.m_wndFaceName, 1115, 150}, {10, &m_bar.m_wndPointSize, 1114, 50}};
  // The size box sets the measure: both boxes are compared with its height and centred by it.
  const int nHeight = ClientRectOf(m_bar.m_wndPointSize).Height();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nSlot);
    UINT nID = 0;
    UINT nStyle = 0;
    int iImage = 0;
    m_bar.GetButtonInfo(c.nSlot, nID, nStyle, iImage);
    EXPECT_EQ(nID, c.nID);
    EXPECT_TRUE(nStyle & TBBS_SEPARATOR);
    // For a separator the image field carries the width in pixels, which is how the slot makes
    // room for its box.
    EXPECT_EQ(iImage, c.nWidth);
    CRect rcSlot;
    m_bar.GetItemRect(c.nSlot, &rcSlot);
    const CRect rcBox = ClientRectOf(*c.pBox);
    EXPECT_EQ(c.pBox->GetDlgCtrlID(), static_cast<int>(c.nID));
    EXPECT_EQ(rcBox.left, rcSlot.left);
    EXPECT_EQ(rcBox.Width(), c.nWidth);
    EXPECT_EQ(rcBox.Height(), nHeight);
    // Centred with whole-number division: a box of 19 in a slot of 22 would start 1 pixel down.
    EXPECT_EQ(rcBox.top, rcSlot.top + (rcSlot.Height() - nHeight) / 2);
  }
  // Index -1 asks for the height of the box's own field; index 0 below asks for a row of the list.
  EXPECT_EQ(m_bar.m_wndFaceName.GetItemHeight(-1), m_bar.m_wndPointSize.GetItemHeight(-1));
  EXPECT_EQ(m_bar.m_wndFaceName.GetCount(), 9) << "the faces of every character set";
  EXPECT_EQ(m_bar.m_wndFaceName.GetTextLimit(), 32);
  EXPECT_EQ(m_bar.m_wndPointSize.GetTextLimit(), 4);
  EXPECT_GT(GetFormatBarFontHeight(), 0);
  EXPECT_EQ(m_bar.m_wndFaceName.GetItemHeight(0), std::max(GetFormatBarFontHeight(), 15));
}

TEST_F(FontToolBarTest, AnUpdateShowsTheSelectionsFaceAndSizeAndEmptyBoxesWhereItIsMixed) {
  const struct {
    const char* name;
    CHARFORMAT selection;
    const char* face;  // the face box's text
    bool bFaceSelected;
    const char* size;
  } cases[] = {
      {"one face and size", Format(kFaceAndSize, "Arial", ANSI_CHARSET, 210), "Arial (Western)",
       true, "10.5"},
      {"any character set", Format(kFaceAndSize, "Tahoma", DEFAULT_CHARSET, 200), "Tahoma", true,
       "10"},
      {"a face not listed", Format(kFaceAndSize, "Zapf Chancery", ANSI_CHARSET, 260),
       "Zapf Chancery", false, "13"},
      {"mixed faces", Format(CFM_SIZE, "Arial", ANSI_CHARSET, 240), "", false, "12"},
      {"mixed character sets", Format(CFM_FACE | CFM_SIZE, "Arial", ANSI_CHARSET, 240), "", false,
       "12"},
      {"mixed sizes", Format(CFM_FACE | CFM_CHARSET, "Arial", EASTEUROPE_CHARSET, 240),
       "Arial (Central European)", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_owner.m_received.clear();
    m_owner.m_selection = c.selection;
    Update();
    ASSERT_EQ(m_owner.Codes(), std::vector<UINT>{FBN_QUERYFORMAT});
    const pvtest::ParentMessage query = m_owner.Received(WM_NOTIFY)[0];
    EXPECT_EQ(query.hwndFrom, m_bar.GetSafeHwnd());
    EXPECT_EQ(query.nID, static_cast<int>(AFX_IDW_TOOLBAR));
    EXPECT_EQ(query.Record<NMFORMATBAR>().cf.cbSize, 60u);
    EXPECT_EQ(m_bar.m_wndFaceName.GetCurrentText(), c.face);
    EXPECT_EQ(m_bar.m_wndFaceName.GetCurSel() != CB_ERR, c.bFaceSelected);
    EXPECT_EQ(m_bar.m_wndPointSize.GetCurrentText(), c.size);
  }
}

TEST_F(FontToolBarTest, WhileTheUserTypesInABoxTheUpdateLeavesItAlone) {
  for (CBarComboBox* pBox :
       std::vector<CBarComboBox*>{&m_bar.m_wndFaceName, &m_bar.m_wndPointSize}) {
    SCOPED_TRACE(pBox->GetDlgCtrlID());
    Type(*pBox, "Ti");
    // Drops the NM_SETFOCUS from typing, so that an empty record below means no query was sent.
    m_owner.m_received.clear();
    Update();
    EXPECT_EQ(pBox->GetCurrentText(), "Ti");
    EXPECT_TRUE(m_owner.Codes().empty()) << "the owner is not even asked";
    // The list dropped down keeps the focus in the box too.
    if (pBox == &m_bar.m_wndFaceName) {
      pBox->ShowDropDown(TRUE);
      ASSERT_TRUE(pBox->GetDroppedState());
      Update();
      EXPECT_EQ(pBox->GetCurrentText(), "Ti");
      pBox->ShowDropDown(FALSE);
    }
    FocusEditor();
    Update();
    EXPECT_EQ(m_owner.Codes(), std::vector<UINT>{FBN_QUERYFORMAT});
  }
  // The owner recorded what was applied on leaving but kept its selection, so the update brings
  // back the old face and size.
  EXPECT_EQ(m_bar.m_wndFaceName.GetCurrentText(), "Arial (Central European)");
  EXPECT_EQ(m_bar.m_wndPointSize.GetCurrentText(), "12");
}

// Matching ignores case and follows the list's order, not the catalog's: "AR" gives Arial's
// Central European entry although the catalog names ANSI first. Text that matches no entry is
// applied as typed, with DEFAULT_CHARSET and pitch 0, and empty text applies nothing.
TEST_F(FontToolBarTest, LeavingTheFaceBoxAppliesTheFaceTypedOrTheFirstThatBeginsWithIt) {
  const struct {
    const char* typed;
    const char* face;  // null: nothing applied
    BYTE nCharSet;
    BYTE nPitchAndFamily;
    const char* shown;
  } cases[] = {
      {"ti", "Times New Roman", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN, "Times New Roman"},
      {"AR", "Arial", EASTEUROPE_CHARSET, VARIABLE_PITCH | FF_SWISS, "Arial (Central European)"},
      {"arial (western)", "Arial", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "Arial (Western)"},
      {"Zapf", "Zapf", DEFAULT_CHARSET, 0, "Zapf"},
      {"Courier", "Courier", DEFAULT_CHARSET, 0, "Courier"},  // raster faces are not listed
      {"", nullptr, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    FocusEditor();
    Type(m_bar.m_wndFaceName, c.typed);
    Key(m_bar.m_wndFaceName, Qt::Key_Tab);
    EXPECT_TRUE(m_bar.m_wndPointSize.HasFocus());
    EXPECT_EQ(m_bar.m_wndFaceName.GetCurrentText(), c.shown);
    std::vector<UINT> expected{NM_SETFOCUS, NM_KILLFOCUS};
    if (c.face != nullptr) expected.push_back(FBN_APPLYFORMAT);
    expected.push_back(NM_SETFOCUS);  // the size box's
    EXPECT_EQ(m_owner.Codes(), expected);
    const std::vector<CHARFORMAT> applied = m_owner.Applied();
    // Nothing to inspect when no face is expected; a wrong count has already failed the comparison
    // of codes, and the check keeps applied[0] within bounds.
    if (c.face == nullptr || applied.size() != 1) continue;
    EXPECT_EQ(applied[0].cbSize, 60u);
    EXPECT_EQ(applied[0].dwMask, CFM_FACE | CFM_CHARSET);
    EXPECT_STREQ(applied[0].szFaceName, c.face);
    EXPECT_EQ(applied[0].bCharSet, c.nCharSet);
    EXPECT_EQ(applied[0].bPitchAndFamily, c.nPitchAndFamily);
  }
}

// The limits in twips are 20 and 32760: 1638 × 20 is 32760 and still applied, while 1639 and 0.5,
// which is 10 twips, are dropped like text that is no number.
TEST_F(FontToolBarTest, LeavingTheSizeBoxAppliesOnlySizesFromOneTo1638Points) {
  const struct {
    const char* typed;
    LONG nTwips;  // 0: nothing applied
  } cases[] = {
      {"1", 20}, {"1638", 32760}, {"10.5", 210}, {"12", 240}, {"0.5", 0},
      {"0", 0},  {"-5", 0},       {"1639", 0},   {"abc", 0},  {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    FocusEditor();
    Type(m_bar.m_wndPointSize, c.typed);
    // "10.5" and "1638" use up the box's limit of four characters exactly.
    EXPECT_EQ(m_bar.m_wndPointSize.GetCurrentText(), c.typed) << "the whole text fits the box";
    Key(m_bar.m_wndPointSize, Qt::Key_Tab);
    EXPECT_TRUE(m_bar.m_wndFaceName.HasFocus());
    const std::vector<CHARFORMAT> applied = m_owner.Applied();
    if (c.nTwips == 0) {
      EXPECT_TRUE(applied.empty());
      continue;
    }
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].cbSize, 60u);
    EXPECT_EQ(applied[0].dwMask, CFM_SIZE);
    EXPECT_EQ(applied[0].yHeight, c.nTwips);
  }
  // What was dropped comes back at the next update outside the boxes.
  Type(m_bar.m_wndPointSize, "abc");
  // The focus has to leave before the update, which would otherwise keep "abc" in place.
  FocusEditor();
  Update();
  EXPECT_EQ(m_bar.m_wndPointSize.GetCurrentText(), "12");
}

TEST_F(FontToolBarTest, EnterAndEscapeGiveTheFocusBackToTheEditorWhichAppliesTheBox) {
  Type(m_bar.m_wndFaceName, "ti");
  m_owner.m_received.clear();
  Key(m_bar.m_wndFaceName, Qt::Key_Return);
  EXPECT_TRUE(m_owner.Editor()->hasFocus());
  // The owner moves the focus while it handles NM_RETURN, so leaving the box, and with it the
  // apply, happens inside that notification. The box needs no apply of its own for Enter.
  EXPECT_EQ(m_owner.Codes(), (std::vector<UINT>{NM_RETURN, NM_KILLFOCUS, FBN_APPLYFORMAT}));
  ASSERT_EQ(m_owner.Applied().size(), 1u);
  EXPECT_STREQ(m_owner.Applied()[0].szFaceName, "Times New Roman");

  // Escape shows the selection's size again before the box applies it.
  Type(m_bar.m_wndPointSize, "33");
  m_owner.m_received.clear();
  Key(m_bar.m_wndPointSize, Qt::Key_Escape);
  EXPECT_TRUE(m_owner.Editor()->hasFocus());
  EXPECT_EQ(m_bar.m_wndPointSize.GetCurrentText(), "12");
  EXPECT_EQ(m_owner.Codes(),
            (std::vector<UINT>{FBN_QUERYFORMAT, NM_RETURN, NM_KILLFOCUS, FBN_APPLYFORMAT}));
  ASSERT_EQ(m_owner.Applied().size(), 1u);
  // The selection's own 240 goes back, not the 660 twips that the typed "33" would make.
  EXPECT_EQ(m_owner.Applied()[0].yHeight, 240);
}

TEST_F(FontToolBarTest, TabGoesForwardToTheNextTabStopOfTheBarEvenWithShift) {
  // Two more children of the bar after the boxes: one that is not a tab stop, one that is.
  CComboBox skipped;
  // Without WS_TABSTOP this box must be passed over, although it comes right after the size box.
  ASSERT_TRUE(skipped.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(300, 0, 340, 100), &m_bar, 7));
  CComboBox last;
  ASSERT_TRUE(
      last.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(350, 0, 390, 100), &m_bar, 8));
  const struct {
    CBarComboBox* pFrom;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    CComboBox* pTo;
  } cases[] = {
      {&m_bar.m_wndFaceName, Qt::Key_Tab, Qt::NoModifier, &m_bar.m_wndPointSize},
      {&m_bar.m_wndPointSize, Qt::Key_Tab, Qt::NoModifier, &last},
      {&m_bar.m_wndPointSize, Qt::Key_Backtab, Qt::ShiftModifier, &last},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pFrom->GetDlgCtrlID());
    c.pFrom->SetFocus();
    ASSERT_TRUE(c.pFrom->HasFocus());
    // Qt reports Shift+Tab as Key_Backtab. Going backwards from the size box would reach the face
    // box, so landing on the last box proves the direction is forward.
    QTest::keyClick(EditOf(*c.pFrom), c.key, c.modifiers);
    EXPECT_TRUE(c.pTo->HasFocus());
  }
  // Round from the last tab stop to the first.
  last.DestroyWindow();
  // With the last box destroyed, the size box is the final tab stop, and the search has to wrap
  // past the one that isn't.
  m_bar.m_wndPointSize.SetFocus();
  Key(m_bar.m_wndPointSize, Qt::Key_Tab);
  EXPECT_TRUE(m_bar.m_wndFaceName.HasFocus());
}

// Opening the list must not lose a usable size: 13 stays although the list lacks it. Unusable text
// such as "abc" or "0.5" gives way to the selection's size, while an empty box stays empty. The
// sizes belong to the face in the face box, so an unlisted typed face has none and nothing drops
// down.
TEST_F(FontToolBarTest, TheSizeListOpensWithTheSizesOfTheFaceAndKeepsTheSize) {
  const std::vector<std::string> standard{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22"};
  const struct {
    const char* name;
    CHARFORMAT selection;
    const char* typedFace;  // null: the face box as the update left it
    const char* typedSize;
    std::vector<std::string> items;
    const char* shown;
  } cases[] = {
      {"a TrueType face", Format(kFaceAndSize, "Arial", ANSI_CHARSET, 240), nullptr, "13", standard,
       "13"},
      {"a vector face", Format(kFaceAndSize, "Roman", ANSI_CHARSET, 240), nullptr, "9", standard,
       "9"},
      {"not a number", Format(kFaceAndSize, "Tahoma", ANSI_CHARSET, 240), nullptr, "abc", standard,
       "12"},
      {"too small", Format(kFaceAndSize, "Tahoma", ANSI_CHARSET, 210), nullptr, "0.5", standard,
       "10.5"},
      {"an empty box", Format(kFaceAndSize, "Tahoma", ANSI_CHARSET, 240), nullptr, "", standard,
       ""},
      {"a typed face not listed",
       Format(kFaceAndSize, "Tahoma", ANSI_CHARSET, 240),
       "Nowhere",
       "11",
       {},
       "11"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_owner.m_selection = c.selection;
    FocusEditor();
    // Comes after FocusEditor, as the previous case may have left the focus in a box, where the
    // update would be ignored.
    Update();
    if (c.typedFace != nullptr) Type(m_bar.m_wndFaceName, c.typedFace);
    Type(m_bar.m_wndPointSize, c.typedSize);
    Key(m_bar.m_wndPointSize, Qt::Key_Down);
    EXPECT_EQ(Items(m_bar.m_wndPointSize), c.items);
    EXPECT_EQ(m_bar.m_wndPointSize.GetCurrentText(), c.shown);
    EXPECT_EQ(m_bar.m_wndPointSize.GetDroppedState() != FALSE, !c.items.empty());
    // A list that never opened has nothing to close, so the focus check below doesn't apply.
    if (!m_bar.m_wndPointSize.GetDroppedState()) continue;
    m_owner.m_received.clear();
    m_bar.m_wndPointSize.ShowDropDown(FALSE);
    // Stops the test before front() is called on an empty vector.
    ASSERT_FALSE(m_owner.Codes().empty());
    EXPECT_EQ(m_owner.Codes().front(), NM_RETURN) << "the closed list hands the focus back";
    EXPECT_TRUE(m_owner.Editor()->hasFocus());
  }
}

// A pick from a box's dropped list, by mouse or keys, is the box's selection and text when the
// owner hears that the list closed, and so what the box applies when the owner hands the focus to
// its editor.
TEST_F(FontToolBarTest, APickFromTheDroppedListIsWhatTheBoxApplies) {
  using pvtest::PickBy;
  const struct {
    const char* name;
    CBarComboBox* pBox;
    PickBy by;
    const char* pick;
    CHARFORMAT applied;
  } cases[] = {
      {"a face clicked", &m_bar.m_wndFaceName, PickBy::Mouse, "Geneva",
       Format(CFM_FACE | CFM_CHARSET, "Geneva", ANSI_CHARSET, 0)},
      {"a face chosen with the keys", &m_bar.m_wndFaceName, PickBy::Keys, "Times New Roman",
       Format(CFM_FACE | CFM_CHARSET, "Times New Roman", ANSI_CHARSET, 0)},
      {"a size clicked", &m_bar.m_wndPointSize, PickBy::Mouse, "9", Format(CFM_SIZE, "", 0, 180)},
      {"a size chosen with the keys", &m_bar.m_wndPointSize, PickBy::Keys, "16",
       Format(CFM_SIZE, "", 0, 320)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FocusEditor();
    Update();
    auto* pBox = qobject_cast<QComboBox*>(c.pBox->GetWidget());
    int nSelectedAtCloseUp = -2;
    std::string textAtCloseUp;
    m_owner.m_onReturn = [&] {
      nSelectedAtCloseUp = c.pBox->GetCurSel();
      textAtCloseUp = c.pBox->GetCurrentText();
    };
    if (c.by == PickBy::Mouse) {
      pvtest::ClickArrow(pBox);
    } else {
      c.pBox->SetFocus();
      Key(*c.pBox, Qt::Key_Down);
    }
    ASSERT_TRUE(c.pBox->GetDroppedState());
    ASSERT_TRUE(pvtest::WaitForDroppedList(pBox));
    m_owner.m_received.clear();
    const int nPick = c.pBox->FindStringExact(-1, c.pick);
    ASSERT_GE(nPick, 0);
    pvtest::PickFromList(pBox, nPick, c.by);
    m_owner.m_onReturn = nullptr;
    EXPECT_FALSE(c.pBox->GetDroppedState());
    EXPECT_EQ(nSelectedAtCloseUp, nPick);
    EXPECT_EQ(textAtCloseUp, c.pick);
    EXPECT_TRUE(m_owner.Editor()->hasFocus());
    EXPECT_EQ(m_owner.Codes(), (std::vector<UINT>{NM_RETURN, NM_KILLFOCUS, FBN_APPLYFORMAT}));
    const std::vector<CHARFORMAT> applied = m_owner.Applied();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].dwMask, c.applied.dwMask);
    EXPECT_STREQ(applied[0].szFaceName, c.applied.szFaceName);
    EXPECT_EQ(applied[0].bCharSet, c.applied.bCharSet);
    EXPECT_EQ(applied[0].yHeight, c.applied.yHeight);
  }
}

}  // namespace
