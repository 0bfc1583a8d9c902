// Scripts are read whole first: what each command takes, and the line and reason of what it
// refuses.
#include "host/script/ScriptParser.h"
#include "kestrum/Records.h"

#include <gtest/gtest.h>

namespace {

TEST(ScriptParserTest, CommandsAreReadWithTheirArguments) {
  std::string error;
  const auto commands = ParseScript(
      "signin 4242\n"
      "# a comment\n"
      "\n"
      "user 10001 \"张 伟\" \"研发部\" face 3 state away\n"
      "user 10002 Bob\n"
      "discussion talk \"a \\\"title\\\"\" members 4242,10001 option 0\n"
      "say-file talk 10001 \"t\" \"r.txt\" \"line\\nline\" after 250\n"
      "say {11111111-2222-3333-4444-555555555555} 10001 hi\n"
      "answer -1000\n"
      "print queue talk\n"
      "expect \"from 10001\"\n",
      &error);
  ASSERT_TRUE(commands) << error;
  ASSERT_EQ(commands->size(), 9u);
  const CScriptCommand& user = (*commands)[1];
  EXPECT_EQ(user.kind, CScriptCommand::kUser);
  EXPECT_EQ(user.nLine, 4);
  EXPECT_EQ(user.text, "张 伟");
  EXPECT_EQ(user.second, "研发部");
  EXPECT_TRUE(user.bHasFace && user.bHasState);
  EXPECT_EQ(user.nFace, 3);
  EXPECT_EQ(user.nState, kStateAway);
  EXPECT_FALSE((*commands)[2].bHasSecond);
  const CScriptCommand& discussion = (*commands)[3];
  EXPECT_EQ(discussion.text, "a \"title\"");
  EXPECT_EQ(discussion.members, (std::vector<int32_t>{4242, 10001}));
  EXPECT_EQ(discussion.nOption, 0);
  const CScriptCommand& file = (*commands)[4];
  EXPECT_EQ(file.discussion, discussion.discussion) << "the label names the discussion";
  EXPECT_EQ(file.content, "line\nline");
  EXPECT_EQ(file.nMs, 250);
  EXPECT_EQ((*commands)[5].discussion, GuidLiteral("{11111111-2222-3333-4444-555555555555}"));
  EXPECT_EQ((*commands)[6].nCode, -1000);
}

TEST(ScriptParserTest, WindowCommandsNameTheirDiscussionAndWhatTheyTouch) {
  std::string error;
  const auto commands = ParseScript(
      "discussion talk \"t\" members 4242,10001\n"
      "open talk\n"
      "type talk \"hello there\"\n"
      "attach talk /tmp/some file\n"
      "attach talk \"/tmp/a file\"\n"
      "press talk send\n"
      "print window talk members\n"
      "close talk\n",
      &error);
  EXPECT_FALSE(commands) << "an unquoted path with a blank is two words";
  EXPECT_EQ(error, "line 4: unexpected file");
  const auto good = ParseScript(
      "discussion talk \"t\" members 4242,10001\n"
      "open talk\n"
      "type talk \"hello there\"\n"
      "attach talk \"/tmp/a file\"\n"
      "press talk send\n"
      "print window talk members\n"
      "close talk\n",
      &error);
  ASSERT_TRUE(good) << error;
  ASSERT_EQ(good->size(), 7u);
  const GUID talk = (*good)[0].discussion;
  const CScriptCommand::Kind kinds[] = {CScriptCommand::kOpen, CScriptCommand::kType,
                                        CScriptCommand::kAttach, CScriptCommand::kPress,
                                        CScriptCommand::kPrintWindow, CScriptCommand::kClose};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ((*good)[i + 1].kind, kinds[i]) << i;
    EXPECT_EQ((*good)[i + 1].discussion, talk) << i;
  }
  EXPECT_EQ((*good)[2].text, "hello there");
  EXPECT_EQ((*good)[3].text, "/tmp/a file");
  EXPECT_EQ((*good)[4].part, "send");
  EXPECT_EQ((*good)[5].part, "members");
}

// A script shipped with its files names them from its own folder, whatever the working folder.
TEST(ScriptParserTest, AFileToAttachIsReadFromTheScriptsFolder) {
  const std::string script =
      "discussion talk \"t\" members 4242,10001\n"
      "attach talk notes.txt\n"
      "attach talk \"sub/a file\"\n"
      "attach talk /tmp/abs.txt\n";
  const struct {
    const char* szFolder;
    const char* szPaths[3];
  } cases[] = {
      {"/opt/demo/", {"/opt/demo/notes.txt", "/opt/demo/sub/a file", "/tmp/abs.txt"}},
      {"/opt/demo", {"/opt/demo/notes.txt", "/opt/demo/sub/a file", "/tmp/abs.txt"}},
      {"share/demo/", {"share/demo/notes.txt", "share/demo/sub/a file", "/tmp/abs.txt"}},
      {"", {"notes.txt", "sub/a file", "/tmp/abs.txt"}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto commands = ParseScript(script, &error, c.szFolder);
    ASSERT_TRUE(commands) << error;
    ASSERT_EQ(commands->size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ((*commands)[i + 1].text, c.szPaths[i]) << "folder " << c.szFolder;
  }
}

TEST(ScriptParserTest, MainWindowCommandsAndTheLabelANewDiscussionGets) {
  std::string error;
  const auto commands = ParseScript(
      "main state away\n"
      "main size 900 600\n"
      "main new \"新话题\" members 10001,10002 as fresh\n"
      "main open fresh\n"
      "main new cancel\n"
      "print main discussions\n",
      &error);
  ASSERT_TRUE(commands) << error;
  ASSERT_EQ(commands->size(), 6u);
  EXPECT_EQ((*commands)[0].kind, CScriptCommand::kMainState);
  EXPECT_EQ((*commands)[0].nState, kStateAway);
  EXPECT_EQ((*commands)[1].nWidth, 900);
  EXPECT_EQ((*commands)[1].nHeight, 600);
  const CScriptCommand& made = (*commands)[2];
  EXPECT_EQ(made.kind, CScriptCommand::kMainNew);
  EXPECT_EQ(made.text, "新话题");
  EXPECT_EQ(made.members, (std::vector<int32_t>{10001, 10002}));
  EXPECT_TRUE(made.bLabel);
  EXPECT_EQ((*commands)[3].discussion, made.discussion) << "the label names what main new made";
  EXPECT_EQ((*commands)[4].part, "cancel");
  EXPECT_FALSE((*commands)[4].bLabel);
  EXPECT_EQ((*commands)[5].part, "discussions");
}

TEST(ScriptParserTest, AnUnknownCommandOrABadArgumentNamesItsLine) {
  std::string members = "discussion big \"x\" members ";
  for (uint32_t i = 1; i <= kDiscussMemberCapacity + 1; ++i) members += std::to_string(i) + ",";
  const struct {
    std::string script;
    const char* szError;
  } cases[] = {
      {"user 1 a\nfly 3\n", "line 2: unknown command fly"},
      {"user 0 a\n", "line 1: 0 is not a user number"},
      {"user 1 a face 12\n", "line 1: 12 is not a face (0 to 11)"},
      {"user 1 a state asleep\n", "line 1: asleep is not online, away or offline"},
      {"user 1 \"a\n", "line 1: a quoted text is not closed"},
      {"say talk 1 hi\n", "line 1: no discussion is named talk"},
      {"say {1234} 1 hi\n", "line 1: {1234} is not a GUID"},
      {"discussion t \"x\" members 1,b\n", "line 1: b is not a user number"},
      {members, "line 1: a discussion has at most 10240 members"},
      {"discussion t \"x\"\n", "line 1: members is missing"},
      {"wait 600001\n", "line 1: 600001 is not a wait in milliseconds (0 to 600000)"},
      {"answer -1\n", "line 1: -1 is not a done code of the host (0, -2 to -7, -1000)"},
      {"answer -8\n", "line 1: -8 is not a done code of the host (0, -2 to -7, -1000)"},
      {"print everything\n",
       "line 1: print knows user, discussion, queue, messages, count, sent, window and main, not "
       "everything"},
      {"print main windows\n",
       "line 1: print main knows self, contacts, discussions, status, layout and frame, not windows"},
      {"main fly\n", "line 1: main knows state, open, new, size and picture, not fly"},
      {"main state busy\n", "line 1: busy is not online, away or offline"},
      {"main size 199 500\n", "line 1: 199 is not a width (200 to 16384)"},
      {"main size 800\n", "line 1: a height is missing"},
      {"main open talk\n", "line 1: no discussion is named talk"},
      {"main new \"t\"\n", "line 1: members is missing"},
      {"main new cancel now\n", "line 1: unexpected now"},
      {"main picture \"\"\n", "line 1: the file is empty"},
      {"main picture a.png beside nowhere\n", "line 1: no discussion is named nowhere"},
      {"discussion t \"x\" members 1\nmain new \"t\" members 2 as t\n", "line 2: t is no new label"},
      {"main new \"t\" members 2 as {11111111-2222-3333-4444-555555555555}\n",
       "line 1: {11111111-2222-3333-4444-555555555555} is no new label"},
      {"discussion t \"x\" members 1\nprint window t colours\n",
       "line 2: print window knows display, lines, members, title, editor and boxes, not colours"},
      {"discussion t \"x\" members 1\npress t cancel\n", "line 2: press knows send and close, not cancel"},
      {"discussion t \"x\" members 1\nattach t \"\"\n", "line 2: the file is empty"},
      {"discussion t \"x\" members 1\ntype t\n", "line 2: a text is missing"},
      {"open elsewhere\n", "line 1: no discussion is named elsewhere"},
      {"discussion t \"x\" members 1\nclose t now\n", "line 2: unexpected now"},
      {"expect\n", "line 1: the expected text is missing"},
      {"wait 5 more\n", "line 1: unexpected more"},
      {"user 1 a\nsignin 5\n", "line 2: signin must be the script's first command"},
      {std::string(70000, 'x') + "\n", "line 1: the line is longer than 64 KiB"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, &error)) << c.szError;
    EXPECT_EQ(error, c.szError);
  }
}

// A repeat's body comes once for each turn, its counter in every word, inner repeats inside outer
// ones; labels made in one turn name their discussion in the later lines of the same turn.
TEST(ScriptParserTest, ARepeatExpandsItsBodyWithItsCounter) {
  std::string error;
  const auto commands = ParseScript(
      "repeat 2 d\n"
      "discussion d{d} \"title {d}\" members 4242,1000{d}\n"
      "repeat 3\n"
      "# a comment inside\n"
      "say d{d} 1000{d} \"m{i} of {d} {x} {11111111-2222-3333-4444-555555555555}\"\n"
      "end\n"
      "end\n"
      "print count d2 messages\n"
      "print window d1 lines\n",
      &error);
  ASSERT_TRUE(commands) << error;
  ASSERT_EQ(commands->size(), 10u);
  const CScriptCommand& second = (*commands)[4];
  EXPECT_EQ(second.kind, CScriptCommand::kDiscussion);
  EXPECT_EQ(second.nLine, 2);
  EXPECT_EQ(second.text, "title 2");
  EXPECT_EQ(second.members, (std::vector<int32_t>{4242, 10002}));
  EXPECT_NE(second.discussion, (*commands)[0].discussion) << "each turn's label is its own";
  for (int d = 0; d < 2; ++d)
    for (int i = 0; i < 3; ++i) {
      const CScriptCommand& say = (*commands)[std::size_t(d * 4 + 1 + i)];
      EXPECT_EQ(say.kind, CScriptCommand::kSay);
      EXPECT_EQ(say.nLine, 5);
      EXPECT_EQ(say.Where(), "line 5 (d " + std::to_string(d + 1) + ", i " + std::to_string(i + 1) + ")");
      EXPECT_EQ(say.discussion, (*commands)[std::size_t(d * 4)].discussion);
      EXPECT_EQ(say.nUin, 10001 + d);
      EXPECT_EQ(say.text, "m" + std::to_string(i + 1) + " of " + std::to_string(d + 1) +
                              " {x} {11111111-2222-3333-4444-555555555555}")
          << "braces that name no counter stay";
    }
  EXPECT_EQ((*commands)[8].Where(), "line 8");
  EXPECT_EQ((*commands)[8].kind, CScriptCommand::kPrintCount);
  EXPECT_EQ((*commands)[8].discussion, second.discussion);
  EXPECT_EQ((*commands)[9].kind, CScriptCommand::kPrintWindow);
  EXPECT_EQ((*commands)[9].part, "lines");
}

// Every turn is read before anything runs: a line that only one turn makes bad names that turn.
TEST(ScriptParserTest, ABadRepeatOrABadTurnNamesItsLine) {
  std::string nested;
  for (int i = 0; i < 5; ++i) nested += "repeat 2 " + std::string(1, char('a' + i)) + "\n";
  nested += "wait 1\n";
  for (int i = 0; i < 5; ++i) nested += "end\n";
  const struct {
    std::string script;
    const char* szError;
  } cases[] = {
      {"repeat 3\nwait 1\n", "line 1: the repeat has no end"},
      {"wait 1\nend\n", "line 2: end without a repeat"},
      {"repeat 2\n# nothing\nend\n", "line 1: the repeat has nothing to repeat"},
      {"repeat 2\nwait 1\nend now\n", "line 3: unexpected now"},
      {"repeat 0\nwait 1\nend\n", "line 1: 0 is not a number of turns (1 to 200000)"},
      {"repeat\nwait 1\nend\n", "line 1: a number of turns is missing"},
      {"repeat 2 I\nwait 1\nend\n", "line 1: I is not a counter's name (a to z, at most 16 letters)"},
      {"repeat 2 i extra\nwait 1\nend\n", "line 1: unexpected extra"},
      {"repeat 2\nrepeat 2\nwait 1\nend\nend\n",
       "line 2 (i 1): the counter i already counts an outer repeat: an inner one needs another name"},
      {nested, "line 5: repeats nest at most 4 deep"},
      {"repeat 9 n\nwait {n}99999\nend\n",
       "line 2 (n 6): 699999 is not a wait in milliseconds (0 to 600000)"},
      {"repeat 3 n\nuser {n} a\nsignin 5\nend\n",
       "line 3 (n 1): signin must be the script's first command"},
      {"discussion t \"x\" members 1\nrepeat 3 a\nrepeat 2 b\nanswer -{a}\nend\nend\n",
       "line 4 (a 1, b 1): -1 is not a done code of the host (0, -2 to -7, -1000)"},
      {"repeat 2 k\ndiscussion t{k} \"x\" members 1\nend\nsay t3 1 hi\n",
       "line 4: no discussion is named t3"},
      {"repeat 100000\nwait 1\nwait 2\nwait 3\nend\n",
       "line 4 (i 66667): a script has at most 200000 commands once its repeats are expanded"},
      // Texts repeated: bounded by what they come to, not by lines or commands alone.
      {"repeat 2000\nexpect \"" + std::string(60000, 'x') + "\"\nend\n",
       "line 2 (i 1119): a script comes to more than 64 MiB once its repeats are expanded"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, &error)) << c.szError;
    EXPECT_EQ(error, c.szError);
  }
}

}  // namespace
