// The menu document: a well-formed one read into its tree, and every way of breaking one refused
// with a reason and nothing half-read left behind.
#include "platform/ui/dialogs/MenuDocument.h"
#include "platform/ui/kernel/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hands over the bytes with their length, so the parser cannot count on a terminator.
bool Parse(const std::string& document, std::vector<CMenuEntry>* pEntries,
           std::string* pError = nullptr) {
  return ParseMenuDocument(reinterpret_cast<const BYTE*>(document.data()),
                           static_cast<UINT>(document.size()), pEntries, pError);
}

TEST(MenuDocumentTest, ReadsPopupsItemsSeparatorsAndFlagsInOrder) {
  const std::string document = R"xml(<?xml version="1.0" encoding="UTF-8"?>
    <!-- a comment -->
    <menu>
      <popup text="编辑(&amp;E)">
        <item id="57635" text="剪切"/>
        <separator/>
        <item id="2" text="grey" grayed="true"/>
        <item id="3" text="off" disabled="true" checked="false"/>
        <item id="4" text="on" checked="true"/>
        <popup text="更多" grayed="true">
          <item id="65535" text=""/>
        </popup>
      </popup>
      <item id="9" text="bar item"/>
    </menu>)xml";
  std::vector<CMenuEntry> bar;
  std::string error;
  ASSERT_TRUE(Parse(document, &bar, &error)) << error;
  ASSERT_EQ(bar.size(), 2u);
  // A reference into bar, valid as long as bar is left alone.
  const CMenuEntry& edit = bar[0];
  EXPECT_EQ(edit.eKind, CMenuEntry::EKind::Popup);
  EXPECT_EQ(edit.strText, "编辑(&E)");
  ASSERT_EQ(edit.children.size(), 6u);
  using K = CMenuEntry::EKind;
  // The expected children in document order. Separators and pop-ups carry id 0, and an attribute
  // set to "false" adds no flag, as item 3 shows.
  const struct {
    K eKind;
    UINT nID;
    const char* szText;
    UINT nFlags;
  } kExpected[] = {
      {K::Item, 57635, "剪切", 0},     {K::Separator, 0, "", 0},
      {K::Item, 2, "grey", MF_GRAYED}, {K::Item, 3, "off", MF_DISABLED},
      {K::Item, 4, "on", MF_CHECKED},  {K::Popup, 0, "更多", MF_GRAYED},
  };
  // The count of six was asserted above, so every index into children is valid.
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(edit.children[i].eKind, kExpected[i].eKind);
    EXPECT_EQ(edit.children[i].nID, kExpected[i].nID);
    EXPECT_EQ(edit.children[i].strText, kExpected[i].szText);
    EXPECT_EQ(edit.children[i].nFlags, kExpected[i].nFlags);
  }
  ASSERT_EQ(edit.children[5].children.size(), 1u);
  // 65535 is the highest id accepted, and an empty text is allowed; one more is refused in the
  // test below.
  EXPECT_EQ(edit.children[5].children[0].nID, 65535u);
  EXPECT_EQ(bar[1].eKind, CMenuEntry::EKind::Item);
  EXPECT_EQ(bar[1].nID, 9u);
}

// Wraps a single item in nDepth pop-ups; the root is not counted. Nested(2) gives menu, popup,
// popup, item.
std::string Nested(int nDepth) {
  std::string document = "<menu>";
  for (int i = 0; i < nDepth; ++i) document += "<popup text=\"p\">";
  document += "<item id=\"1\" text=\"deep\"/>";
  for (int i = 0; i < nDepth; ++i) document += "</popup>";
  return document + "</menu>";
}

// The pop-up around them is an entry too, so the document holds nCount + 1 entries.
// ManyItems(kMaxMenuEntries) is thus one over the limit and ManyItems(kMaxMenuEntries - 1) exactly
// on it.
std::string ManyItems(int nCount) {
  std::string document = "<menu><popup text=\"p\">";
  for (int i = 0; i < nCount; ++i) document += "<separator/>";
  return document + "</popup></menu>";
}

// Each case breaks one rule and leaves the rest of the document as plain as possible, so that a
// refusal points to that rule. A new rule of the parser wants a case here.
TEST(MenuDocumentTest, RefusesMalformedDocuments) {
  // One byte over the limit; each 'x' is a single byte.
  const std::string kLongText(kMaxMenuTextBytes + 1, 'x');
  const struct {
    const char* szWhy;
    std::string document;
  } kCases[] = {
      {"empty", ""},
      {"not XML", "menu"},
      {"cut short", "<menu><popup text=\"p\"><item id=\"1\" text=\"i\"/>"},
      {"another root", "<menubar/>"},
      {"two roots", "<menu/><menu/>"},
      {"text after the root", "<menu/>trailing"},
      {"attribute on the root", "<menu id=\"1\"/>"},
      {"unknown element", "<menu><popup text=\"p\"><entry/></popup></menu>"},
      {"unknown attribute", "<menu><item id=\"1\" text=\"i\" colour=\"red\"/></menu>"},
      {"item without id", "<menu><item text=\"i\"/></menu>"},
      {"id 0", "<menu><item id=\"0\" text=\"i\"/></menu>"},
      {"id over 65535", "<menu><item id=\"65536\" text=\"i\"/></menu>"},
      {"id not a number", "<menu><item id=\"12a\" text=\"i\"/></menu>"},
      {"negative id", "<menu><item id=\"-1\" text=\"i\"/></menu>"},
      {"pop-up with an id", "<menu><popup id=\"1\" text=\"p\"/></menu>"},
      {"flag not true or false", "<menu><item id=\"1\" text=\"i\" grayed=\"yes\"/></menu>"},
      {"text inside an item", "<menu><item id=\"1\" text=\"i\">words</item></menu>"},
      {"element inside an item", "<menu><item id=\"1\" text=\"i\"><separator/></item></menu>"},
      {"text between entries", "<menu><popup text=\"p\">loose</popup></menu>"},
      {"separator with attributes", "<menu><separator id=\"1\"/></menu>"},
      {"text too long", "<menu><item id=\"1\" text=\"" + kLongText + "\"/></menu>"},
      {"nested too deep", Nested(kMaxMenuDepth + 1)},
      {"too many entries", ManyItems(kMaxMenuEntries)},
      {"a DTD", "<!DOCTYPE menu [<!ENTITY e \"x\">]><menu><item id=\"1\" text=\"&e;\"/></menu>"},
  };
  for (const auto& c : kCases) {
    // Names the case in the output, since the failing lines are the same for the whole table.
    SCOPED_TRACE(c.szWhy);
    // Starts with one entry, so finding the vector empty afterwards proves that a failed parse
    // clears it instead of leaving it untouched.
    std::vector<CMenuEntry> entries(1);
    std::string error;
    EXPECT_FALSE(Parse(c.document, &entries, &error));
    EXPECT_TRUE(entries.empty());
    // Every refusal has to come with a reason, not just a false.
    EXPECT_FALSE(error.empty());
  }
  // Just inside the limits.
  std::vector<CMenuEntry> entries;
  // Exactly at the limit of depth, where the table above went one level further. No error string
  // is passed, which the parser has to accept.
  EXPECT_TRUE(Parse(Nested(kMaxMenuDepth), &entries));
  EXPECT_TRUE(Parse(ManyItems(kMaxMenuEntries - 1), &entries));
  // A null pointer is refused even though the size claims ten bytes.
  EXPECT_FALSE(ParseMenuDocument(nullptr, 10, &entries));
  const std::string big(kMaxMenuDocumentBytes + 1, ' ');
  EXPECT_FALSE(Parse(big, &entries));
}

}  // namespace
