// The host under load, as a program: the script tests/host/scripts/stress.tew opens twenty
// discussion windows and passes a thousand messages each way in each, members' messages through
// the network and the user's typed into the window and sent with its button. The script checks
// the counts and that no box was shown; this test checks what the store holds, message by
// message: each one once, in the order it came. Under the sanitizer build a leak fails the run.
#include "tests/host/HostFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using pvtest::HostTest;
using pvtest::RunResult;

constexpr int kDiscussions = 20;
constexpr int kEachWay = 1000;

TEST_F(HostTest, TwentyWindowsPassAThousandMessagesEachWayEachStoredOnceInOrder) {
  const RunResult run = RunHost({"--script", PARLAVOX_STRESS_SCRIPT});
  ASSERT_EQ(run.nExitStatus, 0) << run.err;

  // print messages of d1 to d20, one after the other, each from its message 1.
  std::vector<std::vector<std::string>> discussions;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("message ")) continue;
    if (line.starts_with("message 1: ")) discussions.emplace_back();
    ASSERT_FALSE(discussions.empty()) << line;
    discussions.back().push_back(line);
  }
  ASSERT_EQ(discussions.size(), std::size_t(kDiscussions));
  for (int d = 0; d < kDiscussions; ++d) {
    SCOPED_TRACE("discussion d" + std::to_string(d + 1));
    const std::vector<std::string>& messages = discussions[std::size_t(d)];
    ASSERT_EQ(messages.size(), std::size_t(2 * kEachWay));
    for (int n = 0; n < 2 * kEachWay; ++n) {
      // The member's message of turn i, then the user's of the same turn.
      const std::string turn = std::to_string(n / 2 + 1) + " d" + std::to_string(d + 1);
      const std::string expected = "message " + std::to_string(n + 1) + ": " +
                                   (n % 2 == 0 ? "from 10001 \"m" : "from 4242 \"u") + turn +
                                   "\" ";
      ASSERT_TRUE(messages[std::size_t(n)].starts_with(expected))
          << messages[std::size_t(n)] << "\nexpected " << expected;
    }
  }
}

}  // namespace
