#include "platform/ui/dialogs/Dialog.h"

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/kernel/MessageMap.h"
#include "tests/platform/ui/DialogForms.h"
#include "tests/support/FakeResourceModule.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using pvtest::CFakeResourceModule;
using pvtest::UiControl;
using pvtest::UiForm;
using pvtest::UiText;

namespace {

// The template number and control ids. kAbsentId is in no form here, so binding it must fail, and
// kFinishResult differs from IDOK, IDCANCEL and the -1 of a failed dialog, so a result of 42 can
// only come from OnFinish.
constexpr UINT kDialogId = 500;
constexpr int kEditId = 1002;
constexpr int kComboId = 1116;
constexpr int kListId = 1060;
constexpr int kFinishId = 1005;
constexpr int kAbsentId = 4242;
constexpr int kFinishResult = 42;

// The test's template: an edit field first in the focus order, a combo box, a list view and three
// buttons; extraOk / extraFinish are added to the OK and Finish buttons' properties.
std::string DialogForm(const std::string& extraOk = std::string(),
                       const std::string& extraFinish = std::string()) {
  return UiForm(
      "Test dialog", 300, 200,
      UiControl("QLineEdit", kEditId, 10, 10, 200, 22) +
          UiControl("QComboBox", kComboId, 10, 40, 200, 22) +
          UiControl("QTreeWidget", kListId, 10, 70, 200, 80) +
          UiControl("QPushButton", IDOK, 10, 160, 80, 24, UiText("OK") + extraOk) +
          UiControl("QPushButton", IDCANCEL, 100, 160, 80, 24, UiText("Cancel")) +
          UiControl("QPushButton", kFinishId, 190, 160, 80, 24, UiText("Finish") + extraFinish));
}

const std::string kDefault = "<property name=\"default\"><bool>true</bool></property>";
const std::string kDisabled = "<property name=\"enabled\"><bool>false</bool></property>";

// A dialog that records what the framework calls on it. Its public fields are either outcomes for
// a test to read or switches, such as m_bInitResult, m_bEatEnter and m_onInit, to be set before
// Create or DoModal.
class TestDialog : public CDialog {
 public:
  explicit TestDialog(UINT nID = kDialogId) : CDialog(nID) {}

  // Runs in both directions: m_bSaveAndValidate is true when controls are read into members and
  // false when members are written to controls. The control bindings are requested on each pass,
  // so the bound flags describe the latest exchange and binding a control twice has to succeed.
  void DoDataExchange(CDataExchange* pDX) override {
    m_events.push_back(pDX->m_bSaveAndValidate ? "save" : "load");
    m_bComboBound = DDX_Control(pDX, kComboId, m_combo);
    m_bListBound = DDX_Control(pDX, kListId, m_list);
    m_bAbsentBound = DDX_Control(pDX, kAbsentId, m_absent);
    DDX_Text(pDX, kEditId, m_strText);
    // Copied after the DDX calls, since the exchange object collects the ids it could not find
    // while they run.
    m_missingIds = pDX->GetMissingIds();
  }

  BOOL OnInitDialog() override {
    // The base call comes first, so whatever it does is logged ahead of "init" and the handles
    // read below are those a derived dialog would see at this point.
    CDialog::OnInitDialog();
    m_events.push_back("init");
    m_bBoundAtInit = m_combo.m_hWnd != nullptr && m_list.m_hWnd != nullptr;
    if (m_onInit) m_onInit(this);
    // The return value decides the starting focus: TRUE hands it to the first control, FALSE
    // leaves it where the handler put it.
    return m_bInitResult;
  }
  void OnOK() override {
    // Logged before the base call, so the entry is present even though that call saves the data
    // and ends the dialog.
    m_events.push_back("ok");
    CDialog::OnOK();
  }
  void OnCancel() override {
    m_events.push_back("cancel");
    CDialog::OnCancel();
  }
  // Returning TRUE consumes the key, so the dialog's own Enter handling does not see it. Only
  // Enter is taken, and only when the switch is on; everything else goes to the base class, which
  // keeps Escape working.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (m_bEatEnter && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
      m_events.push_back("pretranslate enter");
      return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
  }

  // Gives the Qt widget behind a control id, for QTest to send input to, or null if the dialog has
  // no such control.
  QWidget* Control(int nID) {
    CWnd* pControl = GetDlgItem(nID);
    return pControl ? pControl->GetWidget() : nullptr;
  }

  CComboBox m_combo;
  CListCtrl m_list;
  CWnd m_absent;
  BOOL m_bComboBound = FALSE;
  BOOL m_bListBound = FALSE;
  // Starts TRUE, the opposite of the expected outcome, so a FALSE seen later proves that the
  // exchange ran and reported the failure.
  BOOL m_bAbsentBound = TRUE;
  bool m_bBoundAtInit = false;
  std::vector<int> m_missingIds;
  std::string m_strText = "initial";
  std::vector<std::string> m_events;
  BOOL m_bInitResult = TRUE;
  bool m_bEatEnter = false;
  std::function<void(TestDialog*)> m_onInit;

 private:
  // Ends the dialog without passing through OnOK or OnCancel, so neither is logged and the result
  // is the handler's own number.
  void OnFinish() { EndDialog(kFinishResult); }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_BN_CLICKED(kFinishId, OnFinish)
END_MESSAGE_MAP()

bool Contains(const std::vector<std::string>& events, const std::string& event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

// Runs the dialog modally and does `action` once its loop runs. A guard ends a dialog that the
// action failed to end, so that a broken case fails instead of hanging.
INT_PTR RunModal(TestDialog& dialog, const std::function<void(TestDialog&)>& action) {
  QObject scope;  // a dialog that never ran its loop takes the action with it
  // The zero timer fires once an event loop runs, which is the one DoModal starts. The action is
  // copied into the lambda, while the dialog is held by reference and has to outlive the loop.
  QTimer::singleShot(0, &scope, [&dialog, action] { action(dialog); });
  QTimer guard;
  guard.setSingleShot(true);
  // -99 is a result no case expects, so a dialog ended by the guard after 10 seconds shows up as a
  // wrong return value.
  QObject::connect(&guard, &QTimer::timeout, [&dialog] { dialog.EndDialog(-99); });
  guard.start(10000);
  return dialog.DoModal();
}

class DialogTest : public ::testing::Test {
 protected:
  DialogTest() { m_module.Add(RT_DIALOG, kDialogId, DialogForm()); }
  CFakeResourceModule m_module;
};

TEST_F(DialogTest, AModelessDialogIsMadeBoundAndInitialisedButNotShown) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(kDialogId));
  ASSERT_NE(dialog.GetWidget(), nullptr);
  EXPECT_TRUE(dialog.GetWidget()->isWindow()) << "a null parent is the desktop";
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_EQ(dialog.GetWindowText(), "Test dialog");
  EXPECT_FALSE(dialog.IsModal());

  // The exact list matters: one exchange towards the controls, then initialisation, with no save
  // and no second load.
  EXPECT_EQ(dialog.m_events, (std::vector<std::string>{"load", "init"}));
  EXPECT_TRUE(dialog.m_bBoundAtInit) << "controls are bound before OnInitDialog";
  EXPECT_TRUE(dialog.m_bComboBound);
  EXPECT_EQ(dialog.m_combo.GetWidget(), dialog.Control(kComboId));
  EXPECT_TRUE(dialog.m_bListBound);
  EXPECT_EQ(dialog.m_list.GetWidget(), dialog.Control(kListId));
  // The handle must map back to the dialog's own member object and not to some other wrapper for
  // the same widget.
  EXPECT_EQ(CWnd::FromHandlePermanent(dialog.m_combo.m_hWnd), &dialog.m_combo);

  EXPECT_FALSE(dialog.m_bAbsentBound);
  EXPECT_EQ(dialog.m_absent.m_hWnd, nullptr);
  EXPECT_EQ(dialog.m_missingIds, (std::vector<int>{kAbsentId}));
  EXPECT_EQ(dialog.GetDlgItem(kAbsentId), nullptr);

  auto* pEdit = qobject_cast<QLineEdit*>(dialog.Control(kEditId));
  ASSERT_NE(pEdit, nullptr);
  EXPECT_EQ(pEdit->text(), QStringLiteral("initial")) << "data went to the controls";

  pEdit->setText(QStringLiteral("typed"));
  // TRUE runs the exchange in the saving direction, which brings the typed text from the edit
  // field into m_strText.
  EXPECT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_strText, "typed");
  EXPECT_TRUE(dialog.m_bComboBound) << "a second exchange keeps the binding";
  EXPECT_FALSE(dialog.Create(kDialogId)) << "the window exists already";
}

TEST_F(DialogTest, TemplatesThatCannotBeMadeFailCreateAndDoModal) {
  m_module.Add(RT_DIALOG, 601, "<ui version=\"4.0\"><widget class=\"QWidget\"");
  m_module.Add(RT_DIALOG, 602,
               UiForm("x", 100, 100, UiControl("CRichEditView", 1002, 0, 0, 10, 10)));
  const struct {
    const char* name;
    UINT nID;
  } cases[] = {{"unknown number", 999}, {"malformed XML", 601}, {"unknown class", 602}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog modeless(c.nID);
    EXPECT_FALSE(modeless.Create());
    EXPECT_EQ(modeless.m_hWnd, nullptr);
    EXPECT_FALSE(modeless.GetLastErrorText().empty());
    EXPECT_TRUE(modeless.m_events.empty()) << "no exchange or OnInitDialog without a window";

    TestDialog modal(c.nID);
    EXPECT_EQ(modal.DoModal(), -1);
    EXPECT_TRUE(modal.m_events.empty());
  }
}

TEST_F(DialogTest, AModalDialogEndsWithWhatEndedIt) {
  const struct {
    const char* name;
    std::function<void(TestDialog&)> action;
    INT_PTR nExpected;
    // A log entry that must be present. The EndDialog case has no handler entry of its own, so it
    // names "init", which is logged by any dialog that got as far as initialising.
    const char* handler;
    // The text expected after OK. Only the first case types anything; the others keep the member's
    // starting value.
    const char* savedText = "initial";
  } cases[] = {
      {"Enter in the edit field",
       [](TestDialog& d) {
         auto* pEdit = qobject_cast<QLineEdit*>(d.Control(kEditId));
         // Typed before Enter is sent, so that "sent" can reach m_strText only if OK saves the
         // controls.
         pEdit->setText(QStringLiteral("sent"));
         QTest::keyClick(pEdit, Qt::Key_Return);
       },
       IDOK, "ok", "sent"},
      {"Escape", [](TestDialog& d) { QTest::keyClick(d.Control(kEditId), Qt::Key_Escape); },
       IDCANCEL, "cancel"},
      {"the close box", [](TestDialog& d) { d.GetWidget()->close(); }, IDCANCEL, "cancel"},
      {"WM_CLOSE", [](TestDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL, "cancel"},
      {"the OK button", [](TestDialog& d) { QTest::mouseClick(d.Control(IDOK), Qt::LeftButton); },
       IDOK, "ok"},
      {"the Cancel button",
       [](TestDialog& d) { QTest::mouseClick(d.Control(IDCANCEL), Qt::LeftButton); }, IDCANCEL,
       "cancel"},
      {"a handler's EndDialog",
       [](TestDialog& d) { QTest::mouseClick(d.Control(kFinishId), Qt::LeftButton); },
       kFinishResult, "init"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    // Qt clears a QPointer when its widget is deleted, so this tells a destroyed window from one
    // that is merely hidden or detached.
    QPointer<QWidget> window;
    const INT_PTR nResult = RunModal(dialog, [&window, &c](TestDialog& d) {
      window = d.GetWidget();
      EXPECT_TRUE(d.IsModal());
      EXPECT_TRUE(d.IsWindowVisible());
      c.action(d);
    });
    EXPECT_EQ(nResult, c.nExpected);
    EXPECT_TRUE(Contains(dialog.m_events, c.handler));
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the window is gone when DoModal returns";
    EXPECT_TRUE(window.isNull());
    // Only OK promises to save, so the text is not compared for the other results.
    if (c.nExpected == IDOK) {
      EXPECT_EQ(dialog.m_strText, c.savedText) << "OnOK saved the controls";
    }
  }
}

TEST_F(DialogTest, EnterChoosesTheDefaultButtonAndADisabledOneTakesNothing) {
  m_module.Add(RT_DIALOG, 701, DialogForm(std::string(), kDefault));
  m_module.Add(RT_DIALOG, 702, DialogForm(kDisabled));
  {
    SCOPED_TRACE("default button other than OK");
    TestDialog dialog(701);
    EXPECT_EQ(RunModal(dialog,
                       [](TestDialog& d) { QTest::keyClick(d.Control(kEditId), Qt::Key_Return); }),
              kFinishResult);
  }
  {
    SCOPED_TRACE("OK disabled");
    TestDialog dialog(702);
    EXPECT_EQ(RunModal(dialog,
                       [](TestDialog& d) {
                         QTest::keyClick(d.Control(kEditId), Qt::Key_Return);
                         EXPECT_TRUE(d.IsWindowVisible()) << "Enter did nothing";
                         QTest::keyClick(d.Control(kEditId), Qt::Key_Escape);
                       }),
              IDCANCEL);
    EXPECT_FALSE(Contains(dialog.m_events, "ok"));
  }
}

TEST_F(DialogTest, PreTranslateMessageSeesTheKeyBeforeTheDialogDoes) {
  TestDialog dialog;
  dialog.m_bEatEnter = true;
  EXPECT_EQ(RunModal(dialog,
                     [](TestDialog& d) {
                       // Had Enter reached the dialog, the result would be IDOK; getting IDCANCEL
                       // shows that the second key ended it.
                       QTest::keyClick(d.Control(kEditId), Qt::Key_Return);
                       QTest::keyClick(d.Control(kEditId), Qt::Key_Escape);
                     }),
            IDCANCEL);
  EXPECT_TRUE(Contains(dialog.m_events, "pretranslate enter"));
  EXPECT_FALSE(Contains(dialog.m_events, "ok"));
}

TEST_F(DialogTest, EndDialogDuringOnInitDialogNeverRunsTheLoop) {
  TestDialog modal;
  // 3 is neither a button result used here nor the failure value, so DoModal must have passed on
  // what EndDialog was given during initialisation.
  modal.m_onInit = [](TestDialog* d) { d->EndDialog(3); };
  EXPECT_EQ(modal.DoModal(), 3);
  EXPECT_EQ(modal.m_hWnd, nullptr);

  TestDialog modeless;
  modeless.m_onInit = [](TestDialog* d) { d->EndDialog(3); };
  ASSERT_TRUE(modeless.Create());
  EXPECT_NE(modeless.m_hWnd, nullptr) << "a modeless dialog's owner destroys it";
  EXPECT_FALSE(modeless.IsWindowVisible());
}

TEST_F(DialogTest, AModalDialogWhoseWindowIsDestroyedEndsWithoutAResult) {
  TestDialog dialog;
  // Destroying the window is not a choice by the user, so neither OnOK nor OnCancel may run and
  // there is no result to return but -1.
  EXPECT_EQ(RunModal(dialog, [](TestDialog& d) { d.DestroyWindow(); }), -1);
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_FALSE(Contains(dialog.m_events, "ok"));
  EXPECT_FALSE(Contains(dialog.m_events, "cancel"));
}

// Deleting the object ends its loop; DoModal, back from the loop, touches nothing of it.
TEST_F(DialogTest, AModalDialogDeletedWhileItsLoopRunsEndsWithoutAResult) {
  auto* pDialog = new TestDialog;
  QPointer<QWidget> window;
  QObject scope;
  // Captures the pointer by value, as the lambda deletes the object through it. The window is
  // noted first, since the dialog cannot be asked for it afterwards.
  QTimer::singleShot(0, &scope, [pDialog, &window] {
    window = pDialog->GetWidget();
    delete pDialog;
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    ADD_FAILURE() << "the loop went on";
    // The guard cannot call EndDialog as RunModal does, because the dialog object may already be
    // deleted when it fires.
    QCoreApplication::exit(-99);  // leaves every running loop
  });
  guard.start(10000);
  // pDialog dangles once this returns, so the checks that follow use only the result and the
  // QPointer.
  EXPECT_EQ(pDialog->DoModal(), -1);
  // Deletions queued with deleteLater wait for an event loop, and none is running here, so they
  // are delivered by hand before the window is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST_F(DialogTest, TheFormsOwnStyleGivesTheCaptionItsButtons) {
  const struct {
    const char* name;
    DWORD dwStyle;
    bool bMinimize;
    bool bMaximize;
  } cases[] = {
      {"no style", 0, false, false},
      {"a sizing frame only", WS_THICKFRAME, false, false},
      {"a minimize box", WS_MINIMIZEBOX, true, false},
      {"both boxes and a sizing frame", WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME, true,
       true},
  };
  UINT nID = 800;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_module.Add(
        RT_DIALOG, ++nID,
        UiForm("styled", 200, 100,
               "<property name=\"windowStyle\" stdset=\"0\"><number>" + std::to_string(c.dwStyle) +
                   "</number></property>" + UiControl("QPushButton", IDOK, 10, 10, 80, 24)));
    TestDialog dialog(nID);
    ASSERT_TRUE(dialog.Create()) << dialog.GetLastErrorText();
    EXPECT_EQ(dialog.GetStyle() & c.dwStyle, c.dwStyle);
    const Qt::WindowFlags flags = dialog.GetWidget()->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.bMinimize);
    EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.bMaximize);
    if (c.bMinimize || c.bMaximize) {
      EXPECT_TRUE(flags & Qt::WindowTitleHint) << "the caption stays";
      EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << "and its close box";
    }
  }
}

TEST_F(DialogTest, EndingAModelessDialogHidesItAndItsOwnerDestroysIt) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  QTest::keyClick(dialog.Control(kEditId), Qt::Key_Escape);
  EXPECT_FALSE(dialog.IsWindowVisible());
  // Cancelling a modeless dialog only hides it. The handle stays valid, which is why the same
  // window can be shown and cancelled again below.
  EXPECT_NE(dialog.m_hWnd, nullptr);
  dialog.ShowWindow(SW_SHOW);
  dialog.SendMessage(WM_CLOSE);
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_EQ(std::count(dialog.m_events.begin(), dialog.m_events.end(), "cancel"), 2);
  EXPECT_TRUE(dialog.DestroyWindow());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The discussion window's way of closing: its cancel posts a close message, and its close
// handler lets the dialog's default processing run before destroying the window.
class SelfClosingDialog : public CDialog {
 public:
  SelfClosingDialog() : CDialog(kDialogId) {}
  int m_nCancels = 0;
  int m_nCloses = 0;
  void OnCancel() override {
    ++m_nCancels;
    CDialog::OnCancel();
    // Posting only queues the message, so this cancel returns before OnClose runs.
    PostMessage(WM_CLOSE);
  }

 private:
  // Escape makes cancel 1, which posts a close. That close comes here, and default processing
  // makes cancel 2, which posts another. DestroyWindow then removes the window before the second
  // message arrives, so closes stay at 1.
  void OnClose() {
    ++m_nCloses;
    // Has to precede DestroyWindow, because default processing needs the window to exist.
    CWnd::OnClose();
    DestroyWindow();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfClosingDialog, CDialog)
ON_WM_CLOSE()
END_MESSAGE_MAP()

TEST_F(DialogTest, ACancelThatPostsCloseEndsInOneDestroyedWindow) {
  SelfClosingDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.ShowWindow(SW_SHOW);
  QPointer<QWidget> window(dialog.GetWidget());
  QTest::keyClick(dialog.GetDlgItem(kEditId)->GetWidget(), Qt::Key_Escape);
  // The posted close needs the event queue to run. The loop stops as soon as the window is gone,
  // and five passes bound it if the window never goes.
  for (int n = 0; n < 5 && window; ++n) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  EXPECT_EQ(dialog.m_nCloses, 1) << "the second close message went to a window already gone";
  EXPECT_EQ(dialog.m_nCancels, 2) << "Escape, then the close message's default processing";
}

TEST_F(DialogTest, OnInitDialogDecidesWhereTheFocusStarts) {
  const struct {
    const char* name;
    BOOL bInitResult;
    int nFocusedId;
  } cases[] = {{"TRUE: the first control", TRUE, kEditId},
               {"FALSE: where OnInitDialog put it", FALSE, kComboId}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    dialog.m_bInitResult = c.bInitResult;
    // Both cases move the focus to the combo box, so only the return value of OnInitDialog can
    // explain where it ends up.
    dialog.m_onInit = [](TestDialog* d) { d->GetDlgItem(kComboId)->SetFocus(); };
    ASSERT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    dialog.GetWidget()->activateWindow();
    // Qt reports a focus widget only for the active window, so the check has to wait for
    // activation; a failure here is not a focus error.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.GetWidget()));
    EXPECT_EQ(QApplication::focusWidget(), dialog.Control(c.nFocusedId));
  }
}

}  // namespace
