// Pictures of a discussion window as the plug-in makes it, holding a dozen messages (plain and
// formatted text, a picture, an attached file, senders with Chinese names) and a dozen members
// online, away and offline, with faces drawn here for the host. The plug-in runs on the recording
// host of the tests with the host's own resources and file object; the window comes from
// CreateDiscuss and shows its messages through AddMsg.
//
//   window_preview OUTPUT_PREFIX
//
// writes OUTPUT_PREFIX-hidden.png (the window as it opens, member panel hidden),
// OUTPUT_PREFIX-shown.png (the panel shown) and OUTPUT_PREFIX-maximized.png. Run it under a
// display or xvfb-run.
#include "host/HostResources.h"
#include "host/fileobject/FileObjectClass.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/SendAGMsgDlg.h"
#include "plugin/TEWPlugin.h"
#include "tests/plugin/PreviewPicture.h"
#include "tests/plugin/TimeOfDay.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr char kDiscuss[] = "{5E1C3A77-0B7D-4C2A-9E41-6F0D2B8C9A13}.0.4";
constexpr GUID kDiscussGuid = GuidLiteral("{5E1C3A77-0B7D-4C2A-9E41-6F0D2B8C9A13}");

DWORD CollectRtf(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  reinterpret_cast<std::string*>(dwCookie)->append(reinterpret_cast<const char*>(pbBuff),
                                                   static_cast<std::size_t>(cb));
  *pcb = cb;
  return 0;
}

// The host's member pictures: for each face an online picture, a grey offline one and an away
// one with a moon in its corner.
void MakeFaces(CImageList* pList, int nSize) {
  const QColor kFaces[] = {QColor(230, 120, 40), QColor(60, 130, 210), QColor(200, 70, 120),
                           QColor(70, 160, 90)};
  pList->Create(nSize, nSize);
  for (const QColor& face : kFaces) {
    for (int nState = 0; nState < 3; ++nState) {
      QPixmap pixmap(nSize, nSize);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      const QColor c = nState == 1 ? QColor(160, 160, 160) : face;
      const qreal u = nSize / 16.0;
      painter.setPen(QPen(c.darker(150), u));
      painter.setBrush(c);
      painter.drawEllipse(QRectF(3 * u, 1 * u, 10 * u, 10 * u));              // head
      painter.drawChord(QRectF(1 * u, 10 * u, 14 * u, 12 * u), 0, 180 * 16);  // shoulders
      if (nState == 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 200, 40));
        painter.drawEllipse(QRectF(9 * u, 0, 7 * u, 7 * u));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(11 * u, -1 * u, 6 * u, 6 * u));
      }
      painter.end();
      pList->Add(QIcon(pixmap));
    }
  }
}

// What the editor holds, as RTF, and the editor emptied: a message as a sender composed it.
std::string TakeRtf(CRichEditCtrl& edit) {
  std::string rtf;
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&rtf), 0, CollectRtf};
  edit.StreamOut(SF_RTF, es);
  edit.SetSel(0, -1);
  edit.Clear();
  return rtf;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_PREFIX\n", argv[0]);
    return 2;
  }
  const std::string prefix = argv[1];
  AfxInitRichEdit();
  CHostResources resources(FindResourceFolder());
  if (FAILED(RegisterFileObjectClass())) {
    std::fprintf(stderr, "the file object's class could not be registered\n");
    return 1;
  }
  QTemporaryDir dir;
  const QString szPicture = dir.filePath("sunny-day.png");
  const std::string strAttachment = dir.filePath("议程.txt").toStdString();
  std::ofstream(strAttachment) << "1. 欢迎\n2. Plans for the spring\n";
  if (!dir.isValid() || !pvtest::WritePreviewPicture(szPicture)) {
    std::fprintf(stderr, "cannot write the picture\n");
    return 1;
  }

  int nResult = 0;
  {
    pvtest::FakeHost host;
    host.Status().selfStatus.hResourceModule = resources.Handle();
    // A dozen members: four online (the own user among them), three away, five offline.
    struct PreviewMember {
      int32_t nUin;
      const char* szName;
      const char* szSecond;
      LONG nState;
      BYTE nFace;
    };
    const PreviewMember kMembers[] = {
        {88, "我", "me", kStateOnline, 0},        {89, "李明", "liming", kStateOnline, 1},
        {90, "Anna", "anna.k", kStateOnline, 2},  {91, "王芳", "wangfang", kStateAway, 3},
        {92, "Ben", "ben", kStateOffline, 1},     {93, "张伟", "zhangwei", kStateOnline, 3},
        {94, "Clara", "clara", kStateAway, 0},    {95, "刘洋", "liuyang", kStateOffline, 2},
        {96, "david", "david", kStateOffline, 0}, {97, "陈静", "chenjing", kStateAway, 1},
        {98, "Eva", "eva", kStateOffline, 3},     {99, "赵磊", "zhaolei", kStateOffline, 2},
    };
    std::vector<int32_t> members;
    for (const PreviewMember& m : kMembers) {
      const std::string id = std::to_string(m.nUin) + ".0.1";
      host.UserInfo().AddUser(id, m.nUin, m.szName, m.szSecond, m.nFace);
      host.Status().userStates[id] = m.nState;
      members.push_back(m.nUin);
    }
    host.Status().selfStatus.bState = kStateOnline;
    host.UserInfo().AddDiscussion(kDiscussGuid, "春季计划", members, 1);
    CImageList smallFaces;
    CImageList largeFaces;
    MakeFaces(&smallFaces, 16);
    MakeFaces(&largeFaces, 32);
    host.Images().hSmallImages = smallFaces.GetSafeHandle();
    host.Images().hLargeImages = largeFaces.GetSafeHandle();
    auto* pPlugin = new CTEWPlugin;
    auto* pKestrum = static_cast<IKestrumPlugin*>(pPlugin->GetInterface(IID_IKestrumPlugin));
    pKestrum->Attach(host.Site());
    pKestrum->Initialize();
    pKestrum->OnSetUser(88);

    pvtest::CTestVariant id(kDiscuss);
    Discuss_DocView* pView = pPlugin->CreateDiscuss(&id.Get());
    if (pView == nullptr || pView->pDlg == nullptr) {
      std::fprintf(stderr, "no discussion window\n");
      nResult = 1;
    } else {
      CSendAGMsgDlg& dlg = *pView->pDlg;
      auto add = [&](const char* szSender, const std::string& body, int h, int m, int s,
                     BOOL bRtf) {
        pvtest::CTestVariant sender(szSender);
        dlg.AddMsg(sender.Get(), body, nullptr, pvtest::TodayAt(h, m, s), bRtf);
      };
      add("89.0.1", "大家好，春季计划的讨论组开好了。", 9, 30, 5, FALSE);
      add("90.0.1", "Hi! Glad to be here.", 9, 30, 41, FALSE);
      add("88.0.1",
          "{\\rtf1\\ansi{\\colortbl;\\red200\\green30\\blue30;}"
          "Agenda: {\\b dates}, {\\cf1 budget} and {\\i venues}.}",
          9, 31, 2, TRUE);
      add("89.0.1", "我先发一张照片：", 9, 32, 0, FALSE);
      CDiscussRichEdit& input = dlg.GetInputEditor();
      input.InsertFromFile(szPicture.toStdString().c_str());
      add("89.0.1", TakeRtf(input), 9, 32, 10, TRUE);
      add("90.0.1", "Lovely. Where was it taken?", 9, 33, 15, FALSE);
      add("89.0.1", "在山上，离城里不远。", 9, 34, 0, FALSE);
      input.InsertFileObject(strAttachment.c_str());
      add("88.0.1", TakeRtf(input), 9, 35, 20, TRUE);
      add("90.0.1", "Thanks, I will read the agenda tonight.", 9, 36, 1, FALSE);
      add("89.0.1", "{\\rtf1\\ansi\\ansicpg65001 {\\b\\fs28 好的}，明天见！}", 9, 36, 30, TRUE);
      add("88.0.1", "See you at www.example.org tomorrow.", 9, 37, 0, FALSE);
      add("90.0.1", "Bye!", 9, 37, 12, FALSE);

      dlg.ShowWindow(SW_SHOW);
      auto* pWidget = static_cast<QWidget*>(dlg.GetSafeHwnd());
      auto save = [&](const char* szSuffix) {
        // The whole screen under X (frame and caption included); the window alone elsewhere.
        QPixmap picture = QGuiApplication::platformName() == "xcb"
                              ? pWidget->screen()->grabWindow(0)
                              : pWidget->grab();
        const std::string path = prefix + "-" + szSuffix + ".png";
        if (!picture.save(QString::fromStdString(path))) {
          std::fprintf(stderr, "cannot write %s\n", path.c_str());
          nResult = 1;
        }
      };
      std::vector<std::function<void()>> steps = {
          [&] { save("hidden"); },
          [&] { dlg.SendMessage(WM_COMMAND, CSendAGMsgDlg::IDC_PANEL_TOGGLE, 0); },
          [&] { save("shown"); },
          [&] { pWidget->showMaximized(); },
          [&] { save("maximized"); },
      };
      for (std::size_t i = 0; i < steps.size(); ++i)
        QTimer::singleShot(static_cast<int>(400 * (i + 1)), steps[i]);
      QTimer::singleShot(static_cast<int>(400 * (steps.size() + 1)), [&] { app.quit(); });
      app.exec();
    }
    pKestrum->Detach();
    pPlugin->ExternalRelease();
  }
  return nResult;
}
