// The message-list dialog over the recording host, with the discussion list's entries (heading
// and text of each stored item): listing, keys in row order, copy, cut and delete, the context
// menu, double-clicks, drawing and measuring rows, docking and the frame's behaviour.
#include "msglist/MsgListDlg.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/gdi/SysColors.h"
#include "plugin/DiscussMsgList.h"
#include "tests/msglist/MsgListFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pvtest {
namespace {

constexpr GUID kPluginClass = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");

// Takes the keys that double-clicks hand out.
struct ActivationRecorder {
  void OnActivated(const VARIANT* pKey) { keys.push_back(KeyNumber(pKey)); }
  std::vector<int32_t> keys;
  CLivenessGuard guard;
};

// The discussion list, but an item whose text is "skip" is turned down.
class CSkippingList : public CDiscussMsgList {
 public:
  BOOL ParsePluginData(ITEWPluginData* pItem, MsgListItem* pEntry) override {
    CDiscussMsgList::ParsePluginData(pItem, pEntry);
    return std::strcmp(pEntry->szText, "skip") != 0;
  }
};

class MsgListDlgTest : public MsgListFixture {
 protected:
  MsgListDlgTest() {
    m_anchor.setGeometry(100, 100, 390, 300);
    m_anchor.show();
  }
  ~MsgListDlgTest() override { m_dlg.DestroyWindow(); }

  // Shows the list modeless under the anchor and lists the discussion.
  void Open(CMsgListDlg& dlg) {
    dlg.SetStoreOwner(kPluginClass);
    ASSERT_EQ(dlg.ShowList(&m_anchor, FALSE), TRUE) << dlg.GetLastErrorText();
    dlg.LoadList(&m_id);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(static_cast<QWidget*>(dlg.GetSafeHwnd())));
  }
  void Open() { Open(m_dlg); }

  QListWidget* ListWidget(CMsgListDlg& dlg) {
    return qobject_cast<QListWidget*>(dlg.GetListBox().GetWidget());
  }
  QListWidget* ListWidget() { return ListWidget(m_dlg); }
  QPoint RowCentre(int nRow) {
    RECT rc{};
    m_dlg.GetListBox().GetItemRect(nRow, &rc);
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  std::vector<std::string> Texts(CMsgListDlg& dlg) {
    std::vector<std::string> texts;
    for (int n = 0; n < dlg.GetListBox().GetEntryCount(); ++n)
      texts.push_back(dlg.GetListBox().GetEntry(n)->szText);
    return texts;
  }
  std::vector<std::string> Texts() { return Texts(m_dlg); }
  std::vector<int32_t> Keys(CMsgListDlg& dlg) {
    std::vector<int32_t> keys;
    for (UINT n = 0; n < dlg.GetKeyCount(); ++n) keys.push_back(KeyNumber(dlg.GetKey(n)));
    return keys;
  }
  std::vector<int32_t> Keys() { return Keys(m_dlg); }
  // Gives the list the keyboard focus, as the user's click into it would.
  void FocusList() {
    auto* pWindow = static_cast<QWidget*>(m_dlg.GetSafeHwnd());
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    ListWidget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), ListWidget());
  }

  QWidget m_anchor;
  CDiscussMsgList m_dlg;
};

TEST_F(MsgListDlgTest, SetUpOpensTheStoreOfTheOwnerClassAndDocksUnderTheAnchor) {
  Open();
  EXPECT_EQ(m_host.StoreManager().Calls(),
            std::vector<std::string>{"GetPluginStore({D3CFF443-4D86-4C6B-B937-E30EDDABCD81})"});
  EXPECT_EQ(m_dlg.GetDataStore(), m_host.Store().Get());
  EXPECT_EQ(m_dlg.GetHostUserInfo(), m_host.UserInfo().Get());
  EXPECT_EQ(m_dlg.GetHostUserInfo2(), m_host.UserInfo2().Get());

  CRect rcAnchor;
  CRect rcList;
  CWnd::FromHandle(&m_anchor)->GetWindowRect(&rcAnchor);
  m_dlg.GetWindowRect(&rcList);
  EXPECT_EQ(rcList.left, rcAnchor.left);
  EXPECT_EQ(rcList.top, rcAnchor.bottom);
  EXPECT_EQ(rcList.Width(), rcAnchor.Width());
  CRect rcClient;
  m_dlg.GetClientRect(&rcClient);
  EXPECT_EQ(rcClient.Height(), 160) << "the template's own height";
  EXPECT_TRUE(m_dlg.IsWindowVisible());
  const LONG nOwnHeight = rcList.Height();

  // The anchor moves and hides: the list follows it, then hides with it.
  m_anchor.setGeometry(140, 90, 300, 200);
  m_dlg.DockBelowOwner();
  m_dlg.GetWindowRect(&rcList);
  CWnd::FromHandle(&m_anchor)->GetWindowRect(&rcAnchor);
  EXPECT_EQ(CRect(rcList.left, rcList.top, rcList.right, rcList.top),
            CRect(rcAnchor.left, rcAnchor.bottom, rcAnchor.right, rcAnchor.bottom));
  EXPECT_EQ(rcList.Height(), nOwnHeight);
  m_anchor.hide();
  m_dlg.DockBelowOwner();
  EXPECT_FALSE(m_dlg.IsWindowVisible());
}

// An anchor that is out of sight takes the list with it; back in sight, docking brings back the
// list it took away, but not one its owner hid.
TEST_F(MsgListDlgTest, TheListHidesWithAHiddenOrMinimisedAnchorAndComesBackWithIt) {
  struct Case {
    const char* name;
    void (QWidget::*away)();
    void (QWidget::*back)();
  } cases[] = {
      {"hidden", &QWidget::hide, &QWidget::show},
      {"minimised", &QWidget::showMinimized, &QWidget::showNormal},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_dlg.IsWindowVisible());
    (m_anchor.*c.away)();
    m_dlg.DockBelowOwner();
    EXPECT_FALSE(m_dlg.IsWindowVisible());
    m_dlg.DockBelowOwner();
    EXPECT_FALSE(m_dlg.IsWindowVisible()) << "docked again while away";

    (m_anchor.*c.back)();
    m_dlg.DockBelowOwner();
    EXPECT_TRUE(m_dlg.IsWindowVisible());
    CRect rcAnchor;
    CRect rcList;
    CWnd::FromHandle(&m_anchor)->GetWindowRect(&rcAnchor);
    m_dlg.GetWindowRect(&rcList);
    EXPECT_EQ(rcList.TopLeft(), CPoint(rcAnchor.left, rcAnchor.bottom));
  }

  // Hidden by its owner: docking leaves it hidden.
  m_dlg.ShowWindow(SW_HIDE);
  m_dlg.DockBelowOwner();
  EXPECT_FALSE(m_dlg.IsWindowVisible());
  m_anchor.hide();
  m_dlg.DockBelowOwner();
  m_anchor.show();
  m_dlg.DockBelowOwner();
  EXPECT_FALSE(m_dlg.IsWindowVisible());
}

TEST_F(MsgListDlgTest, TheListFillsTheDialogWithinTwoPixelsAndTheBodyDragsLikeACaption) {
  Open();
  m_dlg.SetWindowPos(nullptr, 0, 0, 300, 120, SWP_NOMOVE | SWP_NOZORDER);
  QApplication::processEvents();
  CRect rcClient;
  m_dlg.GetClientRect(&rcClient);
  CRect rcList;
  m_dlg.GetListBox().GetWindowRect(&rcList);
  m_dlg.ScreenToClient(&rcList);
  EXPECT_EQ(rcList, CRect(2, 2, rcClient.right - 2, rcClient.bottom - 2));

  CRect rcWindow;
  m_dlg.GetWindowRect(&rcWindow);
  const LPARAM ptBody =
      MAKELPARAM(static_cast<WORD>(rcWindow.left + 1), static_cast<WORD>(rcWindow.top + 1));
  EXPECT_EQ(m_dlg.SendMessage(WM_NCHITTEST, 0, ptBody), HTCAPTION);
}

TEST_F(MsgListDlgTest, AtMostAHundredItemsAreListedInTheStoresOrder) {
  for (int n = 0; n < 150; ++n) Store("message " + std::to_string(n));
  Open();
  const std::vector<int32_t> stored = m_host.Store().KeysOf(kDiscussion);
  ASSERT_EQ(stored.size(), 150u);
  EXPECT_EQ(Keys(), std::vector<int32_t>(stored.begin(), stored.begin() + 100));
  ASSERT_EQ(m_dlg.GetListBox().GetCount(), 100);
  ASSERT_EQ(m_dlg.GetListBox().GetEntryCount(), 100);
  // The newest first, as the store enumerates them: key n and row n are the same item.
  EXPECT_STREQ(m_dlg.GetListBox().GetEntry(0)->szText, "message 149");
  EXPECT_STREQ(m_dlg.GetListBox().GetEntry(99)->szText, "message 50");

  // Listing again lets go of the earlier enumerator and its keys.
  m_dlg.LoadList(&m_id);
  EXPECT_EQ(m_dlg.GetListBox().GetCount(), 100);
  EXPECT_EQ(m_host.Store().LiveQueryObjects(), 1) << "only the last enumerator is kept";

  // Listed again from the identifier it keeps.
  m_dlg.LoadList(&m_dlg.GetDiscussId());
  EXPECT_EQ(pvtest::VariantKey(m_dlg.GetDiscussId()), kDiscussionId);
  EXPECT_EQ(m_dlg.GetListBox().GetCount(), 100);
}

TEST_F(MsgListDlgTest, AnItemTurnedDownTakesItsKeyAlongSoRowsAndKeysStayTogether) {
  const int32_t nFirst = Store("first");
  Store("skip");
  const int32_t nThird = Store("third");
  CSkippingList dlg;
  Open(dlg);
  EXPECT_EQ(Texts(dlg), (std::vector<std::string>{"third", "first"}));
  EXPECT_EQ(Keys(dlg), (std::vector<int32_t>{nThird, nFirst}));
  dlg.DestroyWindow();
}

TEST_F(MsgListDlgTest, DeletingTheMiddleRowKeepsTheOthersKeysInOrder) {
  const int32_t nOldest = Store("oldest");
  const int32_t nMiddle = Store("middle");
  Store("newest");
  Open();
  ActivationRecorder recorder;
  m_dlg.OnItemActivated.Subscribe(&recorder, &ActivationRecorder::OnActivated, &recorder.guard);
  ASSERT_EQ(Texts(), (std::vector<std::string>{"newest", "middle", "oldest"}));

  m_dlg.GetListBox().SetCurSel(1);
  m_dlg.SendMessage(WM_COMMAND, CMsgListDlg::ID_MSGLIST_DELETE);
  const std::vector<std::string>& calls = m_host.Store().Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"DeleteDataItem(\"" + std::string(kDiscussionId) + "\", " +
                                          std::to_string(nMiddle) + ")",
                                      "Commit()"}))
      << "the deletion is made lasting";
  EXPECT_EQ(Texts(), (std::vector<std::string>{"newest", "oldest"}));
  EXPECT_EQ(m_dlg.GetListBox().GetCount(), 2);

  // The user double-clicks the second row: the key of the former third.
  QTest::mouseDClick(ListWidget()->viewport(), Qt::LeftButton, {}, RowCentre(1));
  EXPECT_EQ(recorder.keys, std::vector<int32_t>{nOldest});
  m_dlg.OnItemActivated.Unsubscribe(&recorder, &ActivationRecorder::OnActivated);
}

TEST_F(MsgListDlgTest, AFailedDeleteLeavesTheList) {
  Store("one");
  Store("two");
  Open();
  const std::vector<int32_t> keys = Keys();
  m_host.Store().SetResult("DeleteDataItem", E_FAIL);
  m_dlg.GetListBox().SetCurSel(0);
  m_dlg.SendMessage(WM_COMMAND, CMsgListDlg::ID_MSGLIST_DELETE);
  EXPECT_EQ(m_host.Store().CountOf("DeleteDataItem"), 1u);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"two", "one"}));
  EXPECT_EQ(Keys(), keys);
  EXPECT_EQ(m_host.Store().Commits(), 0);
}

// Each key with the second of two entries selected, or none: what goes to the clipboard and what
// leaves the store and the list. The clipboard itself keeps what it had: the list's own copy of
// its row's empty text never runs.
TEST_F(MsgListDlgTest, TheKeysCopyCutAndDeleteTheSelectedEntryOnly) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool bSelected;  // the entry is selected, else no row is
    bool bCopies;    // its text goes to the clipboard
    bool bDeletes;   // its item leaves the store and its row the list
  } cases[] = {
      {"Ctrl+C with nothing selected", Qt::Key_C, Qt::ControlModifier, false, false, false},
      {"Delete with nothing selected", Qt::Key_Delete, Qt::NoModifier, false, false, false},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, true, true, false},
      {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, true, true, true},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, true, false, true},
      {"Ctrl+Insert, the list's other copy key", Qt::Key_Insert, Qt::ControlModifier, true, false,
       false},
      {"C alone", Qt::Key_C, Qt::NoModifier, true, false, false},
      {"X alone", Qt::Key_X, Qt::NoModifier, true, false, false},
  };
  Open();
  FocusList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string picked = std::string("picked by ") + c.name;
    const int32_t nPicked = Store(picked);
    Store("on top");  // the newest: row 0
    m_dlg.LoadList(&m_id);
    ASSERT_EQ(m_dlg.GetListBox().GetEntry(1)->szText, picked);
    const int nRows = m_dlg.GetListBox().GetCount();
    m_dlg.GetListBox().SetCurSel(c.bSelected ? 1 : -1);
    QGuiApplication::clipboard()->setText("before");
    m_services.ClearCalls();

    QTest::keyClick(ListWidget(), c.key, c.modifiers);
    EXPECT_EQ(m_services.Calls(), c.bCopies
                                      ? std::vector<std::string>{"SetClipboardText(" + picked + ")"}
                                      : std::vector<std::string>{});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(m_host.Store().StoredItem(nPicked) == nullptr, c.bDeletes);
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(m_dlg.GetListBox().GetCount(), nRows - (c.bDeletes ? 1 : 0));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), picked) == texts.end(), c.bDeletes);
    EXPECT_EQ(texts.front(), "on top");
  }
}

// Qt moves the selection to a neighbour of a removed row; a second key would then delete a
// message the user never picked.
TEST_F(MsgListDlgTest, ADeletedRowLeavesNothingSelectedSoTheNextKeyDeletesNothing) {
  struct Case {
    const char* name;
    bool bLastRow;  // else the first
    Qt::Key nextKey;
    Qt::KeyboardModifiers nextModifiers;
  } cases[] = {
      {"Delete twice on the first row", false, Qt::Key_Delete, Qt::NoModifier},
      {"Delete on the last row, then cut", true, Qt::Key_X, Qt::ControlModifier},
  };
  Open();
  FocusList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* text : {"one", "two", "three"}) Store(text);
    m_dlg.LoadList(&m_id);
    const int nRows = m_dlg.GetListBox().GetCount();
    ASSERT_GE(nRows, 3);
    const std::size_t nDeletesBefore = m_host.Store().CountOf("DeleteDataItem");
    m_dlg.GetListBox().SetCurSel(c.bLastRow ? nRows - 1 : 0);

    QTest::keyClick(ListWidget(), Qt::Key_Delete);
    EXPECT_EQ(m_dlg.GetListBox().GetCount(), nRows - 1);
    EXPECT_EQ(m_dlg.GetListBox().GetCurSel(), LB_ERR);
    m_services.ClearCalls();
    QTest::keyClick(ListWidget(), c.nextKey, c.nextModifiers);
    EXPECT_EQ(m_dlg.GetListBox().GetCount(), nRows - 1);
    EXPECT_EQ(m_dlg.GetKeyCount(), static_cast<UINT>(nRows - 1));
    EXPECT_EQ(m_host.Store().CountOf("DeleteDataItem"), nDeletesBefore + 1);
    EXPECT_TRUE(m_services.Calls().empty());
  }
}

TEST_F(MsgListDlgTest, WithoutADataStoreTheListIsEmptyAndItsCommandsDoNothing) {
  m_host.StoreManager().SetResult("GetPluginStore", E_FAIL);
  Store("stored");
  Open();
  EXPECT_EQ(m_dlg.GetDataStore(), nullptr);
  EXPECT_EQ(m_dlg.GetListBox().GetCount(), 0);
  EXPECT_EQ(m_dlg.GetKeyCount(), 0u);
  FocusList();
  QTest::keyClick(ListWidget(), Qt::Key_Delete);
  QTest::keyClick(ListWidget(), Qt::Key_C, Qt::ControlModifier);
  m_dlg.SendMessage(WM_COMMAND, CMsgListDlg::ID_MSGLIST_CUT);
  EXPECT_TRUE(m_host.Store().Calls().empty());
  EXPECT_TRUE(m_services.Calls().empty());
}

// Runs what on the tracked menu once it is up, and closes a menu that is still open after it.
void WhenMenuOpens(std::function<void(QMenu*)> what) {
  QTimer::singleShot(0, [what] {
    QPointer<QMenu> pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (pMenu == nullptr) return;
    what(pMenu);
    if (pMenu != nullptr && pMenu->isVisible()) pMenu->close();
  });
}

void ChooseMenuItem(QMenu* pMenu, UINT nCommand) {
  QAction* pItem = MenuItemAction(pMenu, nCommand, MF_BYCOMMAND);
  ASSERT_NE(pItem, nullptr);
  QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pItem).center());
}

TEST_F(MsgListDlgTest, TheContextMenuActsOnTheRowNearestThePointer) {
  Store("older");
  Store("newer");
  Open();
  std::vector<UINT> menuCommands;
  QWidget* pViewport = ListWidget()->viewport();
  // Below the last row, in the list's empty part: the last row is the nearest.
  const QPoint ptBelow(10, pViewport->height() - 3);
  ASSERT_EQ(ListWidget()->itemAt(ptBelow), nullptr);
  WhenMenuOpens([&](QMenu* pMenu) {
    for (QAction* pAction : pMenu->actions()) menuCommands.push_back(MenuItemCommand(pAction));
    ChooseMenuItem(pMenu, CMsgListDlg::ID_MSGLIST_CUT);
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, ptBelow, pViewport->mapToGlobal(ptBelow));
  QApplication::sendEvent(pViewport, &event);

  EXPECT_EQ(menuCommands, (std::vector<UINT>{40025, 40026, 40027}));
  EXPECT_EQ(m_services.Calls(), std::vector<std::string>{"SetClipboardText(older)"});
  EXPECT_EQ(Texts(), std::vector<std::string>{"newer"});
}

TEST_F(MsgListDlgTest, AnEmptyListShowsNoContextMenu) {
  Open();
  bool bMenuShown = false;
  WhenMenuOpens([&](QMenu*) { bMenuShown = true; });
  QWidget* pViewport = ListWidget()->viewport();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                          pViewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(pViewport, &event);
  QApplication::processEvents();
  EXPECT_FALSE(bMenuShown);
}

// Draws row nRow of the list into the image at rect, with the state bits.
void DrawRow(CMsgListBox& list, QImage* pImage, int nRow, const CRect& rect, UINT nState = 0) {
  QPainter painter(pImage);
  CDC dc(&painter);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = CMsgListDlg::kListId;
  dis.itemID = static_cast<UINT>(nRow);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = nState;
  dis.hwndItem = list.GetSafeHwnd();
  dis.hDC = dc.GetSafeHdc();
  dis.rcItem = rect;
  list.DrawItem(&dis);
}

COLORREF PixelAt(const QImage& image, int x, int y) {
  return ColorRefFromQColor(image.pixelColor(x, y));
}

TEST_F(MsgListDlgTest, RowsAlternateLightBlueAndLightGrey) {
  Store("first message");
  Store(Message{"", "88.0.1", {}, true});  // no text at all: an empty entry
  Store("third message");
  Open();
  CMsgListBox& list = m_dlg.GetListBox();
  ASSERT_EQ(list.GetEntryCount(), 3);

  constexpr int kWidth = 240;
  constexpr int kRowHeight = 40;
  QImage image(kWidth, 3 * kRowHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int n = 0; n < 3; ++n)
    DrawRow(list, &image, n, CRect(0, n * kRowHeight, kWidth, (n + 1) * kRowHeight));
  const COLORREF expected[] = {0xFFEFE7, 0xF5F5F5, 0xFFEFE7};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(PixelAt(image, kWidth - 1, n * kRowHeight), expected[n]);
    EXPECT_EQ(PixelAt(image, 0, (n + 1) * kRowHeight - 1), expected[n]);
    EXPECT_NE(PixelAt(image, 2 + 8, n * kRowHeight + 2 + 8), expected[n]) << "the icon";
  }
  // The empty entry shows its background only, right of its icon.
  for (int y = kRowHeight; y < 2 * kRowHeight; ++y)
    for (int x = 2 + CMsgListBox::kRowIconSize; x < kWidth; ++x)
      ASSERT_EQ(PixelAt(image, x, y), 0xF5F5F5u) << x << ", " << y;
  // The first entry's heading and text are drawn in black.
  bool bTextDrawn = false;
  for (int y = 0; y < kRowHeight && !bTextDrawn; ++y)
    for (int x = 2 + CMsgListBox::kRowIconSize; x < kWidth && !bTextDrawn; ++x)
      bTextDrawn = PixelAt(image, x, y) == 0;
  EXPECT_TRUE(bTextDrawn);
}

TEST_F(MsgListDlgTest, ASelectedRowLooksSelectedOnlyWhileTheListHasTheFocus) {
  Store("message");
  Open();
  CMsgListBox& list = m_dlg.GetListBox();
  const CRect rect(0, 0, 200, 40);
  QImage image(200, 40, QImage::Format_RGB32);

  // The focus in another control of the same window.
  auto* pOther = new QLineEdit(static_cast<QWidget*>(m_dlg.GetSafeHwnd()));
  pOther->show();
  FocusList();
  pOther->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), pOther);
  image.fill(Qt::white);
  DrawRow(list, &image, 0, rect, ODS_SELECTED);
  EXPECT_EQ(PixelAt(image, 199, 20), 0xFFEFE7u) << "without the focus";

  FocusList();
  image.fill(Qt::white);
  DrawRow(list, &image, 0, rect, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(PixelAt(image, 199, 20), GetSysColor(COLOR_HIGHLIGHT));
  // The texts in the window colour (white) on the highlight (no red in it), never in black.
  bool bLightInk = false;
  bool bBlackInk = false;
  for (int y = 0; y < rect.Height(); ++y)
    for (int x = 2 + CMsgListBox::kRowIconSize; x < rect.Width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      bLightInk = bLightInk || colour.red() >= 0xC0;
      bBlackInk = bBlackInk || std::max({colour.red(), colour.green(), colour.blue()}) < 0x40;
    }
  EXPECT_TRUE(bLightInk);
  EXPECT_FALSE(bBlackInk);
}

// Where the parts of a row go. Each part is drawn alone in a row of the same colour as one that
// shows nothing; the pixels that differ are that part's ink.
TEST_F(MsgListDlgTest, TheHeadingFollowsTheIconAndTheTextLiesBelowItWithinTheMargin) {
  Open();
  CMsgListBox& list = m_dlg.GetListBox();
  auto Entry = [](const std::string& title, const std::string& text) {
    MsgListItem entry{};
    std::strncpy(entry.szTitle, title.c_str(), sizeof entry.szTitle - 1);
    std::strncpy(entry.szText, text.c_str(), sizeof entry.szText - 1);
    return entry;
  };
  // Even rows only, so that every row has the same background.
  const MsgListItem rows[] = {Entry("", ""),
                              Entry("", ""),
                              Entry("HHHH", ""),
                              Entry("", ""),
                              Entry("", "HHHH"),
                              Entry("", ""),
                              Entry(std::string(64, 'H'), "")};
  for (const MsgListItem& entry : rows) ASSERT_GE(list.AddEntry(entry), 0);
  constexpr int kWidth = 240;
  constexpr int kHeight = 48;
  auto Draw = [&](int nRow) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawRow(list, &image, nRow, CRect(0, 0, kWidth, kHeight));
    return image;
  };
  const QImage blank = Draw(0);
  auto Ink = [&](int nRow) {
    const QImage image = Draw(nRow);
    QRect ink;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (image.pixel(x, y) != blank.pixel(x, y)) ink |= QRect(x, y, 1, 1);
    return std::make_pair(image, ink);
  };
  int nLine = 0;
  {
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    CDC dc(&painter);
    nLine = static_cast<int>(dc.GetTextExtent(" ", 1).cy);
  }
  ASSERT_GT(nLine, 0);
  constexpr int kHeadingLeft = 2 + 16;

  const QRect heading = Ink(2).second;
  ASSERT_FALSE(heading.isEmpty());
  EXPECT_GE(heading.left(), kHeadingLeft);
  EXPECT_LE(heading.left(), kHeadingLeft + 2);
  EXPECT_GE(heading.top(), 2);
  EXPECT_LT(heading.bottom(), 2 + nLine) << "on the first line";

  const QRect text = Ink(4).second;
  ASSERT_FALSE(text.isEmpty());
  EXPECT_GE(text.left(), 2) << "inside the margin";
  EXPECT_LE(text.left(), 2 + 2) << "not moved past the icon";
  EXPECT_GE(text.top(), 2 + nLine) << "below the heading's line";

  // A heading too long for the row ends in an ellipsis inside the margin: its last columns
  // hold only the dots, low on the line, not a letter cut off.
  const auto [image, longHeading] = Ink(6);
  ASSERT_FALSE(longHeading.isEmpty());
  EXPECT_LT(longHeading.right(), kWidth - 2);
  int nTop = kHeight;
  int nBottom = -1;
  for (int x = longHeading.right() - 2; x <= longHeading.right(); ++x)
    for (int y = 0; y < kHeight; ++y)
      if (image.pixel(x, y) != blank.pixel(x, y)) {
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
      }
  EXPECT_LT(nBottom - nTop + 1, longHeading.height() / 2)
      << "ink from " << nTop << " to " << nBottom << " in a heading of " << longHeading.height();
}

TEST_F(MsgListDlgTest, RowsThatAreNotThereDrawNothing) {
  Store("message");
  Open();
  CMsgListBox& list = m_dlg.GetListBox();
  struct Case {
    const char* name;
    int nRow;
    CRect rect;
  } cases[] = {
      {"no row", -1, CRect(0, 0, 100, 40)},
      {"past the entries", 1, CRect(0, 0, 100, 40)},
      {"top above the list", 0, CRect(0, -5, 100, 35)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawRow(list, &image, c.nRow, c.rect);
    EXPECT_EQ(PixelAt(image, 50, 20), 0xFFFFFFu);
  }
}

TEST_F(MsgListDlgTest, ARowIsOneLineForTheHeadingAndTheWrappedTextWithAMargin) {
  Store("short");
  Store(std::string(64, 'w').insert(8, " ").insert(20, " ").insert(33, " ").insert(47, " "));
  Store(Message{"", "88.0.1", {}, true});
  Open();
  CMsgListBox& list = m_dlg.GetListBox();
  ASSERT_EQ(list.GetEntryCount(), 3);
  const int nEmpty = list.GetEntry(0)->nHeight;
  const int nLong = list.GetEntry(1)->nHeight;
  const int nShort = list.GetEntry(2)->nHeight;
  EXPECT_GT(nEmpty, 0) << "the heading's line";
  EXPECT_EQ(nShort, 2 * nEmpty) << "heading and one line of text";
  EXPECT_GE(nLong, 3 * nEmpty) << "a long text wraps within the list's width";
  for (int n = 0; n < 3; ++n) EXPECT_EQ(list.GetItemHeight(n), list.GetEntry(n)->nHeight + 4);
}

TEST_F(MsgListDlgTest, AModalListAnswersWhetherItEndedWithOk) {
  struct Case {
    int nEnd;
    int nResult;
  } cases[] = {{IDOK, 1}, {IDCANCEL, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nEnd);
    CDiscussMsgList dlg;
    QTimer::singleShot(0, [&] { dlg.EndDialog(c.nEnd); });
    EXPECT_EQ(dlg.ShowList(&m_anchor, TRUE), c.nResult);
    EXPECT_TRUE(dlg.IsModalList());
    EXPECT_EQ(dlg.GetAnchor(), &m_anchor);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
  }
}

}  // namespace
}  // namespace pvtest
