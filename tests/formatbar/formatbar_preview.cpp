// Shows the discussion window's format bar as the window makes it (twelve slots, the host's
// bitmap 210, the boxes laid out after the buttons are loaded), 390 pixels wide, with the
// desktop's fonts and bold checked, and saves a picture of it:
//   formatbar_preview BAR.png [FACES.png]
// With a second path it also drops the face list down, scrolled to the Chinese face, and saves
// that. Run it under a display or xvfb-run.
#include "formatbar/FontToolBar.h"
#include "host/HostResources.h"
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/MsgPad.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT kPlaceholderId = 1020;
constexpr UINT kSlots[] = {32826,        32825,        32799,        32800,
                           32802,        32801,        40128,        ID_SEPARATOR,
                           ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

// The discussion window as far as the bar sees it: it owns the bar, checks bold, and answers the
// bar's question for the selection's format.
class PreviewWindow : public CWnd {
 public:
  PreviewWindow() {
    m_widget.setWindowTitle("Discussion");
    m_widget.setGeometry(40, 40, 390, 90);
    SubclassWindow(&m_widget);
  }
  ~PreviewWindow() override { UnsubclassWindow(); }

  QWidget* Widget() { return &m_widget; }

  CHARFORMAT m_selection{};

 protected:
  void OnUpdateBold(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  void OnUpdateUnchecked(CCmdUI* pCmdUI) { pCmdUI->SetCheck(0); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->code == FBN_QUERYFORMAT) {
      reinterpret_cast<NMFORMATBAR*>(lParam)->cf = m_selection;
      *pResult = 1;
      return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
  }

  DECLARE_MESSAGE_MAP()

 private:
  QWidget m_widget;
};

BEGIN_MESSAGE_MAP(PreviewWindow, CWnd)
ON_UPDATE_COMMAND_UI(32799, OnUpdateBold)
ON_UPDATE_COMMAND_UI(32800, OnUpdateUnchecked)
ON_UPDATE_COMMAND_UI(32802, OnUpdateUnchecked)
END_MESSAGE_MAP()

CHARFORMAT Selection(const char* pszFace, BYTE nCharSet, LONG nTwips) {
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  cf.dwMask = CFM_FACE | CFM_CHARSET | CFM_SIZE | CFM_BOLD;
  cf.dwEffects = CFE_BOLD;
  std::strncpy(cf.szFaceName, pszFace, sizeof cf.szFaceName - 1);
  cf.bCharSet = nCharSet;
  cf.yHeight = nTwips;
  return cf;
}

bool Save(const QPixmap& picture, const char* pszPath) {
  if (picture.save(QString::fromLocal8Bit(pszPath))) return true;
  std::fprintf(stderr, "cannot write %s\n", pszPath);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BAR.png [FACES.png]\n", argv[0]);
    return 2;
  }
  if (GetMsgPad().GetScreenDC() == nullptr) {
    std::fprintf(stderr, "the pad has no screen context\n");
    return 1;
  }
  CHostResources resources(FindResourceFolder());
  AfxSetResourceHandle(resources.Handle());

  int nResult = 0;
  {
    PreviewWindow window;
    window.m_selection = Selection("DejaVu Sans", ANSI_CHARSET, 200);
    // The template's placeholder the bar takes the place of, and the input editor below it.
    CWnd placeholder;
    placeholder.CreateChild(&window, kPlaceholderId, CRect(0, 0, 390, 28), WS_CHILD);
    auto* pEditor = new QLabel("The input editor", window.Widget());
    pEditor->setGeometry(4, 40, 382, 46);
    pEditor->setFrameShape(QFrame::StyledPanel);

    CFontToolBar bar;
    const bool bMade =
        bar.CreateEx(&window, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS,
                     AFX_IDW_TOOLBAR) &&
        bar.LoadBitmap(210) && bar.SetButtons(kSlots, 12);
    if (!bMade) {
      std::fprintf(stderr, "the bar could not be made\n");
      nResult = 1;
    } else {
      bar.LayOutBoxes();
      CRect rcPlaceholder;
      placeholder.GetWindowRect(&rcPlaceholder);
      window.ScreenToClient(&rcPlaceholder);
      bar.MoveWindow(rcPlaceholder.left, rcPlaceholder.top, rcPlaceholder.Width(),
                     bar.CalcFixedLayout().cy);
      window.Widget()->show();
      bar.OnUpdateCmdUI(&window, FALSE);

      const char* pszFaces = argc > 2 ? argv[2] : nullptr;
      QTimer::singleShot(500, [&] {
        if (!Save(window.Widget()->grab(), argv[1])) nResult = 1;
        if (pszFaces == nullptr) {
          app.exit(0);
          return;
        }
        // The Chinese face selected, so that the list opens at it.
        window.m_selection = Selection("WenQuanYi Micro Hei", GB2312_CHARSET, 200);
        bar.OnUpdateCmdUI(&window, FALSE);
        bar.m_wndFaceName.ShowDropDown(TRUE);
        QTimer::singleShot(500, [&] {
          auto* pBox = qobject_cast<QComboBox*>(bar.m_wndFaceName.GetWidget());
          QWidget* pList = pBox->view()->window();
          QPixmap picture;
          if (QGuiApplication::platformName() == "xcb") {
            // The window and the list that hangs below it.
            const QRect area = window.Widget()->frameGeometry().united(pList->frameGeometry());
            picture = window.Widget()->screen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                            area.height());
          } else {
            picture = pList->grab();
          }
          if (!Save(picture, pszFaces)) nResult = 1;
          bar.m_wndFaceName.ShowDropDown(FALSE);
          app.exit(0);
        });
      });
      app.exec();
    }
  }
  AfxSetResourceHandle(nullptr);
  return nResult;
}
