// The recording host that later tests build on: it must catch what they rely on it to catch.
#include "platform/com/ComPtr.h"
#include "tests/support/FakeDataItem.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <vector>

using pvtest::CTestVariant;
using pvtest::FakeDataItem;
using pvtest::FakeHost;

namespace {

// Drives the fake host through the same interface pointers a plug-in would be given, then checks
// what the host logged, stored or complained about. The first two tests wrap a whole host lifetime
// in a block that is expected to fail, so reports made while the host is being destroyed are
// caught as well. The later tests cover the log shared by the host's objects, the data store's
// keys and queries, and the discussion records with their caller-supplied member buffer. Items and
// query objects are counted, so the order and number of releases are part of what is tested.
constexpr GUID kDiscussion = GuidLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}");
constexpr const char* kDiscussionText = "{6B29FC40-CA47-1067-B31D-00DD010662DA}";

TEST(FakeHost, AnUnexpectedCallFailsTheTest) {
  // The macro passes only if the block raises exactly one non-fatal failure whose text contains
  // the given string. The call must therefore be reported once, and destroying the host must add
  // no second complaint.
  EXPECT_NONFATAL_FAILURE(
      {
        FakeHost host;
        host.ExpectNoCallsAnywhere();
        CTestVariant id(kDiscussionText);
        host.Notify().Get()->NotifyChange(2, id.Get());
      },
      "HostNotify: unexpected call NotifyChange(2, \"{6B29FC40");
}

TEST(FakeHost, AReferenceNeverReleasedFailsTheTest) {
  // GetModuleLookup hands out a counted reference that the block never gives back. The host is
  // declared inside the block so that its destructor, which sees the leftover reference, runs
  // while failures are being captured.
  EXPECT_NONFATAL_FAILURE(
      {
        FakeHost host;
        IModuleLookup* lookup = nullptr;
        host.Site()->GetModuleLookup(&lookup);
      },
      "Host: 1 reference(s) never released");
  // The opposite imbalance: Get() only lends the pointer, so this Release gives back a reference
  // that nobody took.
  EXPECT_NONFATAL_FAILURE(
      {
        FakeHost host;
        host.Status().Get()->Release();
      },
      "HostStatus: released more often than referenced");
}

TEST(FakeHost, LogsEveryObjectsCallsInOrderWithItemNames) {
  FakeHost host;
  IUnknown* item = FakeDataItem::Create();
  host.NameItem(item, "a");
  CTestVariant id(kDiscussionText);
  IUnknown* module = nullptr;
  // The module pointer comes back borrowed, so it is not released at the end of the test.
  host.Lookup()->GetModule(&GUID_HostUserInfo, &module);
  host.Site()->SendData(reinterpret_cast<ITEWPluginData*>(item), 0);
  VARIANT key{};
  host.Store().Get()->SaveDataItem(reinterpret_cast<ITEWPluginData*>(item), &key);
  // In the log a GUID argument appears bare, a string variant appears in quotes and an integer
  // variant appears as plain digits, which keeps the two spellings of the same identifier apart.
  host.Commands().Get()->ExecuteCommand(&kDiscussion, id.Get(), CTestVariant(1).Get());
  EXPECT_EQ(host.Log(), (std::vector<std::string>{
                            "Host.GetModule(HostUserInfo)",
                            "Host.SendData(a, 0)",
                            "DataStore.SaveDataItem(a)",
                            "HostCommands.ExecuteCommand({6B29FC40-CA47-1067-B31D-00DD010662DA}, "
                            "\"{6B29FC40-CA47-1067-B31D-00DD010662DA}\", 1)",
                        }));
  EXPECT_EQ(host.Store().CountOf("SaveDataItem"), 1u);
  // Counting goes by the whole method name: "Save" must not match the logged SaveDataItem.
  EXPECT_EQ(host.Store().CountOf("Save"), 0u);
  item->Release();
}

TEST(FakeHost, DataStoreFilesKeysNewestFirstAndEnumeratesThem) {
  FakeHost host;
  ITEWPluginDataStore* store = host.Store().Get();
  CTestVariant id(kDiscussionText);
  std::vector<VARIANT> keys(3);
  for (VARIANT& key : keys) {
    IUnknown* item = FakeDataItem::Create();
    ASSERT_EQ(store->SaveDataItem(reinterpret_cast<ITEWPluginData*>(item), &key), S_OK);
    // Saving only yields a key; linking files that key under the discussion, which is where the
    // query below looks for it.
    ASSERT_EQ(store->LinkDataItem(key, id.Get()), S_OK);
    // The store has to hold its own reference, because the item is fetched again by key further
    // down.
    item->Release();
  }
  EXPECT_EQ(store->Commit(), S_OK);
  EXPECT_EQ(host.Store().Commits(), 1);

  ComPtr<IUnknown> query;
  ASSERT_EQ(store->QueryDataItems(id.Get(), query.Put()), S_OK);
  auto q = ComPtr<ITEWPluginDataQuery>::Query(query.Get(), IID_ITEWPluginDataQuery);
  ComPtr<IUnknown> e;
  ASSERT_EQ(q->GetEnumerator(e.Put()), S_OK);
  auto keyEnum = ComPtr<IEnumVARIANT>::Query(e.Get(), IID_IEnumVARIANT);
  ASSERT_TRUE(keyEnum);
  // Five slots for three keys make Next stop short: it answers S_FALSE and reports 3 in fetched.
  VARIANT got[5] = {};
  ULONG fetched = 0;
  EXPECT_EQ(keyEnum->Next(5, got, &fetched), S_FALSE);  // fewer than asked for
  ASSERT_EQ(fetched, 3u);
  // Newest first: the key saved last, keys[2], comes out at index 0, and the first one, keys[0],
  // at index 2.
  EXPECT_EQ(got[0].lVal, keys[2].lVal);
  EXPECT_EQ(got[2].lVal, keys[0].lVal);

  // Fetching and deleting.
  ITEWPluginData* data = nullptr;
  EXPECT_EQ(store->GetDataItem(keys[1], 1, &data), S_OK);
  ASSERT_NE(data, nullptr);
  // A successful GetDataItem gives the caller a reference of its own to release.
  reinterpret_cast<IUnknown*>(data)->Release();
  EXPECT_EQ(store->DeleteDataItem(id.Get(), keys[1]), S_OK);
  EXPECT_EQ(store->GetDataItem(keys[1], 1, &data), E_FAIL);
  // The variable still held the address from the earlier fetch, so null here proves that a failed
  // fetch clears the out-pointer.
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(store->DeleteDataItem(id.Get(), keys[1]), E_FAIL);
  EXPECT_EQ(host.Store().KeysOf(kDiscussion), (std::vector<int32_t>{keys[2].lVal, keys[0].lVal}));

  // The enumerator is let go through both of its pointers first, then one of the two pointers to
  // the query object. The query object must stay alive until the other pointer is reset too.
  keyEnum.Reset();
  e.Reset();
  q.Reset();
  EXPECT_EQ(host.Store().LiveQueryObjects(), 1);  // query still held
  query.Reset();
  EXPECT_EQ(host.Store().LiveQueryObjects(), 0);
}

TEST(FakeHost, DiscussInfoFillsTheRecordAndRefusesTheShortOne) {
  FakeHost host;
  host.UserInfo().AddDiscussion(kDiscussion, "Team", {88, 89, 90}, 0);
  IHostUserInfo* info = host.UserInfo().Get();
  CTestVariant id(kDiscussionText);

  std::vector<int32_t> members(kDiscussMemberCapacity);
  DiscussInfoRequest request{};
  request.info.cbSize = kDiscussInfoSize;
  // Preset to something other than the stored 0, so that the later check for 0 shows the field was
  // really written.
  request.info.nOption = 1;
  request.info.pMembers = members.data();
  ASSERT_EQ(info->GetDiscussInfo(id.Get(), &request.info), S_OK);
  EXPECT_STREQ(request.info.szTitle, "Team");
  EXPECT_EQ(request.info.nMemberCount, 3u);
  EXPECT_EQ(request.info.nOption, 0);
  EXPECT_EQ(members[2], 90);
  EXPECT_EQ(request.bCallerFreesMembers, 0);

  // The record laid out for 4-byte addresses is too short for this host.
  DiscussInfo shortRecord{};
  shortRecord.cbSize = 176;
  EXPECT_EQ(info->GetDiscussInfo(id.Get(), &shortRecord), E_INVALIDARG);

  // Writes the record just read back with only the option changed; begin() finds it because one
  // discussion was registered.
  request.info.nOption = 1;
  EXPECT_EQ(info->SetDiscussInfo(id.Get(), &request.info), S_OK);
  EXPECT_EQ(host.UserInfo().discussions.begin()->second.nOption, 1);
  CTestVariant unknown("{00000000-0000-0000-0000-000000000002}");
  EXPECT_EQ(info->GetDiscussInfo(unknown.Get(), &request.info), E_FAIL);
}

TEST(FakeHost, MoreMembersThanTheBufferHoldsAreCountedButNotWritten) {
  FakeHost host;
  std::vector<int32_t> many(kDiscussMemberCapacity + 1);
  // Member i gets the value i + 1, so the last one that fits, at index capacity - 1, must equal
  // the capacity.
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int32_t>(i + 1);
  host.UserInfo().AddDiscussion(kDiscussion, "Crowd", many);
  CTestVariant id(kDiscussionText);

  std::vector<int32_t> buffer(kDiscussMemberCapacity + 1, -7);  // one guard number past the end
  DiscussInfo info{};
  info.cbSize = kDiscussInfoSize;
  EXPECT_EQ(DiscussMembersInBuffer(info), 0u);  // no buffer, no members to read
  info.pMembers = buffer.data();
  ASSERT_EQ(host.UserInfo().Get()->GetDiscussInfo(id.Get(), &info), S_OK);
  // The count reports all members, one more than the buffer can hold. Code that walks the buffer
  // must use DiscussMembersInBuffer as its limit, not nMemberCount.
  EXPECT_EQ(info.nMemberCount, kDiscussMemberCapacity + 1);
  EXPECT_EQ(DiscussMembersInBuffer(info), kDiscussMemberCapacity);
  EXPECT_EQ(buffer[kDiscussMemberCapacity - 1], static_cast<int32_t>(kDiscussMemberCapacity));
  EXPECT_EQ(buffer[kDiscussMemberCapacity], -7);
}

}  // namespace
