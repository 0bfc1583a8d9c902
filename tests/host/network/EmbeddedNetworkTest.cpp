// The embedded network: delivery and the sender's own copy, the members' messages with files,
// their states and names, and the members acting on their own, by seed.
#include "host/directory/HostDirectory.h"
#include "host/network/EmbeddedNetwork.h"
#include "kestrum/Records.h"
#include "platform/richedit/rtf/OlePackage.h"
#include "tests/host/TestFolder.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kSelf = 88;
constexpr GUID kTalk = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
constexpr GUID kAlone = GuidLiteral("{22222222-2222-3333-4444-555555555555}");

// Each event as one line.
class CEventLog : public INetworkEvents {
 public:
  void OnMessage(const CIncomingMessage& m) override {
    lines.push_back("message " + std::to_string(m.nId) + " from " + std::to_string(m.nSender) +
                    (m.bComplete ? "" : " incomplete") + (m.bRich ? " rich" : "") + ": " + m.body);
  }
  void OnMessageFile(uint64_t nId, const CIncomingFile& file) override {
    files.push_back(file);
    lines.push_back("file of " + std::to_string(nId));
  }
  void OnMessageComplete(uint64_t nId) override {
    lines.push_back("complete " + std::to_string(nId));
  }
  void OnMemberState(int32_t nUin, int32_t nState) override {
    lines.push_back("state " + std::to_string(nUin) + " " + std::to_string(nState));
  }
  void OnMemberName(int32_t nUin, const std::string& name) override {
    lines.push_back("name " + std::to_string(nUin) + " " + name);
  }
  std::vector<std::string> lines;
  std::vector<CIncomingFile> files;
};

std::string FromHex(const std::string& hex) {
  std::string bytes;
  int nHigh = -1;
  for (char c : hex) {
    const int n = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                  : (c >= 'a' && c <= 'f')                     ? c - 'a' + 10
                                                                : -1;
    if (n < 0) continue;
    if (nHigh < 0) {
      nHigh = n;
    } else {
      bytes += static_cast<char>(nHigh * 16 + n);
      nHigh = -1;
    }
  }
  return bytes;
}

class EmbeddedNetworkTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    m_pDirectory = CHostDirectory::Open((m_folder.Path() / "directory.sqlite").string(), &error);
    ASSERT_TRUE(m_pDirectory) << error;
    for (int32_t nUin : {kSelf, 10001, 10002, 10003})
      ASSERT_TRUE(m_pDirectory->PutUser({nUin, "u" + std::to_string(nUin), "", 0, kStateOnline},
                                        &error));
    ASSERT_TRUE(m_pDirectory->PutDiscussion({kTalk, "t", {kSelf, 10001, 10002}, 1}, &error));
    ASSERT_TRUE(m_pDirectory->PutDiscussion({kAlone, "me", {kSelf}, 1}, &error));
  }

  // Runs the event loop until the log has n lines (or a while has passed).
  bool WaitForLines(const CEventLog& log, std::size_t n, int nMs = 3000) {
    return QTest::qWaitFor([&] { return log.lines.size() >= n; }, nMs);
  }

  pvtest::CTestFolder m_folder{"network"};
  std::unique_ptr<CHostDirectory> m_pDirectory;
};

TEST_F(EmbeddedNetworkTest, ASentMessageIsDeliveredAndComesBackToTheSender) {
  CEmbeddedNetwork network(m_pDirectory.get(), kSelf, 1, true);
  CEventLog log;
  network.Start(&log);
  std::vector<int32_t> codes;
  network.Send({kTalk, kSelf, "hi", true, "{\\rtf1 hi}", {}}, [&](int32_t n) { codes.push_back(n); });
  EXPECT_TRUE(codes.empty()) << "never from inside Send";
  ASSERT_TRUE(WaitForLines(log, 1));
  EXPECT_EQ(codes, std::vector<int32_t>{kDoneDelivered});
  EXPECT_EQ(log.lines, std::vector<std::string>{"message 1 from 88 rich: {\\rtf1 hi}"});

  // With its file: incomplete, the file, complete.
  network.Send({kTalk, kSelf, "f", true, "", "zipped"}, [&](int32_t n) { codes.push_back(n); });
  ASSERT_TRUE(WaitForLines(log, 4));
  EXPECT_EQ(log.lines[1], "message 2 from 88 incomplete rich: ");
  EXPECT_EQ(log.lines[2], "file of 2");
  EXPECT_EQ(log.lines[3], "complete 2");
  EXPECT_EQ(log.files[0].archive, "zipped");

  // Nobody else to deliver to, or an answer a script set: not delivered, no copy back.
  network.Send({kAlone, kSelf, "", false, "x", {}}, [&](int32_t n) { codes.push_back(n); });
  network.QueueSendAnswer(kDoneUnreadableFile);
  network.Send({kTalk, kSelf, "", false, "x", {}}, [&](int32_t n) { codes.push_back(n); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return codes.size() == 4; }, 2000));
  EXPECT_EQ(codes[2], kDoneNotDelivered);
  EXPECT_EQ(codes[3], kDoneUnreadableFile);
  QTest::qWait(20);
  EXPECT_EQ(log.lines.size(), 4u);
}

TEST_F(EmbeddedNetworkTest, AMembersFileArrivesAfterItsMessageThenCompletes) {
  CEmbeddedNetwork network(m_pDirectory.get(), kSelf, 1, true);
  CEventLog log;
  network.Start(&log);
  std::string error;
  ASSERT_TRUE(network.MemberSendsFile(kTalk, 10001, "看这个", "报告.txt", "file bytes", false, 50,
                                      &error))
      << error;
  ASSERT_TRUE(WaitForLines(log, 1));
  // Its body is in the file that follows: the message itself is only the rich-text mark.
  EXPECT_EQ(log.lines[0], "message 1 from 10001 incomplete rich: ");
  QTest::qWait(10);
  EXPECT_EQ(log.lines.size(), 1u) << "the file comes after its delay";
  ASSERT_TRUE(WaitForLines(log, 3));
  EXPECT_EQ(log.lines[1], "file of 1");
  EXPECT_EQ(log.lines[2], "complete 1");
  const std::string& rtf = log.files[0].rtf;
  ASSERT_NE(rtf.find("{\\*\\objclass Package}"), std::string::npos) << rtf;
  const std::size_t nData = rtf.find("\\objdata ");
  ASSERT_NE(nData, std::string::npos);
  rtf::COlePackage package;
  std::string why;
  ASSERT_TRUE(rtf::ReadPackageObject(FromHex(rtf.substr(nData + 9, rtf.find('}', nData) - nData - 9)),
                                     &package, &why))
      << why;
  EXPECT_EQ(package.data, "file bytes");
  EXPECT_EQ(package.wszLabel, u"报告.txt");
  EXPECT_EQ(package.wszFileName, u"报告.txt");

  ASSERT_TRUE(network.MemberSendsFile(kTalk, 10002, "图", "", "", true, 0, &error)) << error;
  ASSERT_TRUE(WaitForLines(log, 6));
  EXPECT_NE(log.files[1].rtf.find("\\pngblip"), std::string::npos);
}

// Files on their way are reported in quarters, then 100 before the file is there; a message
// without a file and a send that is not delivered report nothing.
TEST_F(EmbeddedNetworkTest, FilesOnTheirWayReportTheirProgressBeforeTheyArrive) {
  CEmbeddedNetwork network(m_pDirectory.get(), kSelf, 1, true);
  CEventLog log;
  std::vector<std::string> reports;
  network.SetProgressListener([&](const CTransferProgress& p) {
    reports.push_back(std::string(p.bOutgoing ? "out " : "in ") + std::to_string(p.nTransfer) +
                      " " + std::to_string(p.nPercent) + (p.discussion == kTalk ? "" : " elsewhere") +
                      " after " + std::to_string(log.lines.size()));
  });
  network.Start(&log);
  std::string error;
  ASSERT_TRUE(network.MemberSendsFile(kTalk, 10001, "f", "a.txt", "bytes", false, 80, &error));
  ASSERT_TRUE(WaitForLines(log, 3));
  EXPECT_EQ(reports, (std::vector<std::string>{"in 1 0 after 1", "in 1 25 after 1", "in 1 50 after 1",
                                               "in 1 75 after 1", "in 1 100 after 1"}));
  reports.clear();
  network.Send({kTalk, kSelf, "hi", false, "hi", {}}, [](int32_t) {});
  network.QueueSendAnswer(kDoneNotDelivered);
  network.Send({kTalk, kSelf, "f", true, "", "zipped"}, [](int32_t) {});
  network.Send({kTalk, kSelf, "f", true, "", "zipped"}, [](int32_t) {});
  ASSERT_TRUE(WaitForLines(log, 7));
  EXPECT_EQ(reports, (std::vector<std::string>{"out 2 0 after 4", "out 2 25 after 4",
                                               "out 2 50 after 4", "out 2 75 after 4",
                                               "out 2 100 after 4"}));
  network.SetProgressListener({});
}

TEST_F(EmbeddedNetworkTest, OnlyMembersSpeakAndOnlyKnownUsersChange) {
  CEmbeddedNetwork network(m_pDirectory.get(), kSelf, 1, true);
  CEventLog log;
  network.Start(&log);
  std::string error;
  EXPECT_FALSE(network.MemberSays(kTalk, 10003, "not a member", false, &error));
  EXPECT_NE(error.find("no other member"), std::string::npos) << error;
  EXPECT_FALSE(network.MemberSays(kTalk, kSelf, "me", false, &error));
  EXPECT_FALSE(network.MemberChangesState(10001, 7, &error));
  EXPECT_FALSE(network.MemberChangesName(424242, "x", &error));
  ASSERT_TRUE(network.MemberSays(kTalk, 10002, "你好", false, &error));
  ASSERT_TRUE(network.MemberChangesState(10001, kStateAway, &error));
  ASSERT_TRUE(network.MemberChangesName(10001, "Zhang", &error));
  EXPECT_TRUE(log.lines.empty()) << "everything comes from the event loop";
  ASSERT_TRUE(WaitForLines(log, 3));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"message 1 from 10002: 你好", "state 10001 2",
                                                 "name 10001 Zhang"}));
}

// What a network of this seed does on its own in its first acts.
std::vector<std::string> FirstActs(CHostDirectory* pDirectory, uint32_t nSeed, std::size_t n) {
  CEmbeddedNetwork network(pDirectory, kSelf, nSeed, false, 0.002);
  CEventLog log;
  network.Start(&log);
  (void)QTest::qWaitFor([&] { return log.lines.size() >= n; }, 5000);
  network.Stop();
  log.lines.resize(std::min(log.lines.size(), n));
  return log.lines;
}

TEST_F(EmbeddedNetworkTest, MembersActOnTheirOwnTheSameWayForTheSameSeed) {
  const std::vector<std::string> first = FirstActs(m_pDirectory.get(), 7, 6);
  ASSERT_EQ(first.size(), 6u);
  EXPECT_EQ(FirstActs(m_pDirectory.get(), 7, 6), first);
  for (const std::string& line : first) EXPECT_EQ(line.find(" 88"), std::string::npos) << line;
}

TEST_F(EmbeddedNetworkTest, MembersWhoJoinGreetAndAMemberNotesWhoLeft) {
  CEmbeddedNetwork network(m_pDirectory.get(), kSelf, 3, false, 100.0);  // no acts of its own now
  CEventLog log;
  network.Start(&log);
  std::string error;
  ASSERT_TRUE(m_pDirectory->PutDiscussion({kTalk, "t", {kSelf, 10001, 10003}, 1}, &error));
  ASSERT_TRUE(WaitForLines(log, 2));
  EXPECT_EQ(log.lines[0], "message 1 from 10003: 大家好，我加入了讨论。");
  EXPECT_EQ(log.lines[1], "message 2 from 10001: u10002 离开了讨论。");
}

}  // namespace
