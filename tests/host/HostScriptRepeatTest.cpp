// A script's repeats as the host runs them: a command that fails in one turn of a repeat names
// that turn, as a line that is bad in one turn does when the script is read.
#include "tests/host/HostFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using pvtest::HasLine;
using pvtest::HostTest;
using pvtest::RunResult;

TEST_F(HostTest, ACommandThatFailsInARepeatNamesItsTurn) {
  const std::filesystem::path script = m_root / "repeat.tew";
  // The second turn of d finds the messages of the first still there.
  std::ofstream(script) << R"(signin 4242
user 10001 "A" state online
discussion t "t" members 4242,10001 option 0
repeat 2 d
repeat 3 k
say t 10001 "m{d}.{k}"
print count t messages
expect "count {k} messages"
end
end
)";
  const RunResult run = RunHost({"--script", script.string()});
  EXPECT_EQ(run.nExitStatus, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("count 1 messages\ncount 2 messages\ncount 3 messages\ncount 4 messages\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(HasLine(run.err,
                      "tewhost: error: script line 8 (d 2, k 1): expected \"count 1 messages\" in "
                      "what was printed last: \"count 4 messages\\n\"",
                      ""))
      << run.err;
  EXPECT_TRUE(HasLine(run.out, "tewhost: dlclose", "done")) << run.out;
}

}  // namespace
