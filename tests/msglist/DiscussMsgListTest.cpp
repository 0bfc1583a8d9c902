// The discussion's message list: what each stored item shows as its heading and its text.
#include "plugin/DiscussMsgList.h"

#include "tests/msglist/MsgListFixture.h"

#include <QTest>
#include <QWidget>

#include <cstring>
#include <limits>
#include <string>

namespace pvtest {
namespace {

class DiscussMsgListTest : public MsgListFixture {
 protected:
  // Closes the window while the dialog and the fixture's host are both still alive.
  ~DiscussMsgListTest() override { m_dlg.DestroyWindow(); }

  // Lists the discussion with the list's window made (set-up fetches the host's modules).
  void List() {
    // A failure here leaves only this helper, not the test that called it, so the tests check the
    // row count themselves.
    ASSERT_TRUE(m_dlg.ShowList(nullptr, FALSE)) << m_dlg.GetLastErrorText();
    m_dlg.LoadList(&m_id);
  }
  // The row must exist, as the pointer is dereferenced unchecked. Callers assert the entry count
  // first.
  const MsgListItem& Entry(int nRow) { return *m_dlg.GetListBox().GetEntry(nRow); }

  CDiscussMsgList m_dlg;
};

// A missing name leaves the brackets empty instead of dropping them, and only an item with no text
// at all loses its heading.
TEST_F(DiscussMsgListTest, TheHeadingIsTheTimeAndTheSendersName) {
  m_host.UserInfo().AddUser("88.0.1", 88, "guest");
  m_host.UserInfo().AddUser("89.0.1", 89, "");
  m_host.UserInfo().AddUser("90.0.1", 90, "");
  std::memset(m_host.UserInfo().users["90.0.1"].szName, 'n', 16);  // no zero in its field
  struct Case {
    const char* name;
    Message message;
    // A date that cannot be converted leaves its part empty but keeps the space after it, hence "
    // (guest)".
    const char* title;
    const char* text;
  } cases[] = {
      {"a known sender", {"hello", "88.0.1"}, "2004-03-05 14:07:09 (guest)", "hello"},
      {"an empty display name", {"hi", "89.0.1"}, "2004-03-05 14:07:09 ()", "hi"},
      {"a sender the host cannot resolve", {"hey", "77.0.1"}, "2004-03-05 14:07:09 ()", "hey"},
      {"a full name field", {"yo", "90.0.1"}, "2004-03-05 14:07:09 (nnnnnnnnnnnnnnnn)", "yo"},
      {"a later date",
       {"late", "88.0.1", {2026, 12, 0, 31, 23, 59, 58, 0}},
       "2026-12-31 23:59:58 (guest)",
       "late"},
      {"a date that is no number",
       {"nan", "88.0.1", {}, false, std::numeric_limits<double>::quiet_NaN()},
       " (guest)",
       "nan"},
      {"a date past the calendar's end", {"far", "88.0.1", {}, false, 1e300}, " (guest)", "far"},
      {"no text: no heading either", {"", "88.0.1", {}, true}, "", ""},
      {"an empty text still has its heading", {"", "88.0.1"}, "2004-03-05 14:07:09 (guest)", ""},
  };
  // Stored oldest first: the list shows the newest first.
  for (const Case& c : cases) Store(c.message);
  List();
  const int nCount = static_cast<int>(std::size(cases));
  ASSERT_EQ(m_dlg.GetListBox().GetEntryCount(), nCount) << "every item gets a row";
  for (int n = 0; n < nCount; ++n) {
    // Turns the newest-first row into the case stored for it: with nine cases, row 0 is cases[8]
    // and row 8 is cases[0].
    const Case& c = cases[nCount - 1 - n];
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(Entry(n).szTitle, c.title);
    EXPECT_STREQ(Entry(n).szText, c.text);
  }
}

// Two limits apply, one in bytes and one in characters. Latin text reaches the 64 characters
// first; Chinese text stops at 42, because 127 / 3 leaves one byte over.
TEST_F(DiscussMsgListTest, ALongTextIsCutToWholeCharactersBeforeItIsShortened) {
  const std::string kHan = "\xE4\xB8\xAD";  // 中, three bytes
  struct Case {
    const char* name;
    std::string text;
    // Line breaks vanish without a space in their place, so two lines run together, while spaces
    // at both ends are trimmed.
    std::string shown;
  } cases[] = {
      // 127 bytes are copied; the list keeps 64 characters of them.
      {"300 bytes of Latin text", Repeat("0123456789", 30), Repeat("0123456789", 6) + "0123"},
      // 127 bytes hold 42 whole characters of three bytes: none is cut in half.
      {"300 bytes of Chinese text", Repeat(kHan, 100), Repeat(kHan, 42)},
      {"a text made of line breaks and spaces", "\r\n   \r\n  ", ""},
      {"a message over several lines", "  first line\r\nsecond line\r\n", "first linesecond line"},
  };
  for (const Case& c : cases) Store(c.text);
  List();
  const int nCount = static_cast<int>(std::size(cases));
  ASSERT_EQ(m_dlg.GetListBox().GetEntryCount(), nCount);
  for (int n = 0; n < nCount; ++n) {
    // Rows run against the order of storing, so row 0 is the last case.
    const Case& c = cases[nCount - 1 - n];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::string(Entry(n).szText), c.shown);
  }
}

TEST_F(DiscussMsgListTest, WithoutTheUserModuleNamesAreEmpty) {
  // Must come before List, since showing the list is what fetches the modules.
  m_host.RemoveModule(GUID_HostUserInfo);
  // The sender is known to the fake, so the empty name can only come from the missing module.
  m_host.UserInfo().AddUser("88.0.1", 88, "guest");
  Store("hello");
  List();
  EXPECT_EQ(m_dlg.GetHostUserInfo(), nullptr);
  ASSERT_EQ(m_dlg.GetListBox().GetEntryCount(), 1);
  EXPECT_STREQ(Entry(0).szTitle, "2004-03-05 14:07:09 ()");
}

}  // namespace
}  // namespace pvtest
