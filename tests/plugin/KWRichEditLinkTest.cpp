// Link clicks in the display editor: a left-button release over a web or mail link opens it and
// leaves the user's selection alone; anything else a link may hold (a path, a file: address, a
// program) is never handed to the desktop, since a received message decides what its links say.
#include "tests/plugin/KWRichEditFixture.h"

#include <QTest>
#include <QTextEdit>

#include <cstring>
#include <string>
#include <vector>

namespace {

class KWRichEditLinkTest : public pvtest::KWRichEditTest {
 protected:
  // The link notification for the characters nStart..nEnd, as the control sends it to its
  // parent, which hands it back to the control first.
  void SendLink(UINT msg, LONG nStart, LONG nEnd) {
    ENLINK link{};
    link.nmhdr.hwndFrom = Edit().GetSafeHwnd();
    link.nmhdr.idFrom = pvtest::CEditorHost<CDiscussRichEdit>::kEditId;
    link.nmhdr.code = EN_LINK;
    link.msg = msg;
    link.chrg = CHARRANGE{nStart, nEnd};
    m_host.Parent().SendMessage(WM_NOTIFY, link.nmhdr.idFrom, reinterpret_cast<LPARAM>(&link));
  }
};

TEST_F(KWRichEditLinkTest, OnlyWebAndMailLinksAreOpened) {
  const struct {
    const char* lpszLink;
    const char* lpszOpened;  // null: nothing is opened
  } cases[] = {
      {"http://example.com/a?b=c", "http://example.com/a?b=c"},
      {"HTTPS://Example.com/", "HTTPS://Example.com/"},
      {"ftp://files.example.com/pub", "ftp://files.example.com/pub"},
      {"mailto:ann@example.com", "mailto:ann@example.com"},
      // A mail link may fill in the letter, never attach a local file to it.
      {"mailto:a@b.c?subject=hi", "mailto:a@b.c?subject=hi"},
      {"mailto:a@b.c?To=d@e.f&CC=g@h.i&bcc=j@k.l&Subject=x&body=y%26attach%3Dz",
       "mailto:a@b.c?To=d@e.f&CC=g@h.i&bcc=j@k.l&Subject=x&body=y%26attach%3Dz"},
      {"mailto:a@b.c?attach=/etc/passwd", nullptr},
      {"mailto:a@b.c?Attachment=x", nullptr},
      {"mailto:a@b.c?%61ttach=x", nullptr},
      {"mailto:a@b.c?subject=hi&ATTACH=/home/u/.ssh/id_rsa", nullptr},
      {"mailto:a@b.c?attach", nullptr},
      {"mailto:a@b.c?subject=x;attach=y", nullptr},
      {"mailto:a@b.c?subject", "mailto:a@b.c?subject"},
      {"mailto:a@b.c%3Fattach=x", nullptr},
      {"www.example.com/page", "http://www.example.com/page"},
      {"file:///usr/bin/xterm", nullptr},
      {"/usr/bin/xterm", nullptr},
      {"xterm", nullptr},
      {"javascript:alert(1)", nullptr},
      {"smb://server/share/run.sh", nullptr},
      {"http://", nullptr},
      {"www.", nullptr},
      {"http://example.com/ -e /bin/sh", nullptr},
  };
  for (const auto& c : cases) {
    const std::string strText = std::string("x ") + c.lpszLink + " y";
    m_host.SetText(strText.c_str(), 0);
    m_services.ClearCalls();

    SendLink(WM_LBUTTONUP, 2, 2 + static_cast<LONG>(std::strlen(c.lpszLink)));

    const std::vector<std::string> expected =
        c.lpszOpened
            ? std::vector<std::string>{std::string("ShellOpen(edit, ") + c.lpszOpened + ")"}
            : std::vector<std::string>{};
    EXPECT_EQ(ShellOpens(), expected) << c.lpszLink;
    EXPECT_EQ(m_services.WaitCursorDepth(), 0) << c.lpszLink;
  }
}

TEST_F(KWRichEditLinkTest, ClickKeepsTheSelectionAndOtherLinkEventsDoNothing) {
  m_host.SetText("see http://example.com now");
  Edit().SetSel(0, 3);
  const UINT others[] = {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_RBUTTONUP, WM_LBUTTONDBLCLK};
  for (const UINT msg : others) SendLink(msg, 4, 22);
  EXPECT_TRUE(ShellOpens().empty());

  SendLink(WM_LBUTTONUP, 4, 22);
  EXPECT_EQ(ShellOpens(), std::vector<std::string>{"ShellOpen(edit, http://example.com)"});
  const CHARRANGE cr = m_host.Selection();
  EXPECT_EQ(cr.cpMin, 0);
  EXPECT_EQ(cr.cpMax, 3);
}

// The whole path: automatic link detection marks the address, a click on it opens it.
TEST_F(KWRichEditLinkTest, ClickOnADetectedLinkOpensIt) {
  Edit().SetReadOnly(TRUE);
  Edit().SetEventMask(ENM_LINK);
  Edit().SetAutoURLDetect(TRUE);
  m_host.SetText("see http://example.com/x now");
  QApplication::processEvents();

  QTextEdit* pEdit = m_host.TextEdit();
  QTextCursor cursor(pEdit->document());
  cursor.setPosition(10);
  const QPoint pt = pEdit->cursorRect(cursor).center();
  QTest::mouseClick(pEdit->viewport(), Qt::LeftButton, {}, pt);
  QApplication::processEvents();

  EXPECT_EQ(ShellOpens(), std::vector<std::string>{"ShellOpen(edit, http://example.com/x)"});
}

}  // namespace
