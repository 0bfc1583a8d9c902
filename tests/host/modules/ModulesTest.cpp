// The host's modules as a plug-in meets them: found by GUID, answering from the directory,
// asking the member picker, and telling the event source's sinks.
#include "common/DiscussId.h"
#include "host/HostResources.h"
#include "host/directory/HostDirectory.h"
#include "host/modules/CommandsModule.h"
#include "host/modules/EventsModule.h"
#include "host/modules/ImagesModule.h"
#include "host/modules/MemberPicker.h"
#include "host/modules/ModuleSet.h"
#include "host/modules/UserMenuModule.h"
#include "platform/com/Bstr.h"
#include "platform/com/ConnectionPointImpl.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantHolder.h"
#include "platform/ui/dialogs/Menu.h"
#include "tests/support/RecordingUiServices.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include "tests/host/TestFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using pvtest::CRecordingUiServices;

constexpr int32_t kSelf = 88;
constexpr GUID kTalk = GuidLiteral("{11111111-2222-3333-4444-555555555555}");

VARIANT Text(const std::string& utf8) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringUtf8(utf8);
  return v;
}

// VT_ARRAY | VT_BSTR of the texts.
VARIANT Texts(const std::vector<std::string>& texts) {
  SAFEARRAY* pArray = SafeArrayCreateVector(VT_BSTR, 0, ULONG(texts.size()));
  BSTR* pTexts = nullptr;
  SafeArrayAccessData(pArray, reinterpret_cast<void**>(&pTexts));
  for (std::size_t i = 0; i < texts.size(); ++i) pTexts[i] = SysAllocStringUtf8(texts[i]);
  SafeArrayUnaccessData(pArray);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = pArray;
  return v;
}

std::string Utf8(const VARIANT& v) {
  if (v.vt != VT_BSTR) return "(type " + std::to_string(v.vt) + ")";
  const std::u16string_view text = BstrView(v.bstrVal);
  std::string out;
  for (char16_t c : text) out += static_cast<char>(c);  // identifiers are ASCII
  return out;
}

// Answers the dialogs with what the test queued, recording the captions and what was offered.
class CScriptedPicker : public IMemberPicker {
 public:
  std::optional<CMemberChoice> PickMembers(HWND, const std::string& caption,
                                           const std::vector<CDirectoryUser>& candidates,
                                           const CMemberChoice& current) override {
    captions.push_back(caption);
    offered = candidates;
    shown = current;
    if (answers.empty()) return std::nullopt;
    std::optional<CMemberChoice> answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::optional<CMemberChoice>> answers;
  std::vector<std::string> captions;
  std::vector<CDirectoryUser> offered;
  CMemberChoice shown;
};

class CRecordingDriver : public IPluginDriver {
 public:
  void ViewDiscussion(const GUID& d) override { viewed.push_back(d); }
  void DataCame(const GUID& d) override { came.push_back(d); }
  void NewDiscussion() override {}
  std::vector<GUID> viewed, came;
};

// A sink of the host event interface that writes each event as "id(arg, arg)".
class CEventRecorder : public CCmdTarget {
 public:
  std::vector<std::string> events;
  IDispatch* Dispatch() { return &m_xDispatch; }
  DECLARE_INTERFACE_MAP()

 private:
  class XDispatch : public CInterfacePart<CEventRecorder, IDispatch> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetTypeInfoCount(UINT* p) override {
      *p = 0;
      return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
      std::string line = std::to_string(id) + "(";
      for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANT& arg = params->rgvarg[i];
        if (arg.vt == VT_I4)
          line += std::to_string(arg.lVal);
        else if (arg.vt == (VT_VARIANT | VT_BYREF))
          line += Utf8(*arg.pvarVal);
        if (i > 0) line += ", ";
      }
      m_pOwner->events.push_back(line + ")");
      return S_OK;
    }
  } m_xDispatch{this};
};

BEGIN_INTERFACE_MAP(CEventRecorder, CCmdTarget)
INTERFACE_PART(IID_IDispatch, m_xDispatch)
INTERFACE_PART(IID_HostEventInterface, m_xDispatch)
END_INTERFACE_MAP()

class ModulesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    m_pDirectory = CHostDirectory::Open((m_folder / "directory.sqlite").string(), &error);
    ASSERT_TRUE(m_pDirectory) << error;
    for (const CDirectoryUser& user :
         {CDirectoryUser{kSelf, "我", "", 0, kStateOnline},
          CDirectoryUser{10001, "张伟", "研发部", 1, kStateOnline},
          CDirectoryUser{10002, "王芳", "", 2, kStateAway},
          CDirectoryUser{10003, "Alice", "QA", 3, kStateOffline}})
      ASSERT_TRUE(m_pDirectory->PutUser(user, &error)) << error;
    ASSERT_TRUE(m_pDirectory->PutDiscussion({kTalk, "项目", {kSelf, 10001, 10002}, 0}, &error));
    m_session.pDirectory = m_pDirectory.get();
    m_session.nSelfUin = kSelf;
    m_session.hResources = m_resources.Handle();
    m_session.pPicker = &m_picker;
    m_session.pPlugin = &m_driver;
    m_pModules = std::make_unique<CModuleSet>(&m_session, nullptr);
  }
  void TearDown() override {
    m_pModules.reset();
    m_pDirectory.reset();
  }

  template <class I>
  I* Module(const GUID& id) {
    IUnknown* p = nullptr;
    IModuleLookup* pLookup =
        static_cast<IModuleLookup*>(m_pModules->Lookup()->GetInterface(IID_IModuleLookup));
    EXPECT_EQ(pLookup->GetModule(&id, &p), S_OK) << GuidToString(id);
    return static_cast<I*>(p);
  }

  // Connects a recorder to the event source; disconnected by the module set at the end.
  CEventRecorder* Listen() {
    auto* pRecorder = new CEventRecorder;
    m_recorders.emplace_back(pRecorder);
    ComPtr<IConnectionPoint> pPoint =
        FindConnectionPointOf(Module<IUnknown>(GUID_HostEvents), IID_HostEventInterface);
    DWORD dwCookie = 0;
    EXPECT_TRUE(pPoint && SUCCEEDED(pPoint->Advise(pRecorder->Dispatch(), &dwCookie)));
    return pRecorder;
  }

  pvtest::CTestFolder m_testFolder{"modules"};
  const fs::path& m_folder = m_testFolder.Path();
  CHostResources m_resources{FindResourceFolder()};
  std::unique_ptr<CHostDirectory> m_pDirectory;
  CScriptedPicker m_picker;
  CRecordingDriver m_driver;
  CHostSession m_session;
  struct CRelease {
    void operator()(CEventRecorder* p) const { p->ExternalRelease(); }
  };
  std::vector<std::unique_ptr<CEventRecorder, CRelease>> m_recorders;
  std::unique_ptr<CModuleSet> m_pModules;
};

TEST_F(ModulesTest, EveryModuleIsFoundByItsGuidAndAnswersIt) {
  for (const GUID& id : {GUID_HostStatus, GUID_HostUserInfo, GUID_HostUserInfo2,
                         GUID_HostDiscussEditor, GUID_HostFrame, GUID_HostCommands,
                         GUID_HostImages, GUID_HostEvents, GUID_HostUserMenu, GUID_HostNotify}) {
    IUnknown* pModule = Module<IUnknown>(id);
    ASSERT_TRUE(pModule);
    ComPtr<IUnknown> pSame;
    EXPECT_EQ(pModule->QueryInterface(id, pSame.PutVoid()), S_OK) << GuidToString(id);
  }
  IUnknown* p = nullptr;
  IModuleLookup* pLookup =
      static_cast<IModuleLookup*>(m_pModules->Lookup()->GetInterface(IID_IModuleLookup));
  EXPECT_EQ(pLookup->GetModule(&GUID_HostStoreManager, &p), E_NOINTERFACE) << "no stores given";
}

TEST_F(ModulesTest, StatusComesFromTheDirectory) {
  auto* pStatus = Module<IHostStatus>(GUID_HostStatus);
  SelfStatus self{};
  self.cbSize = kSelfStatusSize;
  ASSERT_EQ(pStatus->GetSelfStatus(&self), S_OK);
  EXPECT_EQ(self.nUin, kSelf);
  EXPECT_EQ(self.bState, kStateOnline);
  EXPECT_EQ(self.hResourceModule, m_resources.Handle());
  std::string error;
  ASSERT_TRUE(m_pDirectory->SetUserState(kSelf, kStateAway, &error));
  ASSERT_EQ(pStatus->GetSelfStatus(&self), S_OK);
  EXPECT_EQ(self.bState, kStateAway);
  self.cbSize = kSelfStatusSize - 1;
  EXPECT_EQ(pStatus->GetSelfStatus(&self), E_INVALIDARG);

  struct Case {
    std::string id;
    HRESULT hr;
    LONG nState;
  } cases[] = {{"10002.0.1", S_OK, kStateAway},
               {"10001.0.1", S_OK, kStateOnline},
               {"10003.0.1", S_OK, kStateOffline},
               {"55555.0.1", S_FALSE, kStateOffline},
               {"{11111111-2222-3333-4444-555555555555}", S_FALSE, kStateOffline}};
  for (const Case& c : cases) {
    CVariantHolder id;
    id.v = Text(c.id);
    LONG nState = -1;
    EXPECT_EQ(pStatus->GetUserStatus(id.v, &nState), c.hr) << c.id;
    EXPECT_EQ(nState, c.nState) << c.id;
  }
}

TEST_F(ModulesTest, UserRecordsHoldTheDirectorysUser) {
  auto* pInfo = Module<IHostUserInfo>(GUID_HostUserInfo);
  UserInfo info{};
  info.cbSize = kUserInfoSize;
  CVariantHolder id;
  id.v = Text("10001.0.1");
  ASSERT_EQ(pInfo->GetUserInfo(id.v, &info), S_OK);
  EXPECT_EQ(info.nUin, 10001);
  EXPECT_STREQ(info.szName, "张伟");
  EXPECT_STREQ(info.szSecondText, "研发部");
  EXPECT_EQ(info.bFace, 1);

  CVariantHolder unknown;
  unknown.v = Text("777.0.1");
  std::memset(info.szName, 'x', sizeof info.szName);
  EXPECT_EQ(pInfo->GetUserInfo(unknown.v, &info), S_FALSE);
  EXPECT_EQ(info.nUin, 0);
  EXPECT_STREQ(info.szName, "");
  info.cbSize = kUserInfoSize - 4;
  EXPECT_EQ(pInfo->GetUserInfo(id.v, &info), E_INVALIDARG);
}

TEST_F(ModulesTest, DiscussionRecordsFillTheCallersBufferOrOneTheCallerFrees) {
  auto* pInfo = Module<IHostUserInfo>(GUID_HostUserInfo);
  CVariantHolder id;
  id.v = Text(GuidToString(kTalk) + ".0.4");

  // A bare record with the caller's buffer: nothing past the record is written.
  struct {
    DiscussInfo info;
    unsigned char guard[16];
  } bare{};
  std::memset(bare.guard, 0xAB, sizeof bare.guard);
  std::vector<int32_t> buffer(kDiscussMemberCapacity, -1);
  bare.info.cbSize = kDiscussInfoSize;
  bare.info.nOption = 1;
  bare.info.pMembers = buffer.data();
  ASSERT_EQ(pInfo->GetDiscussInfo(id.v, &bare.info), S_OK);
  EXPECT_STREQ(bare.info.szTitle, "项目");
  EXPECT_EQ(bare.info.nMemberCount, 3u);
  EXPECT_EQ(bare.info.nOption, 0);
  EXPECT_EQ(std::vector<int32_t>(buffer.begin(), buffer.begin() + 4),
            (std::vector<int32_t>{kSelf, 10001, 10002, -1}));
  for (unsigned char b : bare.guard) EXPECT_EQ(b, 0xAB);

  // Without a buffer: a request's flag says the host's buffer is the caller's to free.
  DiscussInfoRequest request{};
  request.info.cbSize = sizeof(DiscussInfoRequest);
  ASSERT_EQ(pInfo->GetDiscussInfo(id.v, &request.info), S_OK);
  ASSERT_EQ(request.bCallerFreesMembers, 1);
  ASSERT_TRUE(request.info.pMembers);
  EXPECT_EQ(request.info.pMembers[2], 10002);
  std::free(request.info.pMembers);
  // A bare record without a buffer gets no members and no flag.
  DiscussInfo plain{};
  plain.cbSize = kDiscussInfoSize;
  ASSERT_EQ(pInfo->GetDiscussInfo(id.v, &plain), S_OK);
  EXPECT_EQ(plain.pMembers, nullptr);
  EXPECT_EQ(plain.nMemberCount, 3u);

  CVariantHolder unknown;
  unknown.v = Text("{99999999-2222-3333-4444-555555555555}");
  EXPECT_EQ(pInfo->GetDiscussInfo(unknown.v, &plain), E_FAIL);
  plain.cbSize = 176;  // the record of 4-byte addresses
  EXPECT_EQ(pInfo->GetDiscussInfo(id.v, &plain), E_INVALIDARG);
}

TEST_F(ModulesTest, SettingADiscussionsRecordChangesTitleAndOptionAndTellsTheSinks) {
  CEventRecorder* pEvents = Listen();
  auto* pInfo = Module<IHostUserInfo>(GUID_HostUserInfo);
  CVariantHolder id;
  id.v = Text(GuidToString(kTalk));
  DiscussInfo info{};
  info.cbSize = kDiscussInfoSize;
  std::memset(info.szTitle, 'T', sizeof info.szTitle);  // not terminated inside its field
  info.nOption = 1;
  ASSERT_EQ(pInfo->SetDiscussInfo(id.v, &info), S_OK);
  const std::optional<CDirectoryDiscussion> stored = m_pDirectory->FindDiscussion(kTalk);
  EXPECT_EQ(stored->title, std::string(127, 'T'));
  EXPECT_EQ(stored->nOption, 1);
  EXPECT_EQ(stored->members.size(), 3u) << "members change only through the editor";
  EXPECT_EQ(pEvents->events, std::vector<std::string>{"9(4, " + GuidToString(kTalk) + ")"});
}

TEST_F(ModulesTest, TheEditorAsksThePickerAndMakesOrChangesDiscussions) {
  auto* pEditor = Module<IHostDiscussEditor>(GUID_HostDiscussEditor);
  CVariantHolder made;
  m_picker.answers.push_back(CMemberChoice{"", {10003, 10001}});
  ASSERT_EQ(pEditor->CreateNewDiscuss(&made.v, nullptr), S_OK);
  GUID guid;
  ASSERT_TRUE(DiscussGuidOf(made.v, &guid));
  std::optional<CDirectoryDiscussion> discussion = m_pDirectory->FindDiscussion(guid);
  ASSERT_TRUE(discussion);
  EXPECT_EQ(discussion->members, (std::vector<int32_t>{kSelf, 10003, 10001}));
  EXPECT_EQ(discussion->title, "Alice、张伟");
  EXPECT_EQ(m_picker.offered.size(), 3u) << "the signed-in user is no candidate";

  // Cancelled, or an empty choice: nothing made.
  const std::size_t nBefore = m_pDirectory->Discussions().size();
  CVariantHolder none;
  m_picker.answers.push_back(std::nullopt);
  EXPECT_EQ(pEditor->CreateNewDiscuss(&none.v, nullptr), E_ABORT);
  m_picker.answers.push_back(CMemberChoice{"", {}});
  EXPECT_EQ(pEditor->CreateNewDiscuss(&none.v, nullptr), E_INVALIDARG);
  m_picker.answers.push_back(CMemberChoice{"", {424242}});
  EXPECT_EQ(pEditor->CreateNewDiscuss(&none.v, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_pDirectory->Discussions().size(), nBefore);
  EXPECT_EQ(none.v.vt, VT_EMPTY);

  // Editing shows the members and keeps the identifier.
  CVariantHolder edited;
  edited.v = Text(GuidToString(kTalk));
  m_picker.answers.push_back(CMemberChoice{"", {10003}});
  ASSERT_EQ(pEditor->EditDiscuss(&edited.v, nullptr), S_OK);
  EXPECT_EQ(m_picker.shown.members, (std::vector<int32_t>{10001, 10002}));
  EXPECT_EQ(Utf8(edited.v), GuidToString(kTalk));
  EXPECT_EQ(m_pDirectory->FindDiscussion(kTalk)->members, (std::vector<int32_t>{kSelf, 10003}));
  m_picker.answers.push_back(std::nullopt);
  EXPECT_EQ(pEditor->EditDiscuss(&edited.v, nullptr), E_ABORT);
  EXPECT_EQ(m_pDirectory->FindDiscussion(kTalk)->members, (std::vector<int32_t>{kSelf, 10003}));
}

TEST_F(ModulesTest, ResolvingMembersFindsTheDiscussionOfExactlyThoseOrMakesOne) {
  auto* pEditor = Module<IHostDiscussEditor>(GUID_HostDiscussEditor);
  CVariantHolder members, found;
  members.v = Texts({"10002.0.1", "10001.0.1"});
  ASSERT_EQ(pEditor->ResolveMembers(&members.v, 0, &found.v), S_OK);
  EXPECT_EQ(Utf8(found.v), GuidToString(kTalk));

  CVariantHolder one, made;
  one.v = Text("10001.0.1");
  ASSERT_EQ(pEditor->ResolveMembers(&one.v, 0, &made.v), S_OK);
  GUID guid;
  ASSERT_TRUE(DiscussGuidOf(made.v, &guid));
  EXPECT_NE(guid, kTalk);
  EXPECT_EQ(m_pDirectory->FindDiscussion(guid)->members, (std::vector<int32_t>{kSelf, 10001}));
  CVariantHolder again;
  ASSERT_EQ(pEditor->ResolveMembers(&one.v, 0, &again.v), S_OK);
  EXPECT_EQ(Utf8(again.v), Utf8(made.v)) << "found, not made twice";

  for (const char* szBad : {"99999.0.1", "{11111111-2222-3333-4444-555555555555}"}) {
    CVariantHolder bad, out;
    bad.v = Text(szBad);
    EXPECT_EQ(pEditor->ResolveMembers(&bad.v, 0, &out.v), E_INVALIDARG) << szBad;
    EXPECT_EQ(out.v.vt, VT_EMPTY);
  }
}

TEST_F(ModulesTest, CommandsOpenADiscussionOfUsersAndListTheDiscussions) {
  auto* pCommands = Module<IHostCommands>(GUID_HostCommands);
  CVariantHolder users, empty;
  users.v = Text("10001.0.1");
  ASSERT_EQ(pCommands->ExecuteCommand(&kCommandOpenDiscussionOf, users.v, empty.v), S_OK);
  ASSERT_EQ(m_driver.viewed.size(), 1u);
  EXPECT_EQ(m_pDirectory->FindDiscussion(m_driver.viewed[0])->members,
            (std::vector<int32_t>{kSelf, 10001}));

  CRecordingUiServices services;
  CUiServicesScope scope(&services);
  CVariantHolder zero, one;
  zero.v = Text(GuidToString(GUID_NULL));
  one.v.vt = VT_I4;
  one.v.lVal = 1;
  ASSERT_EQ(pCommands->ExecuteCommand(&kCommandShowDiscussions, zero.v, one.v), S_OK);
  ASSERT_EQ(services.Calls().size(), 1u);
  EXPECT_NE(services.Calls()[0].find("项目 (3 members): 我(88) 张伟(10001) 王芳(10002)"),
            std::string::npos)
      << services.Calls()[0];
  CVariantHolder talk;
  talk.v = Text(GuidToString(kTalk));
  ASSERT_EQ(pCommands->ExecuteCommand(&kCommandShowDiscussions, talk.v, one.v), S_OK);
  EXPECT_EQ(m_driver.viewed.back(), kTalk);

  const GUID other = GuidLiteral("{00000000-0000-0000-0000-000000000009}");
  EXPECT_EQ(pCommands->ExecuteCommand(&other, users.v, empty.v), E_NOTIMPL);
  EXPECT_EQ(pCommands->ExecuteCommand(&kCommandShowDiscussions, zero.v, empty.v), E_INVALIDARG);
  EXPECT_EQ(pCommands->ExecuteCommand(&kCommandOpenDiscussionOf, talk.v, empty.v), E_INVALIDARG);
}

TEST_F(ModulesTest, ImagesGiveTheHostsIconAndThreePicturesPerFace) {
  auto* pImages = Module<IHostImages>(GUID_HostImages);
  for (BOOL bSmall : {TRUE, FALSE}) {
    HICON hIcon = nullptr;
    EXPECT_EQ(pImages->GetIcon(117, &hIcon, bSmall), S_OK);
    EXPECT_TRUE(hIcon);
  }
  HICON hMissing = reinterpret_cast<HICON>(1);
  EXPECT_EQ(pImages->GetIcon(4321, &hMissing, TRUE), E_FAIL);
  EXPECT_EQ(hMissing, nullptr);

  HIMAGELIST hLarge = nullptr, hSmall = nullptr;
  ASSERT_EQ(pImages->GetImageLists(&hLarge, &hSmall), S_OK);
  for (auto [hList, nSize] : {std::pair{hLarge, 32}, std::pair{hSmall, 16}}) {
    CImageList* pList = CImageList::FromHandle(hList);
    EXPECT_EQ(pList->GetImageCount(), kHostFaceCount * kFacePicturesPerFace);
    EXPECT_EQ(pList->GetImageSize().cx, nSize);
    // Online, offline and away of one face are three different pictures.
    const QImage online = pList->GetIcon(3).pixmap(nSize).toImage();
    EXPECT_NE(online, pList->GetIcon(4).pixmap(nSize).toImage());
    EXPECT_NE(online, pList->GetIcon(5).pixmap(nSize).toImage());
  }
}

TEST_F(ModulesTest, TheEventSourceTellsChangesOfTheDirectory) {
  CEventRecorder* pEvents = Listen();
  std::string error;
  ASSERT_TRUE(m_pDirectory->SetUserState(10001, kStateAway, &error));
  ASSERT_TRUE(m_pDirectory->PutUser({10001, "张伟伟", "研发部", 1, kStateAway}, &error));
  ASSERT_TRUE(m_pDirectory->PutUser({10004, "Bob", "", 4, kStateOnline}, &error));
  ASSERT_TRUE(m_pDirectory->SetUserState(kSelf, kStateAway, &error));
  const GUID made = GuidLiteral("{22222222-2222-3333-4444-555555555555}");
  ASSERT_TRUE(m_pDirectory->PutDiscussion({made, "t", {kSelf, 10004}, 1}, &error));
  EXPECT_EQ(pEvents->events,
            (std::vector<std::string>{"5(1, 10001.0.1, 2)", "9(1, 10001.0.1)", "2(1, 10004)",
                                      "5(1, 88.0.1, 2)", "3(2)",
                                      "7(4, " + GuidToString(made) + ", 2)"}));
  // The notice of an option's change reaches the sinks again; other notices are refused.
  auto* pNotify = Module<IHostNotify>(GUID_HostNotify);
  pEvents->events.clear();
  CVariantHolder id;
  id.v = Text(GuidToString(kTalk));
  EXPECT_EQ(pNotify->NotifyChange(2, id.v), S_OK);
  EXPECT_EQ(pNotify->NotifyChange(3, id.v), E_INVALIDARG);
  EXPECT_EQ(pEvents->events, std::vector<std::string>{"9(4, " + GuidToString(kTalk) + ")"});
}

// Chooses the item of command nId in the menu about to be shown.
void ChooseInNextMenu(UINT nId) {
  QTimer::singleShot(0, [nId] {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(pMenu);
    QAction* pItem = MenuItemAction(pMenu, nId, MF_BYCOMMAND);
    ASSERT_TRUE(pItem);
    QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pItem).center());
  });
}

TEST_F(ModulesTest, TheUserMenuShowsItsSetsAndRunsTheChoice) {
  auto* pMenu = Module<IHostUserMenu>(GUID_HostUserMenu);
  CRecordingUiServices services;
  CUiServicesScope scope(&services);
  CVariantHolder users;
  users.v = Texts({"10001.0.1", "10003.0.1"});

  const auto build = [&] {
    ASSERT_EQ(pMenu->AddMenuSet(1), S_OK);
    ASSERT_EQ(pMenu->AppendMenuItem(2048, 0, "", nullptr), S_OK);
    ASSERT_EQ(pMenu->AddMenuSet(3), S_OK);
  };
  build();
  EXPECT_EQ(m_pModules->UserMenu()->Items().size(), 4u);
  ChooseInNextMenu(kUserMenuCopyNumbers);
  ASSERT_EQ(pMenu->ShowUserMenu(nullptr, users.v, 0), S_OK);
  EXPECT_EQ(services.Calls(), std::vector<std::string>{"SetClipboardText(10001\n10003\n)"});
  EXPECT_TRUE(m_pModules->UserMenu()->Items().empty()) << "the next menu starts empty";

  build();
  ChooseInNextMenu(kUserMenuShowProfile);
  ASSERT_EQ(pMenu->ShowUserMenu(nullptr, users.v, 0), S_OK);
  ASSERT_EQ(services.Calls().size(), 2u);
  EXPECT_NE(services.Calls()[1].find("张伟(10001) 研发部 在线\nAlice(10003) QA 离线"),
            std::string::npos)
      << services.Calls()[1];

  build();
  ChooseInNextMenu(kUserMenuOpenDiscussion);
  ASSERT_EQ(pMenu->ShowUserMenu(nullptr, users.v, 0), S_OK);
  ASSERT_EQ(m_driver.viewed.size(), 1u);
  EXPECT_EQ(m_pDirectory->FindDiscussion(m_driver.viewed[0])->members,
            (std::vector<int32_t>{kSelf, 10001, 10003}));

  EXPECT_EQ(pMenu->AddMenuSet(2), E_INVALIDARG);
  EXPECT_EQ(pMenu->AppendMenuItem(0, 7, "子菜单", reinterpret_cast<HMENU>(8)), E_NOTIMPL);
  EXPECT_EQ(pMenu->AppendMenuItem(0x4000, 7, "odd", nullptr), E_INVALIDARG);
  CVariantHolder nobody;
  nobody.v = Text(GuidToString(kTalk));
  EXPECT_EQ(pMenu->ShowUserMenu(nullptr, nobody.v, 0), E_INVALIDARG);
}

}  // namespace
