// Many items through one discussion, some of them completing late and out of order: each is
// stored exactly once and in arrival order, each is shown once, and every sink and item is let go.
#include "tests/plugin/DiscussMessagesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using pvtest::DiscussMessagesTest;

constexpr int kItems = 1000;
constexpr char kClosedDiscuss[] = "{6B6B6B6B-1234-5678-9ABC-DEF012345678}.0.4";
constexpr GUID kClosedGuid = GuidLiteral("{6B6B6B6B-1234-5678-9ABC-DEF012345678}");

std::string Tag(int n) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "<m%04d>", n);
  return sz;
}

class IncomingReliabilityTest : public DiscussMessagesTest {
 protected:
  void TearDown() override {
    // Only our own references are left: no sink, record or store of the plug-in holds an item
    // beyond what the store of the host keeps.
    for (ITEWPluginData* pItem : m_items) pItem->Release();
    DiscussMessagesTest::TearDown();
  }
  // Every tenth item arrives incomplete; those complete after all have arrived, shuffled.
  void Feed(const char* szId, const GUID& guid) {
    std::vector<ITEWPluginData*> late;
    for (int n = 0; n < kItems; ++n) {
      const bool bLate = n % 10 == 9;
      ITEWPluginData* pItem = MakeIncoming(Tag(n), !bLate, szId);
      m_items.push_back(pItem);
      if (bLate) late.push_back(pItem);
      Arrive(pItem, guid, szId);
    }
    std::shuffle(late.begin(), late.end(), std::mt19937(20270103));
    for (ITEWPluginData* pItem : late) Complete(pItem);
  }
  void ExpectStoredOnceInOrder(const GUID& guid) {
    std::vector<IUnknown*> expected;
    for (ITEWPluginData* pItem : m_items) expected.push_back(Identity(pItem));
    EXPECT_EQ(StoredInOrder(guid), expected);
    EXPECT_EQ(m_host.Store().StoredCount(), static_cast<std::size_t>(kItems));
    EXPECT_EQ(m_host.QueuedCount(guid), 0u);
    // The store holds one reference, we hold one: nothing else does.
    for (ITEWPluginData* pItem : m_items) ASSERT_EQ(pvtest::RefsOf(pItem), 2u);
  }
  std::vector<ITEWPluginData*> m_items;
};

TEST_F(IncomingReliabilityTest, AnOpenDiscussionStoresAndShowsEveryItemOnce) {
  CSendAGMsgDlg* pDlg = Open();
  ASSERT_NE(pDlg, nullptr);
  Feed(pvtest::kWindowDiscuss, pvtest::kWindowDiscussGuid);
  ExpectStoredOnceInOrder(pvtest::kWindowDiscussGuid);
  const std::string text = DisplayText(pDlg);
  for (int n = 0; n < kItems; ++n) ASSERT_EQ(CountOf(text, Tag(n)), 1u) << Tag(n);
  Discuss_DocView* pView = Record();
  EXPECT_TRUE(pView->lstPending.empty());
  EXPECT_TRUE(pView->posToSave == pView->lstPending.end());
}

TEST_F(IncomingReliabilityTest, ADiscussionWithoutAWindowStoresEveryItemOnce) {
  m_host.UserInfo().AddDiscussion(kClosedGuid, "closed", {88, 89}, 0);
  Feed(kClosedDiscuss, kClosedGuid);
  ExpectStoredOnceInOrder(kClosedGuid);
  EXPECT_EQ(m_pPlugin->GetSpecialSinkCount(), 0u);
  EXPECT_EQ(Record(kClosedDiscuss), nullptr);
}

}  // namespace
