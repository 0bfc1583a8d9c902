// Shows the discussion's message list docked under a 390-pixel-wide anchor window, with a dozen
// messages from several senders kept in the host's data store (in a temporary folder, removed at
// the end), and saves a picture of the screen:
// msglist_preview OUTPUT.png. Run it under a display or xvfb-run.
#include "common/TEWPluginData.h"
#include "host/HostResources.h"
#include "host/store/HostStoreManager.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Date.h"
#include "platform/com/VariantHolder.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/DiscussMsgList.h"
#include "plugin/Parlavox.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

constexpr GUID kDiscussion = GuidLiteral("{6B1A0C52-3E1D-4F7A-9C3B-2D5E8F901A11}");
constexpr GUID kPluginClass = GuidLiteral("{D3CFF443-4D86-4C6B-B937-E30EDDABCD81}");

struct PreviewMessage {
  const char* sender;
  WORD wHour, wMinute, wSecond;
  const char* text;
};

// Stored oldest first; the list shows the newest on top.
constexpr PreviewMessage kMessages[] = {
    {"88.0.1", 9, 2, 11, "大家早上好，今天下午三点开会。"},
    {"89.0.1", 9, 3, 40, "Good morning! Which room?"},
    {"88.0.1", 9, 4, 5, "三楼的小会议室。"},
    {"91.0.1", 9, 15, 27, "I'll be ten minutes late, start without me."},
    {"90.0.1", 10, 0, 3, "收到"},
    {"89.0.1", 10, 21, 58,
     "Here is the agenda: the release plan for January, the open bugs in the message "
     "history, and who takes the support rota over the holidays."},
    {"90.0.1", 11, 45, 12,
     "我把上周的会议记录整理好了，放在共享文件夹里。大家有空看一下，有问题的话在会前告诉我，"
     "我们可以一起讨论。"},
    {"91.0.1", 12, 30, 0, "Lunch anyone?"},
    {"88.0.1", 12, 31, 9, "好的，十二点四十五楼下见。"},
    {"77.0.1", 13, 5, 44, "A message from someone the host does not know."},
    {"89.0.1", 14, 50, 2, "Slides are ready:\r\n  agenda.pdf\r\n  plan.xlsx"},
    {"90.0.1", 15, 0, 0, "会议开始了，请大家进来。"},
};

// Saves the message into the store and files it under the discussion, as the plug-in keeps what
// it sends; false when the store refuses it.
bool StoreMessage(ITEWPluginDataStore* pStore, const PreviewMessage& message) {
  auto* pData = new CTEWPluginData;
  ITEWPluginData* pItem = pData->GetPluginDataInterface();
  pItem->SetText(pvtest::CTestVariant(message.text).Get());
  pItem->SetSender(pvtest::CTestVariant(message.sender).Get());
  const SYSTEMTIME st{2026, 12, 0, 22, message.wHour, message.wMinute, message.wSecond, 0};
  CVariantHolder time;
  time.v.vt = VT_DATE;
  SystemTimeToVariantTime(&st, &time.v.date);
  pItem->SetTime(time.v);
  CVariantHolder key;
  const bool bStored =
      pStore->SaveDataItem(pItem, &key.v) == S_OK &&
      pStore->LinkDataItem(key.v, pvtest::CTestVariant(GuidToString(kDiscussion).c_str()).Get()) ==
          S_OK;
  pItem->Release();
  return bStored;
}

// Every message kept and committed; false, said on the error output, when the store refuses one.
bool StoreMessages(ITEWPluginDataStore* pStore) {
  for (const PreviewMessage& message : kMessages) {
    if (!StoreMessage(pStore, message)) {
      std::fprintf(stderr, "the data store refused \"%s\"\n", message.text);
      return false;
    }
  }
  return pStore->Commit() == S_OK;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  CHostResources resources(FindResourceFolder());
  AfxSetResourceHandle(resources.Handle());

  // The host's data store of the user, in a folder of its own that goes at the end.
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
    return 1;
  }
  auto* pManager = new CHostStoreManager(folder.path().toStdString());
  ComPtr<ITEWPluginDataStore> pStore;
  if (!pManager->IsOpen() || pManager->GetStore(kPluginClass, pStore.Put()) != S_OK ||
      !StoreMessages(pStore.Get())) {
    // A picture of fewer messages would pass for the real one.
    std::fprintf(stderr, "the data store in %s cannot keep the messages\n",
                 pManager->Path().c_str());
    pStore.Reset();
    pManager->ExternalRelease();
    return 1;
  }

  int nResult = 0;
  {
    pvtest::FakeHost host;
    host.UserInfo().AddUser("88.0.1", 88, "王小明");
    host.UserInfo().AddUser("89.0.1", 89, "Alice");
    host.UserInfo().AddUser("90.0.1", 90, "李华");
    host.UserInfo().AddUser("91.0.1", 91, "Bob Smith");
    host.OfferModule(GUID_HostStoreManager, pManager->GetInterface(GUID_HostStoreManager));
    SetModuleLookup(host.Lookup());

    QWidget anchor;
    anchor.setWindowTitle("Discussion");
    auto* pLayout = new QVBoxLayout(&anchor);
    pLayout->addWidget(new QLabel("The discussion window (anchor, 390 pixels wide)"));
    anchor.setGeometry(40, 40, 390, 240);
    anchor.show();

    CDiscussMsgList list;
    list.SetStoreOwner(kPluginClass);
    if (!list.ShowList(&anchor, FALSE)) {
      std::fprintf(stderr, "template 1110: %s\n", list.GetLastErrorText().c_str());
      nResult = 1;
    } else {
      pvtest::CTestVariant id(GuidToString(kDiscussion).c_str());
      list.LoadList(&id);
      // The long Chinese message, selected, with the focus in the list.
      static_cast<QWidget*>(list.GetSafeHwnd())->activateWindow();
      list.GetListBox().SetFocus();
      list.GetListBox().SetCurSel(5);
      QTimer::singleShot(600, [&] {
        auto* pWidget = static_cast<QWidget*>(list.GetSafeHwnd());
        // The whole screen under X, so that the anchor shows too; the list alone elsewhere.
        QPixmap picture = QGuiApplication::platformName() == "xcb"
                              ? pWidget->screen()->grabWindow(0, 0, 0, 480, 520)
                              : pWidget->grab();
        if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
          std::fprintf(stderr, "cannot write %s\n", argv[1]);
          nResult = 1;
        }
        // exit, not quit: quit would close the windows, and these live on the stack.
        app.exit(0);
      });
      app.exec();
    }
    list.DestroyWindow();
    SetModuleLookup(nullptr);
    host.OfferModule(GUID_HostStoreManager, nullptr);
  }
  pStore.Reset();
  pManager->ExternalRelease();
  AfxSetResourceHandle(nullptr);
  return nResult;
}
