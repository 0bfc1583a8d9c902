// Appending one message to a read-only message display through the control's own path (the
// caret to the end, then RTF streamed in over the selection), with 100, 1 000 and 10 000
// messages already shown. The display is built once per size; each append is taken out again
// with the timing paused, so every iteration appends to the same document. The 100-message
// display is the baseline: the cost of an append should not grow with what is already shown.
// The same again for a display whose first message brought a picture and a file's object, which
// the control keeps track of while the rest of the history grows.
#include "bench/DocumentAppend.h"
#include "platform/richedit/ole/LinkObject.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/kernel/Wnd.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

// One message as the display gets it: a header of two lines (sender and time, then a second
// line) and a body of a few formatted words, which ends its own paragraph.
std::string MessageRtf(int nIndex) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Courier New;}}"
         "{\\colortbl ;\\red0\\green0\\blue160;\\red200\\green0\\blue0;}"
         "\\pard\\f0\\fs18\\cf1 Member " +
         std::to_string(nIndex % 7) + " (12:" + std::to_string(10 + nIndex % 50) +
         ":05)\\par\\pard\\fs16\\cf0 via the discussion\\par"
         "\\pard\\li300\\fs20 Hello \\b there\\b0 , \\i see\\i0  \\cf2 this\\cf0  at "
         "www.example.com/" +
         std::to_string(nIndex) + " \\f1 now\\f0\\par}";
}

struct CSource {
  const std::string* pData;
  std::size_t nRead = 0;
};

DWORD ReadSource(DWORD_PTR dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb) {
  auto* pSource = reinterpret_cast<CSource*>(dwCookie);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(cb), pSource->pData->size() - pSource->nRead);
  std::memcpy(pbBuff, pSource->pData->data() + pSource->nRead, n);
  pSource->nRead += n;
  *pcb = static_cast<LONG>(n);
  return 0;
}

void AppendThroughControl(CRichEditCtrl& edit, const std::string& rtf) {
  edit.SetSel(edit.GetTextLength(), -1);
  CSource source{&rtf};
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, &ReadSource};
  edit.StreamIn(SF_RTF | SFF_SELECTION, es);
}

// A message that brings a small picture.
std::string PictureMessageRtf() {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return "{\\rtf1 a picture {\\pict\\pngblip\\picw16\\pich16 " + png.toHex().toStdString() +
         "}\\par}";
}

// A file's object at the end of the display.
void AppendObject(CRichEditCtrl& edit) {
  IRichEditOle* pOle = edit.GetIRichEditOle();
  ComPtr<IOleObject> pObject = richedit::CreateLinkObject(QStringLiteral("/tmp/minutes.txt"));
  REOBJECT record{};
  record.cbStruct = sizeof(REOBJECT);
  record.cp = edit.GetTextLength();
  record.clsid = richedit::CLSID_LinkObject;
  record.poleobj = pObject.Get();
  record.dvaspect = DVASPECT_ICON;
  pOle->InsertObject(&record);
  pOle->Release();
}

// A shown read-only display as the discussion window sets it up, holding nMessages messages
// (the first with a picture and an object when bObjects).
struct CDisplay {
  QWidget parentWidget;
  CWnd parent;
  CRichEditCtrl edit;

  CDisplay(int nMessages, bool bObjects) {
    parentWidget.resize(480, 360);
    parent.SubclassWindow(&parentWidget);
    edit.Create(WS_VISIBLE, CRect(0, 0, 480, 360), &parent, 1003);
    edit.SetReadOnly(TRUE);
    edit.SetEventMask(ENM_LINK | ENM_SCROLL);
    edit.SetAutoURLDetect(TRUE);
    parentWidget.show();
    if (bObjects) {
      AppendThroughControl(edit, PictureMessageRtf());
      AppendObject(edit);
    }
    for (int i = 0; i < nMessages; ++i) AppendThroughControl(edit, MessageRtf(i));
    QApplication::processEvents();
  }
  ~CDisplay() { parent.UnsubclassWindow(); }
};

CDisplay& DisplayOf(int nMessages, bool bObjects) {
  static auto* pDisplays = new std::map<std::pair<int, bool>, CDisplay*>;
  CDisplay*& pDisplay = (*pDisplays)[{nMessages, bObjects}];
  if (pDisplay == nullptr) pDisplay = new CDisplay(nMessages, bObjects);
  return *pDisplay;
}

void AppendMessages(benchmark::State& state, bool bObjects) {
  CDisplay& display = DisplayOf(static_cast<int>(state.range(0)), bObjects);
  const std::string rtf = MessageRtf(12345);
  QTextDocument* pDocument = display.edit.GetTextEdit()->document();
  pvbench::AppendAndTakeOut(state, pDocument, [&] {
    // The display's own path around an append: where the last line starts before it, and the
    // lines and the first visible one after it.
    benchmark::DoNotOptimize(display.edit.LineIndex(display.edit.GetLineCount()));
    AppendThroughControl(display.edit, rtf);
    benchmark::DoNotOptimize(display.edit.GetLineCount() + display.edit.GetFirstVisibleLine());
  });
  state.counters["undo"] = pDocument->availableUndoSteps();
}

void BM_AppendMessageToDisplay(benchmark::State& state) {
  AppendMessages(state, false);
}

void BM_AppendMessageToDisplayWithObjects(benchmark::State& state) {
  AppendMessages(state, true);
}

}  // namespace

BENCHMARK(BM_AppendMessageToDisplay)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendMessageToDisplayWithObjects)
    ->Arg(100)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
