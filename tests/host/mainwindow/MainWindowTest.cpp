// The main window on the host's own services: what it shows follows the host's events, the own
// state reaches the directory, the status module and the event sinks, an arrival that draws
// attention to a discussion's window marks the discussion unread until it is opened or its
// window activated, the frame module answers the window, and its layout is kept for the user.
#include "common/TEWPluginData.h"
#include "host/HostServices.h"
#include "host/mainwindow/ContactsModel.h"
#include "host/mainwindow/DiscussionsModel.h"
#include "host/mainwindow/HostEventListener.h"
#include "host/mainwindow/MainWindow.h"
#include "host/mainwindow/MainWindowSettings.h"
#include "host/modules/EventsModule.h"
#include "host/modules/HostIds.h"
#include "host/modules/UserMenuModule.h"
#include "kestrum/HostModules.h"
#include "kestrum/Records.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/kernel/Services.h"
#include "platform/ui/kernel/Wnd.h"
#include "tests/host/TestFolder.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int32_t kSelf = 88;
constexpr GUID kTalk = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
constexpr GUID kHike = GuidLiteral("{22222222-2222-3333-4444-555555555555}");
constexpr GUID kLater = GuidLiteral("{33333333-2222-3333-4444-555555555555}");
constexpr CLSID kPluginClass = GuidLiteral("{44444444-2222-3333-4444-555555555555}");

// The plug-in's side as the host sees it: what it was asked, and, during an arrival, the flash
// the plug-in gives a window that is not active.
class CDriver : public IPluginDriver {
 public:
  void ViewDiscussion(const GUID& d) override { viewed.push_back(d); }
  void DataCame(const GUID& d) override {
    came.push_back(d);
    if (pFlashed) FlashWindow(pFlashed, FALSE);
  }
  void NewDiscussion() override { ++nNew; }
  std::vector<GUID> viewed, came;
  int nNew = 0;
  QWidget* pFlashed = nullptr;
};

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    m_pDirectory = CHostDirectory::Open((m_folder.Path() / "directory.sqlite").string(), &error);
    ASSERT_TRUE(m_pDirectory) << error;
    for (const CDirectoryUser& user : {CDirectoryUser{kSelf, "我", "", 0, kStateOnline},
                                       CDirectoryUser{10001, "Zoe", "研发部", 1, kStateOnline},
                                       CDirectoryUser{10002, "Anna", "", 2, kStateAway},
                                       CDirectoryUser{10003, "Bob", "QA", 3, kStateOffline}})
      ASSERT_TRUE(m_pDirectory->PutUser(user, &error)) << error;
    ASSERT_TRUE(m_pDirectory->PutDiscussion({kTalk, "项目", {kSelf, 10001, 10002}, 1}, &error));
    ASSERT_TRUE(m_pDirectory->PutDiscussion({kHike, "Hike", {kSelf, 10003}, 1}, &error));
    m_pHost = std::make_unique<CHostServices>(kPluginClass, m_pDirectory.get(), kSelf, true);
    m_pHost->session.pPlugin = &m_driver;
  }
  void TearDown() override {
    m_pHost.reset();
    m_pDirectory.reset();
  }

  IHostFrame* Frame() {
    IUnknown* pModule = nullptr;
    auto* pLookup = static_cast<IModuleLookup*>(
        m_pHost->pModules->Lookup()->GetInterface(IID_IModuleLookup));
    EXPECT_EQ(pLookup->GetModule(&GUID_HostFrame, &pModule), S_OK);
    return static_cast<IHostFrame*>(pModule);
  }
  // A data item queued for the discussion, as the arrival path queues one.
  void Queue(const GUID& id) { ASSERT_TRUE(m_pHost->queues.Push(id, m_item.Get())); }

  pvtest::CTestFolder m_folder{"mainwindow"};
  std::unique_ptr<CHostDirectory> m_pDirectory;
  std::unique_ptr<CHostServices> m_pHost;
  CDriver m_driver;
  ComPtr<ITEWPluginData> m_item = [] {
    // Any item does: the queues hold references.
    auto* pData = new CTEWPluginData;
    ComPtr<ITEWPluginData> pItem(pData->GetPluginDataInterface());
    pData->ExternalRelease();
    return pItem;
  }();
};

TEST_F(MainWindowTest, TheFrameModuleAnswersTheWindowWhileItLivesAndDialogsStackOverIt) {
  HWND hWnd = reinterpret_cast<HWND>(1);
  EXPECT_EQ(Frame()->GetMainWnd(&hWnd), S_FALSE);
  EXPECT_EQ(hWnd, nullptr);
  {
    CMainWindow window(*m_pHost);
    window.show();
    ASSERT_EQ(Frame()->GetMainWnd(&hWnd), S_OK);
    EXPECT_EQ(hWnd, window.Handle());
    // A window of the window layer, which a plug-in's dialog takes as its owner.
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->GetWidget(), &window);
    QDialog dialog(static_cast<QWidget*>(hWnd));
    EXPECT_EQ(dialog.parentWidget(), &window);
    EXPECT_TRUE(dialog.isWindow()) << "owned, stacked over the main window, not inside it";
  }
  EXPECT_EQ(Frame()->GetMainWnd(&hWnd), S_FALSE);
  EXPECT_EQ(m_pHost->session.pPlugin, &m_driver) << "the window's driver went with it";
}

TEST_F(MainWindowTest, ContactsAndDiscussionsFollowTheHostsEventsAndQueues) {
  CMainWindow window(*m_pHost);
  EXPECT_EQ(window.ContactsText(),
            "contact 10001 \"Zoe\" online \"研发部\"\n"
            "contact 10002 \"Anna\" away \"\"\n"
            "contact 10003 \"Bob\" offline \"QA\"\n")
      << "online first, then away, then offline; the signed-in user is no contact";
  std::string error;
  ASSERT_TRUE(m_pDirectory->SetUserState(10003, kStateOnline, &error));
  ASSERT_TRUE(m_pDirectory->PutUser({10004, "Carl", "", 4, kStateOnline}, &error));
  EXPECT_EQ(window.ContactsText(),
            "contact 10003 \"Bob\" online \"QA\"\n"
            "contact 10004 \"Carl\" online \"\"\n"
            "contact 10001 \"Zoe\" online \"研发部\"\n"
            "contact 10002 \"Anna\" away \"\"\n");

  const std::string talk = GuidToString(kTalk), hike = GuidToString(kHike);
  EXPECT_EQ(window.DiscussionsText(), "discussion " + hike + " \"Hike\" members 2 waiting 0 read\n" +
                                          "discussion " + talk + " \"项目\" members 3 waiting 0 read\n")
      << "the newest first";
  // An item queued for the older one makes it the newest, with a message waiting, unread.
  Queue(kTalk);
  EXPECT_EQ(window.DiscussionsText(), "discussion " + talk + " \"项目\" members 3 waiting 1 unread\n" +
                                          "discussion " + hike + " \"Hike\" members 2 waiting 0 read\n");
  ASSERT_TRUE(m_pHost->queues.Front(kTalk, true));
  ASSERT_TRUE(m_pDirectory->PutDiscussion({kLater, "Later", {kSelf, 10001}, 1}, &error));
  ASSERT_TRUE(m_pDirectory->PutDiscussion({kHike, "Hike 2", {kSelf, 10003, 10004}, 1}, &error));
  EXPECT_EQ(window.DiscussionsText(),
            "discussion " + GuidToString(kLater) + " \"Later\" members 2 waiting 0 read\n" +
                "discussion " + talk + " \"项目\" members 3 waiting 0 read\n" + "discussion " +
                hike + " \"Hike 2\" members 3 waiting 0 read\n");

  EXPECT_EQ(window.StatusText(), "network down 4/4 online \"网络未连接\"\ntransfer none\n");
  m_pHost->StartNetwork();
  ASSERT_TRUE(m_pDirectory->SetUserState(10001, kStateOffline, &error));
  EXPECT_EQ(window.StatusText(), "network up 3/4 online \"网络已连接 · 3/4 人在线\"\ntransfer none\n");
  // A member's file on its way shows in the status bar until it is there.
  ASSERT_TRUE(m_pHost->pNetwork->MemberSendsFile(kTalk, 10002, "f", "a.txt", "x", false, 400,
                                                 &error));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.StatusText().find("接收文件… ") != std::string::npos; }, 2000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.StatusText().find("文件已收到") != std::string::npos; }, 3000));
  m_pHost->StopNetwork();
  EXPECT_NE(window.StatusText().find("network down"), std::string::npos);
}

TEST_F(MainWindowTest, TheOwnStateGoesToTheDirectoryTheStatusModuleAndEverySink) {
  std::vector<std::string> events;
  CHostEventListener* pSink = CHostEventListener::Connect(
      m_pHost->session.pEvents, [&](DISPID dispid, const std::vector<LONG>& args) {
        std::string line = std::to_string(dispid);
        for (LONG n : args) line += " " + std::to_string(n);
        events.push_back(line);
      });
  ASSERT_TRUE(pSink->IsConnected());
  CMainWindow window(*m_pHost);
  std::string why;
  ASSERT_TRUE(window.SetSelfState(kStateAway, &why)) << why;
  EXPECT_EQ(m_pDirectory->FindUser(kSelf)->nState, kStateAway);
  IUnknown* pModule = nullptr;
  auto* pLookup = static_cast<IModuleLookup*>(
      m_pHost->pModules->Lookup()->GetInterface(IID_IModuleLookup));
  ASSERT_EQ(pLookup->GetModule(&GUID_HostStatus, &pModule), S_OK);
  SelfStatus status{};
  status.cbSize = kSelfStatusSize;
  ASSERT_EQ(static_cast<IHostStatus*>(pModule)->GetSelfStatus(&status), S_OK);
  EXPECT_EQ(status.bState, kStateAway);
  // The user's state (kind 1, its identifier) and the own state, as the member lists hear them.
  EXPECT_EQ(events, (std::vector<std::string>{"5 1 0 2", "3 2"}));
  EXPECT_EQ(window.SelfText(), "self 88 \"我\" away face 0 shown \"离开\"\n");
  EXPECT_FALSE(window.SetSelfState(7, &why));
  EXPECT_EQ(window.SelfText(), "self 88 \"我\" away face 0 shown \"离开\"\n");
  // The own name as it changes, a "%2" in it kept as it is.
  ASSERT_TRUE(m_pDirectory->PutUser({kSelf, "A%2", "", 0, kStateAway}, &why)) << why;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("tewhost — A%2 (88)"));
  pSink->Disconnect();
}

TEST_F(MainWindowTest, AnArrivalThatFlashesAWindowMarksItsDiscussionUntilOpenedOrActivated) {
  CMainWindow window(*m_pHost);
  QWidget talkWindow;
  CDiscussionsModel& model = *window.DiscussionsModel();
  // A flash outside an arrival names no discussion.
  FlashWindow(&talkWindow, FALSE);
  EXPECT_FALSE(model.IsUnread(kTalk));

  m_driver.pFlashed = &talkWindow;
  m_pHost->session.pPlugin->DataCame(kTalk);
  EXPECT_EQ(m_driver.came, std::vector<GUID>{kTalk}) << "the arrival still reaches the plug-in";
  EXPECT_TRUE(model.IsUnread(kTalk));
  EXPECT_FALSE(model.IsUnread(kHike));
  EXPECT_NE(window.DiscussionsText().find("\"项目\" members 3 waiting 0 unread"), std::string::npos);
  // Its window activated: read.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&talkWindow, &activate);
  EXPECT_FALSE(model.IsUnread(kTalk));

  // Opened from the main window: read, and the plug-in asked to view it.
  m_pHost->session.pPlugin->DataCame(kTalk);
  ASSERT_TRUE(model.IsUnread(kTalk));
  std::string why;
  ASSERT_TRUE(window.OpenDiscussion(kTalk, &why)) << why;
  EXPECT_FALSE(model.IsUnread(kTalk));
  EXPECT_EQ(m_driver.viewed, std::vector<GUID>{kTalk});
  EXPECT_FALSE(window.OpenDiscussion(kLater, &why));
  EXPECT_EQ(why, "the discussion " + GuidToString(kLater) + " is not in the directory");

  window.NewDiscussion();
  EXPECT_EQ(m_driver.nNew, 1);
}

// A discussion opens from the list by Enter on the current row or a double click, the newest
// first; a new one is asked for by Ctrl+N as by the button.
TEST_F(MainWindowTest, EnterOrADoubleClickOpensADiscussionAndCtrlNAsksForANewOne) {
  CMainWindow window(*m_pHost);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeView* pView = window.DiscussionsView();
  const QModelIndex first = pView->model()->index(0, 0), second = pView->model()->index(1, 0);
  pView->setCurrentIndex(first);
  QTest::keyClick(pView, Qt::Key_Return);
  const QPoint at = pView->visualRect(second).center();
  QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(pView->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(m_driver.viewed, (std::vector<GUID>{kHike, kTalk}));
  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(m_driver.nNew, 1);
}

// A contact's menu is the host's user menu, for that contact; opening a contact opens the
// discussion of the user and the contact, both through the plug-in.
TEST_F(MainWindowTest, AContactsMenuIsTheHostsUserMenuAndOpeningOneOpensItsDiscussion) {
  CMainWindow window(*m_pHost);
  window.show();
  QTreeView* pContacts = window.ContactsView();
  QModelIndex bob;
  for (int nRow = 0; nRow < pContacts->model()->rowCount(); ++nRow)
    if (pContacts->model()->index(nRow, 0).data(CContactsModel::kUinRole).toInt() == 10003)
      bob = pContacts->model()->index(nRow, 0);
  ASSERT_TRUE(bob.isValid());
  std::vector<std::string> items;
  QTimer::singleShot(0, [&] {
    auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(pMenu);
    for (QAction* pAction : pMenu->actions()) items.push_back(pAction->text().toStdString());
    QAction* pOpen = MenuItemAction(pMenu, kUserMenuOpenDiscussion, MF_BYCOMMAND);
    ASSERT_TRUE(pOpen);
    QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pOpen).center());
  });
  emit pContacts->customContextMenuRequested(pContacts->visualRect(bob).center());
  EXPECT_EQ(items, (std::vector<std::string>{"发送讨论消息", "查看资料"}));
  EXPECT_EQ(m_driver.viewed, std::vector<GUID>{kHike}) << "the discussion of 88 and 10003";
  emit pContacts->activated(bob);
  EXPECT_EQ(m_driver.viewed, (std::vector<GUID>{kHike, kHike}));
}

TEST_F(MainWindowTest, TheLayoutIsKeptForTheUserAndWhatCannotBeUsedIsLeftAtTheDefault) {
  const QString path = MainWindowSettingsPath(kSelf);
  const char* szConfig = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(szConfig, nullptr);
  EXPECT_EQ(path, QString::fromLocal8Bit(szConfig) + "/tewhost/88/mainwindow.ini");
  QFile::remove(path);
  QList<int> sizes;
  {
    CMainWindow window(*m_pHost);
    window.show();
    window.resize(900, 520);
    auto* pSplitter = window.findChild<QSplitter*>("mainSplitter");
    ASSERT_NE(pSplitter, nullptr);
    pSplitter->setSizes({300, 580});
    sizes = pSplitter->sizes();
    window.DiscussionsView()->setColumnWidth(0, 333);
  }
  ASSERT_TRUE(QFile::exists(path));
  {
    CMainWindow window(*m_pHost);
    window.show();
    EXPECT_EQ(window.size(), QSize(900, 520));
    EXPECT_EQ(window.findChild<QSplitter*>("mainSplitter")->sizes(), sizes);
    EXPECT_EQ(window.DiscussionsView()->columnWidth(0), 333);
  }
  // Sizes out of bounds and states that are not Qt's: the window's own.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("[window]\nsize=@Size(100000 5)\npos=@Point(-99999 -99999)\n"
             "[General]\nsplitter=@ByteArray(garbage)\n");
  file.close();
  CMainWindow window(*m_pHost);
  EXPECT_EQ(window.size(), QSize(760, 480));
  EXPECT_EQ(window.findChild<QSplitter*>("mainSplitter")->sizes().size(), 2);
}

}  // namespace
