// Shows the discussion window's template from the host's bundle as a dialog 390 pixels wide with
// its controls anchored, and saves a picture of it: template_preview OUTPUT.png [WIDTH HEIGHT]
// grows the window by WIDTH x HEIGHT pixels first (default 0 x 0), so the anchoring can be seen.
#include "host/HostResources.h"
#include "platform/ui/resources/ResourceSource.h"
#include "tests/plugin/AnchoredDialog.h"
#include "tests/plugin/Template110Anchors.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png [GROW_X GROW_Y]\n", argv[0]);
    return 2;
  }
  const int nGrowX = argc > 3 ? std::atoi(argv[2]) : 0;
  const int nGrowY = argc > 3 ? std::atoi(argv[3]) : 0;

  CHostResources resources(FindResourceFolder());
  AfxSetResourceHandle(resources.Handle());
  pvtest::CAnchoredDialog dlg(110);
  if (!dlg.Create()) {
    std::fprintf(stderr, "template 110: %s\n", dlg.GetLastErrorText().c_str());
    return 1;
  }
  CRect rc;
  dlg.GetWindowRect(&rc);
  dlg.SetWindowPos(nullptr, 40, 40, 390, rc.Height(), SWP_NOZORDER);
  if (!pvtest::RegisterDiscussWindowAnchors(dlg.m_layout, &dlg))
    std::fprintf(stderr, "template 110 lacks a control the window anchors\n");
  dlg.m_bAnchored = true;
  dlg.ShowWindow(SW_SHOW);

  int nResult = 0;
  QTimer::singleShot(200, [&] {
    CRect rcShown;
    dlg.GetWindowRect(&rcShown);
    dlg.SetWindowPos(nullptr, 0, 0, rcShown.Width() + nGrowX, rcShown.Height() + nGrowY,
                     SWP_NOMOVE | SWP_NOZORDER);
  });
  QTimer::singleShot(600, [&] {
    auto* pWidget = static_cast<QWidget*>(dlg.GetSafeHwnd());
    // The whole screen under X (frame and caption included); the window alone elsewhere.
    QPixmap picture = QGuiApplication::platformName() == "xcb" ? pWidget->screen()->grabWindow(0)
                                                               : pWidget->grab();
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      nResult = 1;
    }
    app.quit();
  });
  app.exec();
  dlg.DestroyWindow();
  return nResult;
}
