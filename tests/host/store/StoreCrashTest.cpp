// A committed item survives the process that wrote it being killed: a child writes a stream of
// items, reporting each key once Commit has returned; the parent kills it in the middle and
// opens the store again.
//
// A kill leaves the kernel's page cache as it was, so it proves what reached the file, not what
// reached the disk: it cannot tell synchronous FULL from OFF. Only a power loss could.
#include "common/TEWPluginData.h"
#include "host/store/HostStoreManager.h"
#include "platform/com/Bstr.h"
#include "tests/host/store/StoreTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>

namespace pvtest {
namespace {

// Item n of the stream, the same in the child that saves it and the parent that checks it.
ComPtr<ITEWPluginData> StreamItem(int32_t n) {
  auto item = NewItem();
  CVariantHolder text, body, files, sender, time;
  text.v = Text(("message " + std::to_string(n)).c_str());
  std::string bytes(1 + std::size_t(n * 37 % 6000), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((n + i * 7) & 0xFF);
  body.v = Bytes(bytes);
  files.v = Text(("/files/" + std::to_string(n) + ".zip").c_str());
  sender.v = Int(1000 + n);
  time.v.vt = VT_DATE;
  time.v.date = 40000.0 + n / 1440.0;
  Set(item.Get(), &ITEWPluginData::SetText, text.v);
  Set(item.Get(), &ITEWPluginData::SetBody, body.v);
  Set(item.Get(), &ITEWPluginData::SetFiles, files.v);
  Set(item.Get(), &ITEWPluginData::SetSender, sender.v);
  Set(item.Get(), &ITEWPluginData::SetTime, time.v);
  item->SetState(4);
  return item;
}

struct Report {
  int32_t n;
  int32_t key;
};

// The child: saves, links and commits items 0, 1, ... until it is killed.
[[noreturn]] void WriteStream(const fs::path& folder, int fd) {
  auto* pManager = new CHostStoreManager(folder.string());
  ComPtr<ITEWPluginDataStore> store;
  if (!pManager->IsOpen() || pManager->GetStore(kOwnerA, store.Put()) != S_OK) ::_exit(3);
  CVariantHolder discussion;
  discussion.v = Text(kDiscussionA);
  for (int32_t n = 0;; ++n) {
    CVariantHolder key;
    auto item = StreamItem(n);
    if (store->SaveDataItem(item.Get(), &key.v) != S_OK ||
        store->LinkDataItem(key.v, discussion.v) != S_OK || store->Commit() != S_OK)
      ::_exit(4);
    const Report report{n, key.v.lVal};
    if (::write(fd, &report, sizeof(report)) != sizeof(report)) ::_exit(5);
  }
}

// Many short rounds, each killed after a random number of commits and a random delay, so that the
// kills fall in every part of a save, link and commit: a store that made an item lasting before
// its link (or the other way round) is caught between the two.
TEST(StoreCrashTest, EveryCommittedItemSurvivesAKillAndNoneIsHalfThere) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const fs::path folder = MakeTestFolder();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      WriteStream(folder, pipeFds[1]);
    }
    ::close(pipeFds[1]);

    // Let it run for some commits, then kill it without warning.
    const std::size_t nKillAfter = std::uniform_int_distribution<std::size_t>(50, 300)(random);
    const useconds_t nDelayUs = std::uniform_int_distribution<useconds_t>(0, 3000)(random);
    std::vector<Report> reports;
    Report report;
    while (reports.size() < nKillAfter) {
      const ssize_t n = ::read(pipeFds[0], &report, sizeof(report));
      if (n < 0 && errno == EINTR) continue;
      ASSERT_EQ(n, ssize_t(sizeof(report))) << "the child stopped by itself";
      reports.push_back(report);
    }
    ::usleep(nDelayUs);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // What it reported before it died is committed too.
    while (::read(pipeFds[0], &report, sizeof(report)) == ssize_t(sizeof(report)))
      reports.push_back(report);
    ::close(pipeFds[0]);

    CLogCapture log;
    auto* pManager = new CHostStoreManager(folder.string());
    ASSERT_TRUE(pManager->IsOpen()) << "the quick check or the schema failed";
    ComPtr<ITEWPluginDataStore> store;
    ASSERT_EQ(pManager->GetStore(kOwnerA, store.Put()), S_OK);
    std::vector<int32_t> keys = KeysOf(store.Get(), kDiscussionA, 500);
    std::reverse(keys.begin(), keys.end());  // oldest first: key i is item i

    // Every reported item is there; at most one more, committed while its report was lost.
    ASSERT_GE(keys.size(), reports.size());
    EXPECT_LE(keys.size(), reports.size() + 1);
    for (const Report& r : reports) {
      ASSERT_LT(std::size_t(r.n), keys.size());
      EXPECT_EQ(keys[std::size_t(r.n)], r.key);
    }
    // And every item there is whole: each property as the child saved it.
    for (std::size_t n = 0; n < keys.size(); ++n) {
      ComPtr<ITEWPluginData> stored = Fetch(store.Get(), keys[n]);
      ASSERT_TRUE(stored) << n;
      ASSERT_TRUE(SameItem(StreamItem(int32_t(n)).Get(), stored.Get())) << n;
    }
    // Nothing was saved that is not filed: the next key follows the last.
    CVariantHolder next;
    ASSERT_EQ(store->SaveDataItem(NewItem().Get(), &next.v), S_OK);
    EXPECT_EQ(next.v.lVal, keys.empty() ? 1 : keys.back() + 1);
    store.Reset();
    pManager->ExternalRelease();
    EXPECT_TRUE(log.Lines().empty());
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace pvtest
