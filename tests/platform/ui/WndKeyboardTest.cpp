// The keyboard as windows see it: a dialog's pre-translation comes before the mnemonics of its
// buttons, punctuation keys carry their key codes, a key without a code still types its
// character, and a top-level window hears the focus when it is activated.
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Wnd.h"
#include "tests/platform/ui/DialogForms.h"
#include "tests/support/FakeResourceModule.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

constexpr UINT kMnemonicDialogId = 110;

// A window like the discussion window: an input editor, and send and close buttons that carry the
// mnemonics S and C.
std::string MnemonicForm() {
  using pvtest::UiControl;
  using pvtest::UiText;
  return pvtest::UiForm(
      "Discussion", 390, 420,
      UiControl("QTextEdit", 1002, 6, 271, 376, 110) +
          UiControl(
              "QPushButton", IDOK, 226, 388, 75, 23,
              UiText("发送(&amp;S)") + "<property name=\"default\"><bool>true</bool></property>") +
          UiControl("QPushButton", IDCANCEL, 307, 388, 75, 23, UiText("关闭(&amp;C)")));
}

// The window takes Alt+S and Alt+C for itself when asked to.
class CMnemonicDialog : public CDialog {
 public:
  CMnemonicDialog() : CDialog(kMnemonicDialogId) {}
  bool bConsumeAltKeys = true;
  std::vector<std::string> events;
  std::vector<MSG> seen;

  // Records first, so consumed keys are counted too. A letter pressed with Alt arrives as
  // WM_SYSKEYDOWN, so a plain S is not taken here.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    seen.push_back(*pMsg);
    if (bConsumeAltKeys && pMsg->message == WM_SYSKEYDOWN &&
        (pMsg->wParam == 'S' || pMsg->wParam == 'C')) {
      events.push_back(pMsg->wParam == 'S' ? "alt s" : "alt c");
      return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
  }
  // Neither this nor OnCancel calls the base class, so the dialog stays open for the checks and
  // TearDown destroys it.
  void OnOK() override { events.push_back("ok"); }
  void OnCancel() override { events.push_back("cancel"); }

  // Each comparison adds 0 or 1, which makes the sum a count of matching messages.
  int Seen(UINT message, WPARAM wParam) const {
    int n = 0;
    for (const MSG& msg : seen) n += msg.message == message && msg.wParam == wParam;
    return n;
  }
  // Gives null for an id without a control, which the fixture then reports through its assertions.
  QWidget* Control(int nID) {
    CWnd* pControl = GetDlgItem(nID);
    return pControl != nullptr ? pControl->GetWidget() : nullptr;
  }
};

class MnemonicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_resources.Add(RT_DIALOG, kMnemonicDialogId, MnemonicForm());
    ASSERT_TRUE(m_dialog.Create()) << m_dialog.GetLastErrorText();
    m_dialog.ShowWindow(SW_SHOW);
    QWidget* pWindow = m_dialog.GetWidget();
    pWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
    m_pInput = m_dialog.Control(1002);
    m_pSend = qobject_cast<QPushButton*>(m_dialog.Control(1));
    m_pClose = qobject_cast<QPushButton*>(m_dialog.Control(2));
    ASSERT_NE(m_pInput, nullptr);
    ASSERT_NE(m_pSend, nullptr);
    ASSERT_NE(m_pClose, nullptr);
    m_pInput->setFocus();
  }
  void TearDown() override { m_dialog.DestroyWindow(); }

  pvtest::CFakeResourceModule m_resources;
  CMnemonicDialog m_dialog;
  QWidget* m_pInput = nullptr;
  QPushButton* m_pSend = nullptr;
  QPushButton* m_pClose = nullptr;
};

TEST_F(MnemonicTest, AltKeysTheWindowConsumesNeverPressItsButtons) {
  QTest::keyClick(m_pInput, Qt::Key_S, Qt::AltModifier);
  QTest::keyClick(m_pInput, Qt::Key_C, Qt::AltModifier);
  // A mnemonic presses its button at once and clicks it a moment later.
  EXPECT_FALSE(m_pSend->isDown());
  EXPECT_FALSE(m_pClose->isDown());
  EXPECT_EQ(m_dialog.events, (std::vector<std::string>{"alt s", "alt c"}));
  // Qt offers a key as a shortcut first and then as a key press. The count of 1 shows that the
  // window is not asked at both stages.
  EXPECT_EQ(m_dialog.Seen(WM_SYSKEYDOWN, 'S'), 1);
  EXPECT_EQ(m_dialog.Seen(WM_SYSKEYDOWN, 'C'), 1);

  // A plain key is asked once and still typed.
  QTest::keyClick(m_pInput, Qt::Key_X);
  EXPECT_EQ(m_dialog.Seen(WM_KEYDOWN, 'X'), 1);
  // Read through the property system, so the test need not know the class of the input control.
  EXPECT_EQ(QString(m_pInput->property("plainText").toString()), "x");
}

TEST_F(MnemonicTest, AnAltKeyTheWindowLeavesAloneStillClicksItsButton) {
  m_dialog.bConsumeAltKeys = false;
  QTest::keyClick(m_pInput, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(m_dialog.Seen(WM_SYSKEYDOWN, 'S'), 1);
  // The click follows the key press after a short delay, so the test waits for the event instead
  // of checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_dialog.events.empty(); }));
  EXPECT_EQ(m_dialog.events, (std::vector<std::string>{"ok"}));
}

// Records the keys (the Shift key aside) and characters an editor gets, and what its window is
// asked first.
class CTypingWnd : public CWnd {
 public:
  std::vector<WPARAM> keys;
  std::vector<WPARAM> chars;

 protected:
  // Shift is left out because QTest presses it as a key of its own. Otherwise ":" would record two
  // codes where the table has one. Default() passes the key on to the editor.
  void OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar != VK_SHIFT) keys.push_back(nChar);
    Default();
  }
  // Default() is what puts the character into the editor; recording alone would leave the field
  // empty.
  void OnChar(UINT nChar, UINT, UINT) {
    chars.push_back(nChar);
    Default();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTypingWnd, CWnd)
ON_WM_KEYDOWN()
ON_WM_CHAR()
END_MESSAGE_MAP()

class CAskedWnd : public CWnd {
 public:
  std::vector<WPARAM> asked;
  // Attached to the window above the editor. It only notes the key codes it is asked about, and
  // FALSE lets them continue to the editor.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam != VK_SHIFT) asked.push_back(pMsg->wParam);
    return FALSE;
  }
};

TEST(WndKeyCodes, PunctuationKeysCarryTheirCodesAndEveryTypedCharacterArrives) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* pszText;
    WPARAM nVirtKey;  // 0: the key has no code
  };
  // The code names the key and not the character: ";" and ":" share 0xBA, "=" and "+" share 0xBB.
  // The last row has no code and can only arrive as a character.
  const Case cases[] = {
      {Qt::Key_Semicolon, Qt::NoModifier, ";", 0xBA},
      {Qt::Key_Colon, Qt::ShiftModifier, ":", 0xBA},
      {Qt::Key_Equal, Qt::NoModifier, "=", 0xBB},
      {Qt::Key_Plus, Qt::ShiftModifier, "+", 0xBB},
      {Qt::Key_Comma, Qt::NoModifier, ",", 0xBC},
      {Qt::Key_Minus, Qt::NoModifier, "-", 0xBD},
      {Qt::Key_Period, Qt::NoModifier, ".", 0xBE},
      {Qt::Key_Slash, Qt::NoModifier, "/", 0xBF},
      {Qt::Key_QuoteLeft, Qt::NoModifier, "`", 0xC0},
      {Qt::Key_BracketLeft, Qt::NoModifier, "[", 0xDB},
      {Qt::Key_Backslash, Qt::NoModifier, "\\", 0xDC},
      {Qt::Key_BracketRight, Qt::NoModifier, "]", 0xDD},
      {Qt::Key_Apostrophe, Qt::NoModifier, "'", 0xDE},
      {Qt::Key_Space, Qt::NoModifier, " ", 0x20},
      {Qt::Key_section, Qt::NoModifier, "\xC2\xA7", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszText);
    // Windows are made anew for each case, so all recordings start empty.
    QWidget top;
    auto* pEdit = new QLineEdit(&top);
    CAskedWnd window;
    CTypingWnd editor;
    ASSERT_TRUE(window.Attach(&top));
    ASSERT_TRUE(editor.Attach(pEdit));
    top.show();
    // The section sign is two bytes in UTF-8 but one UTF-16 unit, 0xA7, so taking the first unit
    // below covers the whole character.
    const QString text = QString::fromUtf8(c.pszText);
    QTest::keyClick(pEdit, c.key, c.modifiers);
    // QTest types the key's own text; shifted keys are sent with theirs.
    if (pEdit->text().isEmpty()) {
      QTest::sendKeyEvent(QTest::Press, pEdit, c.key, text, c.modifiers);
      QTest::sendKeyEvent(QTest::Release, pEdit, c.key, text, c.modifiers);
    }
    EXPECT_EQ(pEdit->text(), text);
    EXPECT_EQ(editor.chars, (std::vector<WPARAM>{text.at(0).unicode()}));
    if (c.nVirtKey != 0) {
      // The editor and the window asked before it have to see the same code, once each.
      EXPECT_EQ(editor.keys, (std::vector<WPARAM>{c.nVirtKey}));
      EXPECT_EQ(window.asked, (std::vector<WPARAM>{c.nVirtKey}));
    } else {
      // A key without a code causes no key message and no question to the window, although its
      // character was typed above.
      EXPECT_TRUE(editor.keys.empty());
      EXPECT_TRUE(window.asked.empty());
    }
    editor.Detach();
    window.Detach();
  }
}

class CFocusWnd : public CWnd {
 public:
  int nSetFocus = 0;

 protected:
  // Counts and then hands the focus to the base class, so its normal handling still takes place.
  void OnSetFocus(CWnd* pOld) {
    ++nSetFocus;
    CWnd::OnSetFocus(pOld);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFocusWnd, CWnd)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

TEST(WndActivation, ATopLevelWindowHearsTheFocusOncePerActivation) {
  QWidget top;
  auto* pEdit = new QLineEdit(&top);
  CFocusWnd wnd;
  // Only the top-level widget gets a window object, so the count cannot include messages meant for
  // the edit field.
  ASSERT_TRUE(wnd.Attach(&top));
  QWidget other;
  other.move(400, 0);
  other.show();
  top.show();
  pEdit->setFocus();
  // The second round shows that the count grows with each activation and not just on the first
  // showing.
  for (int nActivation = 1; nActivation <= 2; ++nActivation) {
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    // Delivers what is still pending, so a repeated focus message would be counted before the
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd.nSetFocus, nActivation);
    EXPECT_EQ(QApplication::focusWidget(), pEdit);  // the child keeps the keyboard
    // Takes the activation away, since activating a window that is already active would bring no
    // new message.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  }
  wnd.Detach();
}

}  // namespace
