// The host's item paths: the site's queue and counter, the checks and done codes of sending, and
// arrivals that come whole or in parts.
#include "common/DiscussId.h"
#include "common/TEWPluginData.h"
#include "common/TEWPluginDataEvent.h"
#include "host/HostLog.h"
#include "host/HostSite.h"
#include "host/directory/HostDirectory.h"
#include "host/modules/HostIds.h"
#include "host/network/ArrivalPath.h"
#include "host/network/ItemQueues.h"
#include "host/network/SendPath.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/text/CodePage.h"
#include "platform/com/VariantHolder.h"
#include "tewzip/TewZip.h"

#include <QCoreApplication>
#include <QTest>
#include "tests/host/TestFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSelf = 88;
constexpr GUID kTalk = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
constexpr GUID kOther = GuidLiteral("{99999999-2222-3333-4444-555555555555}");

// Takes each message and answers the code the test set, later, as a network does.
class CTestNetwork : public INetwork {
 public:
  void Start(INetworkEvents*) override {}
  void Stop() override {}
  void Send(const COutgoingMessage& message, std::function<void(int32_t)> fnDone) override {
    sent.push_back(message);
    m_scheduler.Post(0, [fnDone, this] { fnDone(nAnswer); });
  }
  std::vector<COutgoingMessage> sent;
  int32_t nAnswer = kDoneDelivered;

 private:
  CScheduler m_scheduler;
};

// Body gets these bytes as a byte array.
void SetBodyBytes(ITEWPluginData* pItem, const std::string& bytes) {
  CVariantHolder body;
  body.v.vt = VT_ARRAY | VT_UI1;
  body.v.parray = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes.size()));
  if (!bytes.empty()) std::memcpy(body.v.parray->pvData, bytes.data(), bytes.size());
  pItem->SetBody(body.v);
}

class CDoneRecorder : public CTEWPluginDataEvent {
 public:
  void OnDone(int32_t nCode, VARIANT*) override { codes.push_back(nCode); }
  std::vector<int32_t> codes;
};

class CDriver : public IPluginDriver {
 public:
  void ViewDiscussion(const GUID&) override {}
  void DataCame(const GUID& d) override { came.push_back(d); }
  void NewDiscussion() override {}
  std::vector<GUID> came;
};

class ItemPathsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    m_pDirectory = CHostDirectory::Open((m_folder / "directory.sqlite").string(), &error);
    ASSERT_TRUE(m_pDirectory) << error;
    for (int32_t nUin : {kSelf, 10001, 10002})
      ASSERT_TRUE(m_pDirectory->PutUser({nUin, "u", "", 0, kStateOnline}, &error));
    ASSERT_TRUE(m_pDirectory->PutDiscussion({kTalk, "t", {kSelf, 10001}, 1}, &error));
    m_session.pDirectory = m_pDirectory.get();
    m_session.nSelfUin = kSelf;
    m_session.pPlugin = &m_driver;
    m_pSend = std::make_unique<CSendPath>(&m_session, &m_network);
    m_pSite = new CHostSite(nullptr, nullptr, &m_queues, m_pSend.get());
  }
  void TearDown() override {
    m_pSite->ExternalRelease();
  }
  IKestrumHost* Site() {
    return static_cast<IKestrumHost*>(m_pSite->GetInterface(IID_IKestrumHost));
  }

  // An item as the plug-in sends one: to kTalk from the signed-in user, with an RTF body.
  ComPtr<ITEWPluginData> Outgoing(const std::string& body = "{\\rtf1 hi}") {
    auto* pData = new CTEWPluginData;
    ComPtr<ITEWPluginData> pItem(pData->GetPluginDataInterface());
    pData->ExternalRelease();
    CVariantHolder v;
    PutDiscussId(&v.v, kTalk);
    pItem->SetTarget(v.v);
    PutUserId(&v.v, kSelf);
    pItem->SetSender(v.v);
    std::string bytes = "\1" + body;
    bytes += '\0';
    SetBodyBytes(pItem.Get(), bytes);
    return pItem;
  }

  // Sends the item and runs the event loop until its done event came; its code.
  int32_t SendAndWait(ITEWPluginData* pItem, HRESULT hrExpected) {
    auto* pSink = new CDoneRecorder;
    pSink->Advise(pItem);
    EXPECT_EQ(Site()->SendData(pItem, 0), hrExpected);
    EXPECT_TRUE(pSink->codes.empty()) << "the done event comes after SendData";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pSink->codes.empty(); }, 2000));
    const int32_t nCode = pSink->codes.empty() ? 1 : pSink->codes[0];
    LONG nResult = 1;
    CVariantHolder value;
    pItem->GetResult(&nResult, &value.v);
    EXPECT_EQ(nResult, nCode);
    pSink->Unadvise();
    pSink->ExternalRelease();
    return nCode;
  }

  pvtest::CTestFolder m_testFolder{"items"};
  const fs::path& m_folder = m_testFolder.Path();
  std::unique_ptr<CHostDirectory> m_pDirectory;
  CDriver m_driver;
  CHostSession m_session;
  CItemQueues m_queues;
  CTestNetwork m_network;
  std::unique_ptr<CSendPath> m_pSend;
  CHostSite* m_pSite = nullptr;
};

TEST_F(ItemPathsTest, TheSiteLooksAtOrTakesTheQueueAndCountsIt) {
  // The listener hears of what was queued and taken, never of a look or of an empty queue.
  std::string changes;
  m_queues.SetListener([&](const GUID& d, bool bAdded) {
    changes += (bAdded ? "+" : "-") + std::to_string(m_queues.Count(d));
  });
  ComPtr<ITEWPluginData> pFirst = Outgoing("1"), pSecond = Outgoing("2");
  ASSERT_TRUE(m_queues.Push(kTalk, pFirst.Get()));
  ASSERT_TRUE(m_queues.Push(kTalk, pSecond.Get()));
  ComPtr<IDiscussState> pState;
  ASSERT_EQ(Site()->GetDiscussState(pState.Put()), S_OK);
  CVariantHolder id;
  id.v.vt = VT_BSTR;
  id.v.bstrVal = SysAllocStringUtf8(GuidToString(kTalk) + ".0.4");
  LONG nCount = 0;
  ASSERT_EQ(pState->GetDiscussCount(id.v, &nCount), S_OK);
  EXPECT_EQ(nCount, 2);

  ComPtr<ITEWPluginData> pLooked, pTaken, pNext, pNone;
  ASSERT_EQ(Site()->GetPluginData(&id.v, FALSE, pLooked.Put()), S_OK);
  EXPECT_EQ(pLooked.Get(), pFirst.Get());
  ASSERT_EQ(Site()->GetPluginData(&id.v, TRUE, pTaken.Put()), S_OK);
  EXPECT_EQ(pTaken.Get(), pFirst.Get());
  ASSERT_EQ(Site()->GetPluginData(&id.v, TRUE, pNext.Put()), S_OK);
  EXPECT_EQ(pNext.Get(), pSecond.Get());
  EXPECT_EQ(Site()->GetPluginData(&id.v, TRUE, pNone.Put()), S_FALSE);
  EXPECT_EQ(pState->GetDiscussCount(id.v, &nCount), S_OK);
  EXPECT_EQ(nCount, 0);
  EXPECT_EQ(changes, "+1+2-1-0");
  m_queues.SetListener({});

  CVariantHolder user;
  PutUserId(&user.v, kSelf);
  EXPECT_EQ(Site()->GetPluginData(&user.v, TRUE, pNone.Put()), E_INVALIDARG);
  EXPECT_EQ(pState->GetDiscussCount(user.v, &nCount), E_INVALIDARG);
}

TEST_F(ItemPathsTest, AQueueHoldsNoMoreThanItsBound) {
  ComPtr<ITEWPluginData> pItem = Outgoing();
  for (std::size_t i = 0; i < kMaxQueuedItems; ++i) ASSERT_TRUE(m_queues.Push(kTalk, pItem.Get()));
  EXPECT_FALSE(m_queues.Push(kTalk, pItem.Get()));
  EXPECT_TRUE(m_queues.Push(kOther, pItem.Get())) << "each discussion has its own";
}

TEST_F(ItemPathsTest, AGoodItemGoesToTheNetworkAndIsDoneWithItsCode) {
  ComPtr<ITEWPluginData> pItem = Outgoing("{\\rtf1 你好}");
  EXPECT_EQ(SendAndWait(pItem.Get(), S_OK), kDoneDelivered);
  ASSERT_EQ(m_network.sent.size(), 1u);
  EXPECT_EQ(m_network.sent[0].body, "{\\rtf1 你好}");
  EXPECT_TRUE(m_network.sent[0].bRich);
  EXPECT_EQ(m_network.sent[0].discussion, kTalk);

  m_network.nAnswer = kDoneNotDelivered;
  ComPtr<ITEWPluginData> pLost = Outgoing();
  EXPECT_EQ(SendAndWait(pLost.Get(), S_OK), kDoneNotDelivered);
  EXPECT_EQ(m_pSend->InFlight(), 0u);
}

TEST_F(ItemPathsTest, AnItemTheHostCannotCarryIsRefusedWithTheCodeOfItsFault) {
  const fs::path archive = m_folder / "message.zip";
  std::ofstream(archive) << "zip bytes";
  const fs::path huge = m_folder / "huge.zip";
  std::ofstream(huge).close();
  fs::resize_file(huge, kMaxArchiveBytes + 1);
  const fs::path folder = m_folder / "a-folder.zip";
  fs::create_directories(folder);

  struct Case {
    const char* szName;
    std::function<void(ITEWPluginData*)> fnSpoil;
    int32_t nCode;
  } cases[] = {
      {"unknown discussion",
       [](ITEWPluginData* p) {
         CVariantHolder v;
         PutDiscussId(&v.v, kOther);
         p->SetTarget(v.v);
       },
       kDoneUnknownDiscussion},
      {"a user as target",
       [](ITEWPluginData* p) {
         CVariantHolder v;
         PutUserId(&v.v, 10001);
         p->SetTarget(v.v);
       },
       kDoneUnknownDiscussion},
      {"another sender",
       [](ITEWPluginData* p) {
         CVariantHolder v;
         PutUserId(&v.v, 10001);
         p->SetSender(v.v);
       },
       kDoneNotOwnSender},
      {"a body without its zero",
       [](ITEWPluginData* p) { SetBodyBytes(p, "\1abc"); },
       kDoneUnreadableBody},
      {"no body and no file",
       [](ITEWPluginData* p) {
         CVariantHolder empty;
         p->SetBody(empty.v);
       },
       kDoneUnreadableBody},
      {"a body too large",
       [](ITEWPluginData* p) { SetBodyBytes(p, std::string(kMaxBodyBytes + 1, 'a')); },
       kDoneTooLarge},
      {"a missing file",
       [this](ITEWPluginData* p) {
         CVariantHolder v;
         v.v.vt = VT_BSTR;
         v.v.bstrVal = SysAllocStringUtf8((m_folder / "gone.zip").string());
         p->SetFiles(v.v);
       },
       kDoneUnreadableFile},
      {"a folder as file",
       [&](ITEWPluginData* p) {
         CVariantHolder v;
         v.v.vt = VT_BSTR;
         v.v.bstrVal = SysAllocStringUtf8(folder.string());
         p->SetFiles(v.v);
       },
       kDoneUnreadableFile},
      {"a file too large",
       [&](ITEWPluginData* p) {
         CVariantHolder v;
         v.v.vt = VT_BSTR;
         v.v.bstrVal = SysAllocStringUtf8(huge.string());
         p->SetFiles(v.v);
       },
       kDoneTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    ComPtr<ITEWPluginData> pItem = Outgoing();
    c.fnSpoil(pItem.Get());
    EXPECT_EQ(SendAndWait(pItem.Get(), S_FALSE), c.nCode);
  }
  EXPECT_TRUE(m_network.sent.empty());

  // A file alone carries a message; its bytes are read at once.
  ComPtr<ITEWPluginData> pFile = Outgoing();
  CVariantHolder empty, path;
  pFile->SetBody(empty.v);
  path.v.vt = VT_BSTR;
  path.v.bstrVal = SysAllocStringUtf8(archive.string());
  pFile->SetFiles(path.v);
  EXPECT_EQ(SendAndWait(pFile.Get(), S_OK), kDoneDelivered);
  ASSERT_EQ(m_network.sent.size(), 1u);
  EXPECT_EQ(m_network.sent[0].archive, "zip bytes");
}

TEST_F(ItemPathsTest, ACompleteArrivalIsQueuedAndAnnounced) {
  CArrivalPath arrivals(&m_session, &m_queues, m_folder.string() + "/");
  arrivals.OnMessage({1, kTalk, 10001, "hi", false, "你好", true});
  ASSERT_EQ(m_queues.Count(kTalk), 1u);
  EXPECT_EQ(m_driver.came, std::vector<GUID>{kTalk});
  ComPtr<ITEWPluginData> pItem = m_queues.Front(kTalk, true);
  LONG nState = 0;
  pItem->GetState(&nState);
  EXPECT_EQ(nState, 4);
  CVariantHolder body, sender, target;
  pItem->GetBody(&body.v);
  ASSERT_EQ(body.v.vt, VT_ARRAY | VT_UI1);
  const auto* pBytes = static_cast<const char*>(body.v.parray->pvData);
  EXPECT_EQ(std::string(pBytes, 8), std::string("\0你好\0", 8));
  pItem->GetSender(&sender.v);
  EXPECT_EQ(UserNumberOf(sender.v), 10001);
  pItem->GetTarget(&target.v);
  GUID guid;
  ASSERT_TRUE(DiscussGuidOf(target.v, &guid));
  EXPECT_EQ(guid, kTalk);
}

TEST_F(ItemPathsTest, AnArrivalInPartsGetsItsFileThenCompletesWithItsDoneEvent) {
  CArrivalPath arrivals(&m_session, &m_queues, m_folder.string() + "/");
  arrivals.OnMessage({7, kTalk, 10001, "a picture", true, "", false});
  ComPtr<ITEWPluginData> pItem = m_queues.Front(kTalk, false);
  ASSERT_TRUE(pItem);
  auto* pSink = new CDoneRecorder;
  pSink->Advise(pItem.Get());
  LONG nState = 0;
  pItem->GetState(&nState);
  EXPECT_LT(nState, 4);

  arrivals.OnMessageFile(7, {"{\\rtf1 the picture}", {}});
  CVariantHolder files;
  pItem->GetFiles(&files.v);
  ASSERT_EQ(files.v.vt, VT_BSTR);
  const fs::path archive = text::Utf16ToUtf8(BstrView(files.v.bstrVal));
  EXPECT_EQ(archive.parent_path(), m_folder / "received");
  EXPECT_EQ(archive.extension(), ".zip");
  EXPECT_EQ(archive.stem().string().size(), 32u) << "a name of the host's";
  struct stat info;
  ASSERT_EQ(::stat(archive.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const fs::path unpacked = m_folder / "unpacked.rtf";
  ASSERT_EQ(UnZip(archive.c_str(), unpacked.c_str()), 0);
  EXPECT_EQ(pvtest::ReadFileBytes(unpacked), "{\\rtf1 the picture}");
  EXPECT_TRUE(pSink->codes.empty());

  arrivals.OnMessageComplete(7);
  pItem->GetState(&nState);
  EXPECT_EQ(nState, 4);
  EXPECT_EQ(pSink->codes, std::vector<int32_t>{kDoneDelivered});
  EXPECT_EQ(arrivals.Incomplete(), 0u);
  pSink->Unadvise();
  pSink->ExternalRelease();
}

TEST_F(ItemPathsTest, ArrivalsTheHostDoesNotExpectAreDroppedAndLogged) {
  std::vector<std::string> log;
  SetHostLogHook([&](const std::string& line) { log.push_back(line); });
  CArrivalPath arrivals(&m_session, &m_queues, m_folder.string() + "/");
  arrivals.OnMessage({1, kOther, 10001, "", false, "x", true});
  arrivals.OnMessage({2, kTalk, 10002, "", false, "not a member", true});
  arrivals.OnMessage({3, kTalk, 10001, "", false, std::string(kMaxBodyBytes + 1, 'a'), true});
  arrivals.OnMessageFile(99, {"{\\rtf1 x}", {}});
  arrivals.OnMessageComplete(99);
  arrivals.OnMemberState(55555, kStateAway);
  SetHostLogHook({});
  EXPECT_EQ(m_queues.Total(), 0u);
  EXPECT_TRUE(m_driver.came.empty());
  ASSERT_EQ(log.size(), 6u);
  EXPECT_NE(log[0].find("no such discussion"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("no member"), std::string::npos) << log[1];
  EXPECT_NE(log[2].find("larger than the host carries"), std::string::npos) << log[2];
  EXPECT_FALSE(fs::exists(m_folder / "received")) << "nothing written for a file nobody waits for";

  // A folder of received files that is a link is not written through.
  fs::create_directories(m_folder / "elsewhere");
  fs::create_symlink(m_folder / "elsewhere", m_folder / "received");
  arrivals.OnMessage({4, kTalk, 10001, "", true, "", false});
  SetHostLogHook([&](const std::string& line) { log.push_back(line); });
  arrivals.OnMessageFile(4, {"{\\rtf1 x}", {}});
  SetHostLogHook({});
  EXPECT_TRUE(fs::is_empty(m_folder / "elsewhere"));
  EXPECT_NE(log.back().find("link"), std::string::npos) << log.back();
}

TEST_F(ItemPathsTest, MembersStatesAndNamesFromTheNetworkGoIntoTheDirectory) {
  CArrivalPath arrivals(&m_session, &m_queues, m_folder.string() + "/");
  arrivals.OnMemberState(10001, kStateAway);
  arrivals.OnMemberName(10001, "新名字新名字新名字");
  const std::optional<CDirectoryUser> user = m_pDirectory->FindUser(10001);
  EXPECT_EQ(user->nState, kStateAway);
  EXPECT_EQ(user->name, std::string("新名字新名字新名字").substr(0, 15));
}

}  // namespace
