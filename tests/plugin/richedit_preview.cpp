// A picture of the discussion window's input editor, 390 x 200, holding what a user composes: a
// line of formatted text (bold, a colour, a larger size), a picture inserted from a PNG file and
// an attached file, shown by the host's file object. Run it under a display or xvfb-run:
// richedit_preview OUTPUT.png
#include "host/HostResources.h"
#include "host/fileobject/FileObjectClass.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/KWRichEdit.h"
#include "tests/embedding/EditorHost.h"
#include "tests/plugin/PreviewPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Appends text at the end: bold or not, in a colour, at a height in twips. Every attribute is
// set, so none carries over from the text before.
void Append(CKWRichEdit& edit, const char* lpszText, bool bBold = false,
            COLORREF crColor = RGB(0, 0, 0), LONG yHeight = 200) {
  const long nStart = edit.GetTextLength();
  edit.SetSel(nStart, nStart);
  edit.ReplaceSel(lpszText);
  edit.SetSel(nStart, edit.GetTextLength());
  CHARFORMAT cf{};
  cf.cbSize = sizeof(CHARFORMAT);
  cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE;
  cf.dwEffects = bBold ? CFE_BOLD : 0;
  cf.crTextColor = crColor;
  cf.yHeight = yHeight;
  edit.SetSelectionCharFormat(cf);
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
  if (FAILED(RegisterFileObjectClass())) {
    std::fprintf(stderr, "the file object's class could not be registered\n");
    return 1;
  }
  QTemporaryDir dir;
  const QString szPicture = dir.filePath("sunny-day.png");
  const std::string strAttachment = dir.filePath("agenda.txt").toStdString();
  std::ofstream(strAttachment) << "1. Welcome\n2. Plans for the spring\n3. Anything else\n";
  if (!dir.isValid() || !pvtest::WritePreviewPicture(szPicture)) {
    std::fprintf(stderr, "cannot write the picture\n");
    return 1;
  }

  int nResult = 0;
  {
    pvtest::CEditorHost<CDiscussRichEdit> host(390, 200);
    CDiscussRichEdit& edit = host.Edit();
    edit.InitOle();
    edit.SetShowOnly(true);
    edit.DragAcceptFiles(TRUE);

    Append(edit, "Hello all, ");
    Append(edit, "bold", true);
    Append(edit, ", ");
    Append(edit, "red", false, RGB(200, 30, 30));
    Append(edit, " and ");
    Append(edit, "larger", false, RGB(20, 90, 170), 360);
    Append(edit, " text.\n");
    if (edit.InsertFromFile(szPicture.toStdString().c_str()) != 1)
      std::fprintf(stderr, "the picture was not inserted\n");
    // The file object after the picture, where InsertFromFile left the caret.
    edit.InsertFileObject(strAttachment.c_str());
    ComPtr<IRichEditOle> pOle = ComPtr<IRichEditOle>::Adopt(edit.GetIRichEditOle());
    if (!pOle || pOle->GetObjectCount() != 2)
      std::fprintf(stderr, "expected 2 objects, the editor holds %ld\n",
                   pOle ? static_cast<long>(pOle->GetObjectCount()) : -1L);

    QTimer::singleShot(300, [&] {
      const QPixmap picture = host.ParentWidget()->grab();
      if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        nResult = 1;
      }
      app.exit(nResult);  // quit() would close the window, which is not the program's to delete
    });
    app.exec();
  }
  RevokeFileObjectClass();
  return nResult;
}
