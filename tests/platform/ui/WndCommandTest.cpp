// Commands from buttons and menus, their way to the dialog and on to its owner, reflection to the
// control, command-state updates, and notifications with a payload after their header.
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Wnd.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Feeds button clicks, commands, notifications and drawing requests into CWnd message maps and
// checks which window answers. Recording windows append to logs and counters, and comparing whole
// logs also catches extra or misordered calls. Ids join the two sides: a widget's controlId
// property, or the id given to CreateChild, has to match a map entry. Distinct return values such
// as 1, 5 and 7 show which handler replied.
constexpr UINT kApplyFormat = 0x1000;
constexpr UINT kToolbarId = 59392;

// hdr has to stay the first member. Senders pass only its address, and the handler casts that back
// to the whole struct.
struct FormatNotify {
  NMHDR hdr;
  int nPointSize;
};

class CDialogLikeWnd : public CWnd {
 public:
  std::vector<std::string> log;
  // Passed to SetCheck: 0 unchecks, 1 checks and 2 gives the partial state.
  int nOption = 0;

 protected:
  void OnSend() { log.push_back("send " + std::to_string(GetCurrentLParamIsButton())); }
  void OnHistory() { log.push_back("history"); }
  // Disables even though IDOK also has a command handler, so a test can tell this answer from the
  // automatic enabling of handled commands.
  void OnUpdateSend(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  void OnUpdateOption(CCmdUI* pCmdUI) { pCmdUI->SetCheck(nOption); }
  // The cast holds only for senders that pass the header of a FormatNotify; the map entry narrows
  // that to code 0x1000 from id 59392. The 1 stored in pResult comes back as the result of
  // SendNotify.
  void OnApplyFormat(NMHDR* pHeader, LRESULT* pResult) {
    auto* pNotify = reinterpret_cast<FormatNotify*>(pHeader);
    log.push_back("format " + std::to_string(pNotify->nPointSize) + " from " +
                  std::to_string(pHeader->idFrom));
    *pResult = 1;
  }
  // One map entry serves a range of ids, so the handler is told which control sent the
  // notification.
  void OnListClick(UINT nID, NMHDR*, LRESULT* pResult) {
    log.push_back("click " + std::to_string(nID));
    *pResult = 7;
  }
  int GetCurrentLParamIsButton() { return m_bFromButton ? 1 : 0; }
  // The flag is set before the base call because OnSend runs inside that call. A control's command
  // carries a nonzero lParam and a menu's carries 0, so the log reads "send 1" or "send 0".
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) m_bFromButton = lParam != 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()

 private:
  bool m_bFromButton = false;
};

// IDOK has a command and an update entry, 1004 only a command entry and 40128 only an update
// entry. The update test relies on these differences.
BEGIN_MESSAGE_MAP(CDialogLikeWnd, CWnd)
ON_BN_CLICKED(IDOK, OnSend)
ON_COMMAND(1004, OnHistory)
ON_UPDATE_COMMAND_UI(IDOK, OnUpdateSend)
ON_UPDATE_COMMAND_UI(40128, OnUpdateOption)
ON_NOTIFY(kApplyFormat, kToolbarId, OnApplyFormat)
ON_NOTIFY_RANGE(NM_CLICK, 1060, 1061, OnListClick)
END_MESSAGE_MAP()

TEST(WndCommands, AButtonClickReachesTheWindowAboveItAsBnClicked) {
  QWidget top;
  auto* pPanel = new QWidget(&top);  // a plain container between the window and its button
  auto* pSend = new QPushButton("send", pPanel);
  pSend->setProperty("controlId", static_cast<int>(IDOK));
  CDialogLikeWnd dialog;
  ASSERT_TRUE(dialog.Attach(&top));
  pSend->click();
  // Buttons made after the window was attached report too.
  auto* pHistory = new QPushButton("history", &top);
  pHistory->setProperty("controlId", 1004);
  // The button is never shown, so it would not be polished by itself. This delivers the polish
  // event after the id is set and before the click.
  pHistory->ensurePolished();
  pHistory->click();
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"send 1", "history"}));
  dialog.Detach();
}

// A reflection entry with a void handler consumes the click, so the parent is not told of it.
class CReflectingButton : public CWnd {
 public:
  int nClicks = 0;

 protected:
  void OnClicked() { ++nClicks; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingButton, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

TEST(WndCommands, AControlThatHandlesItsOwnClickKeepsItFromTheParent) {
  QWidget top;
  auto* pSend = new QPushButton("send", &top);
  pSend->setProperty("controlId", static_cast<int>(IDOK));
  CDialogLikeWnd dialog;
  ASSERT_TRUE(dialog.Attach(&top));
  CReflectingButton button;
  ASSERT_TRUE(button.SubclassWindow(pSend));
  pSend->click();
  EXPECT_EQ(button.nClicks, 1);
  // The dialog does handle IDOK, so an empty log can only mean that the click was held back.
  EXPECT_TRUE(dialog.log.empty());
  button.Detach();
  dialog.Detach();
}

TEST(WndCommands, MenuCommandsOfATopLevelWindowGoOnToItsOwner) {
  QWidget ownerWidget, popupWidget, childHost;
  CDialogLikeWnd owner;
  CWnd popup;
  ASSERT_TRUE(owner.Attach(&ownerWidget));
  ASSERT_TRUE(popup.Attach(&popupWidget));
  popup.SetOwner(&owner);
  // popup has no map entries of its own, so the result 1 shows that the owner handled the command.
  EXPECT_EQ(popup.SendMessage(WM_COMMAND, 1004, 0), 1);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"history"}));
  EXPECT_EQ(popup.SendMessage(WM_COMMAND, 4242, 0), 0);  // nobody handles it

  // A child window does not pass commands on.
  CWnd host;
  ASSERT_TRUE(host.Attach(&childHost));
  CWnd child;
  ASSERT_TRUE(child.CreateChild(&host, 7, CRect(0, 0, 5, 5)));
  // The owner and the command are the ones that worked for popup; only being a child window
  // differs.
  child.SetOwner(&owner);
  child.SendMessage(WM_COMMAND, 1004, 0);
  EXPECT_EQ(owner.log.size(), 1u);
  popup.Detach();
  owner.Detach();
}

TEST(WndCommandUpdate, UpdateHandlersEnableAndCheckControlsWithoutHandlersAreGreyed) {
  QWidget top;
  // Returns the pointer with its own type, so pOption stays a QCheckBox and checkState() can be
  // called on it.
  auto make = [&](auto* pWidget, int nID) {
    pWidget->setProperty("controlId", nID);
    return pWidget;
  };
  auto* pSend = make(new QPushButton("send", &top), IDOK);        // update handler disables
  auto* pHistory = make(new QPushButton("history", &top), 1004);  // command handler only
  auto* pOrphan = make(new QPushButton("orphan", &top), 1131);    // no handler at all
  auto* pOption = make(new QCheckBox("option", &top), 40128);     // checked by its handler
  auto* pLoose = make(new QCheckBox("loose", &top), 1127);        // no handler, not a push button
  CDialogLikeWnd dialog;
  ASSERT_TRUE(dialog.Attach(&top));

  // A new check box is unchecked. Starting at 2 and ending at 0 makes every pass change the state,
  // so no pass succeeds on a leftover value.
  for (int nOption : {2, 1, 0}) {
    dialog.nOption = nOption;
    // TRUE asks for controls without a handler to be disabled. The history button escapes through
    // its command handler, the loose check box because it is not a push button.
    dialog.UpdateDialogControls(&dialog, TRUE);
    EXPECT_FALSE(pSend->isEnabled());
    EXPECT_TRUE(pHistory->isEnabled());
    EXPECT_FALSE(pOrphan->isEnabled());
    EXPECT_TRUE(pLoose->isEnabled());
    const Qt::CheckState expected = nOption == 2   ? Qt::PartiallyChecked
                                    : nOption == 1 ? Qt::Checked
                                                   : Qt::Unchecked;
    EXPECT_EQ(pOption->checkState(), expected) << nOption;
  }

  CCmdUI state;  // DoUpdate alone: the answer says whether an update handler ran
  state.m_nID = 1131;
  state.m_pOther = CWnd::FromHandle(pOrphan);
  // The loop left this button disabled. Enabling it first lets the check below show that FALSE
  // leaves it alone.
  pOrphan->setEnabled(true);
  EXPECT_FALSE(state.DoUpdate(&dialog, FALSE));
  EXPECT_TRUE(pOrphan->isEnabled());
  // Only the id changes and m_pOther is still the orphan button, so just the return value is
  // checked.
  state.m_nID = IDOK;
  EXPECT_TRUE(state.DoUpdate(&dialog, TRUE));
  dialog.Detach();
}

class CReflectingToolbar : public CWnd {
 public:
  int nReflected = 0;

 protected:
  void OnReturn(NMHDR*, LRESULT* pResult) {
    ++nReflected;
    *pResult = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingToolbar, CWnd)
ON_NOTIFY_REFLECT(NM_RETURN, OnReturn)
END_MESSAGE_MAP()

TEST(WndNotify, NotificationsCarryTheirPayloadRangesMatchAndControlsMayKeepTheirOwn) {
  QWidget top;
  CDialogLikeWnd dialog;
  ASSERT_TRUE(dialog.Attach(&top));
  CReflectingToolbar toolbar;
  ASSERT_TRUE(toolbar.CreateChild(&dialog, kToolbarId, CRect(0, 0, 100, 20)));

  // The handle and id start empty. SendNotify fills them in, as hwndFrom below and "from 59392" in
  // the log show.
  FormatNotify notify{{nullptr, 0, kApplyFormat}, 240};
  EXPECT_EQ(toolbar.SendNotify(&notify.hdr), 1);
  EXPECT_EQ(notify.hdr.hwndFrom, toolbar.GetSafeHwnd());

  NMHDR click{nullptr, 0, NM_CLICK};
  CWnd list;
  // 1061 is the upper end of the mapped range and still matches; 1062 below lies one past it and
  // gets 0.
  ASSERT_TRUE(list.CreateChild(&dialog, 1061, CRect(0, 30, 100, 90)));
  EXPECT_EQ(list.SendNotify(&click), 7);
  NMHDR outside{nullptr, 0, NM_CLICK};
  CWnd other;
  ASSERT_TRUE(other.CreateChild(&dialog, 1062, CRect(0, 30, 100, 90)));
  EXPECT_EQ(other.SendNotify(&outside), 0);

  NMHDR ret{nullptr, 0, NM_RETURN};
  EXPECT_EQ(toolbar.SendNotify(&ret), 5);
  EXPECT_EQ(toolbar.nReflected, 1);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"format 240 from 59392", "click 1061"}));
  EXPECT_EQ(dialog.SendMessage(WM_NOTIFY, 0, 0), 0);  // no header: nothing to route
}

// A control that draws its own items when its owner leaves them to it.
class CSelfDrawingControl : public CWnd {
 public:
  std::vector<UINT> drawn;
  // Receives messages that the parent hands back to the control. TRUE ends the handling here, and
  // other messages go to the base class.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (message == WM_DRAWITEM) {
      drawn.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->itemID);
      return TRUE;
    }
    if (message == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
      return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
};

class COwnerDrawingWnd : public CWnd {
 public:
  std::vector<UINT> drawn;

 protected:
  // Draws only for control 1125. The base call is what passes an item on to the control, so
  // without it nobody would draw item 4.
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDIS) {
    if (nIDCtl == 1125)
      drawn.push_back(lpDIS->itemID);
    else
      CWnd::OnDrawItem(nIDCtl, lpDIS);  // default processing: the control draws it
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerDrawingWnd, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(WndOwnerDraw, DrawingTheOwnerLeavesGoesToTheControlMeasuringWithoutAHandlerToo) {
  QWidget top;
  COwnerDrawingWnd owner;
  ASSERT_TRUE(owner.Attach(&top));
  CSelfDrawingControl list, other;
  ASSERT_TRUE(list.CreateChild(&owner, 1125, CRect(0, 0, 50, 50)));
  ASSERT_TRUE(other.CreateChild(&owner, 1126, CRect(0, 50, 50, 100)));
  // Item 3 belongs to the control the owner draws and item 4 to the other, so the recorded numbers
  // tell who drew what.
  DRAWITEMSTRUCT ownDraw{ODT_LISTBOX, 1125, 3, ODA_DRAWENTIRE, 0, list.GetSafeHwnd(),
                         nullptr,     {},   0};
  DRAWITEMSTRUCT leftDraw{ODT_LISTBOX, 1126, 4, ODA_DRAWENTIRE, 0, other.GetSafeHwnd(),
                          nullptr,     {},   0};
  owner.SendMessage(WM_DRAWITEM, 1125, reinterpret_cast<LPARAM>(&ownDraw));
  owner.SendMessage(WM_DRAWITEM, 1126, reinterpret_cast<LPARAM>(&leftDraw));
  EXPECT_EQ(owner.drawn, (std::vector<UINT>{3}));
  EXPECT_TRUE(list.drawn.empty());
  EXPECT_EQ(other.drawn, (std::vector<UINT>{4}));
  // The height starts at 0 and the owner has no measure handler, so the 16 can only come from the
  // control.
  MEASUREITEMSTRUCT measure{ODT_LISTBOX, 1126, 0, 0, 0, 0};
  owner.SendMessage(WM_MEASUREITEM, 1126, reinterpret_cast<LPARAM>(&measure));
  EXPECT_EQ(measure.itemHeight, 16u);
  owner.Detach();
}

}  // namespace
