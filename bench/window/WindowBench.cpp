// The discussion window's display and opening, each against a baseline in the same run.
//
//   BM_AddMsg/N                 one typical message (a header and a two-line formatted body)
//                               appended with AddMsg to a display that holds N messages
//   BM_AppendHtmlBaseline/N     the same content appended to a plain QTextEdit as HTML
//   BM_DisplayMemory/N          the heap a display takes for N messages through AddMsg, per
//                               message (counter bytes_per_msg), and
//   BM_DisplayMemoryBaseline/N  the same messages in a plain QTextEdit
//   BM_OpenWindow               a discussion window made by the plug-in (construction, set-up with
//                               three stored messages) and shown
//   BM_OpenTemplateBaseline     template 110 loaded into a plain QDialog and shown
//
// Each appended message is taken out again with the timing paused, so every iteration appends to
// a document of the same size. Displays are built once per size and live until the process ends.
#include "bench/BenchPlugin.h"
#include "bench/DocumentAppend.h"
#include "common/TEWPluginData.h"
#include "host/HostResources.h"
#include "platform/com/Date.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/dialogs/DialogTemplate.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/SendAGMsgDlg.h"
#include "plugin/TEWPlugin.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDialog>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr char kDiscuss[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr GUID kDiscussGuid = GuidLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
constexpr char kSender[] = "89.0.1";

// The body of a typical message: two lines with some formatting and an address.
std::string BodyRtf(int n) {
  return "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}Hello \\b there\\b0 , \\i see\\i0  "
         "\\cf1 this\\cf0  at www.example.com/" +
         std::to_string(n) + "\\par and a second line of the message}";
}
// The same message as HTML: the header paragraph and the body's two paragraphs.
QString MessageHtml(int n) {
  return QStringLiteral(
             "<p style=\"margin:0\"><span style=\"color:#0000ff;font-size:9pt\">李明(liming) "
             "12:30:05</span></p><p style=\"margin:0 0 0 10px;color:#000080;font-size:12pt\">Hello "
             "<b>there</b>, <i>see</i> <span style=\"color:#c80000\">this</span> at "
             "<a href=\"http://www.example.com/%1\">www.example.com/%1</a></p><p style=\"margin:0 "
             "0 0 "
             "10px;color:#000080;font-size:12pt\">and a second line of the message</p>")
      .arg(n);
}

QApplication& App() {
  static int argc = 1;
  static char szName[] = "bench_window";
  static char* argv[] = {szName, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* pApp = new QApplication(argc, argv);
  return *pApp;
}

// A plug-in on the recording host with the host's resources. Lives until the process ends.
struct CEnvironment : pvbench::CBenchPlugin {
  CEnvironment() {
    host.UserInfo().AddDiscussion(kDiscussGuid, "讨论", {88, 89}, 1);
    host.UserInfo().AddUser(kSender, 89, "李明", "liming");
    Attach();
  }
};

CEnvironment& Env() {
  App();
  static auto* pEnv = new CEnvironment;
  return *pEnv;
}

// A window of its own for each display size, not filed in the plug-in's registry.
CSendAGMsgDlg& DisplayOf(int nMessages) {
  CEnvironment& env = Env();
  static auto* pWindows = new std::map<int, CSendAGMsgDlg*>;
  CSendAGMsgDlg*& pDlg = (*pWindows)[nMessages];
  if (pDlg == nullptr) {
    pDlg = new CSendAGMsgDlg;
    pvtest::CTestVariant id(kDiscuss);
    pDlg->SetDiscussId(&id.Get());
    pDlg->Create(CSendAGMsgDlg::IDD, nullptr);
    pDlg->ShowWindow(SW_SHOW);
    pvtest::CTestVariant sender(kSender);
    for (int i = 0; i < nMessages; ++i)
      pDlg->AddMsg(sender.Get(), BodyRtf(i), nullptr, 1700000000 + i, TRUE);
    QApplication::processEvents();
    (void)env;
  }
  return *pDlg;
}

void BM_AddMsg(benchmark::State& state) {
  CSendAGMsgDlg& dlg = DisplayOf(static_cast<int>(state.range(0)));
  QTextDocument* pDocument = dlg.GetDisplayEditor().GetTextEdit()->document();
  pvtest::CTestVariant sender(kSender);
  const std::string body = BodyRtf(12345);
  pvbench::AppendAndTakeOut(state, pDocument,
                            [&] { dlg.AddMsg(sender.Get(), body, nullptr, 1700000000, TRUE); });
}

QTextEdit& HtmlDisplayOf(int nMessages) {
  App();
  static auto* pEdits = new std::map<int, QTextEdit*>;
  QTextEdit*& pEdit = (*pEdits)[nMessages];
  if (pEdit == nullptr) {
    pEdit = new QTextEdit;
    pEdit->setReadOnly(true);
    pEdit->resize(376, 210);
    pEdit->show();
    for (int i = 0; i < nMessages; ++i) pEdit->append(MessageHtml(i));
    QApplication::processEvents();
  }
  return *pEdit;
}

void BM_AppendHtmlBaseline(benchmark::State& state) {
  QTextEdit& edit = HtmlDisplayOf(static_cast<int>(state.range(0)));
  QTextDocument* pDocument = edit.document();
  const QString html = MessageHtml(12345);
  pvbench::AppendAndTakeOut(state, pDocument, [&] { edit.append(html); });
}

std::size_t HeapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

void BM_DisplayMemory(benchmark::State& state) {
  const int nMessages = static_cast<int>(state.range(0));
  Env();
  double dPerMessage = 0;
  for (auto _ : state) {
    auto pDlg = std::make_unique<CSendAGMsgDlg>();
    pvtest::CTestVariant id(kDiscuss);
    pDlg->SetDiscussId(&id.Get());
    pDlg->Create(CSendAGMsgDlg::IDD, nullptr);
    pDlg->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    const std::size_t nBefore = HeapInUse();
    pvtest::CTestVariant sender(kSender);
    for (int i = 0; i < nMessages; ++i)
      pDlg->AddMsg(sender.Get(), BodyRtf(i), nullptr, 1700000000 + i, TRUE);
    QApplication::processEvents();
    dPerMessage = static_cast<double>(HeapInUse() - nBefore) / nMessages;
    state.PauseTiming();
    pDlg.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["bytes_per_msg"] = dPerMessage;
}

void BM_DisplayMemoryBaseline(benchmark::State& state) {
  const int nMessages = static_cast<int>(state.range(0));
  App();
  double dPerMessage = 0;
  for (auto _ : state) {
    auto pEdit = std::make_unique<QTextEdit>();
    pEdit->setReadOnly(true);
    pEdit->resize(376, 210);
    pEdit->show();
    QApplication::processEvents();
    const std::size_t nBefore = HeapInUse();
    for (int i = 0; i < nMessages; ++i) pEdit->append(MessageHtml(i));
    QApplication::processEvents();
    dPerMessage = static_cast<double>(HeapInUse() - nBefore) / nMessages;
    state.PauseTiming();
    pEdit.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["bytes_per_msg"] = dPerMessage;
}

// Three stored messages the window shows when it opens.
void StoreRecentMessages(CEnvironment& env) {
  static bool bStored = false;
  if (bStored) return;
  bStored = true;
  for (int i = 0; i < 3; ++i) {
    auto* pData = new CTEWPluginData;
    ITEWPluginData* pItem = pData->GetPluginDataInterface();
    pvtest::CTestVariant sender(kSender);
    pItem->SetSender(sender.Get());
    VARIANT date;
    VariantInit(&date);
    date.vt = VT_DATE;
    date.date = DateFromTime(1700000000 + i);
    pItem->SetTime(date);
    std::string bytes = "\x01" + BodyRtf(i);
    pData->SetBodyBytes(reinterpret_cast<const BYTE*>(bytes.c_str()),
                        static_cast<LONG>(bytes.size() + 1));
    env.host.Store().AddStoredItem(reinterpret_cast<IUnknown*>(pItem), kDiscussGuid);
    pItem->Release();
  }
  env.host.SetDiscussCount(kDiscussGuid, 0);
}

// The timed bodies of the two openings, functions of their own so that a profiler can collect
// exactly them (valgrind --tool=callgrind --toggle-collect='*OpenDiscussWindow*'
// or '*OpenTemplateDialog*')..
[[gnu::noinline]] Discuss_DocView* OpenDiscussWindow(CEnvironment& env, VARIANT& id) {
  Discuss_DocView* pView = env.pPlugin->CreateDiscuss(&id);
  pView->pDlg->ShowWindow(SW_SHOW);
  QApplication::processEvents();
  return pView;
}

[[gnu::noinline]] std::unique_ptr<QDialog> OpenTemplateDialog() {
  auto pDialog = std::make_unique<QDialog>();
  BuildDialogFromResource(CSendAGMsgDlg::IDD, pDialog.get());
  pDialog->show();
  QApplication::processEvents();
  return pDialog;
}

void BM_OpenWindow(benchmark::State& state) {
  CEnvironment& env = Env();
  StoreRecentMessages(env);
  pvtest::CTestVariant id(kDiscuss);
  for (auto _ : state) {
    Discuss_DocView* pView = OpenDiscussWindow(env, id.Get());
    state.PauseTiming();
    pView->pDlg->DestroyWindow();  // the plug-in forgets the discussion
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_OpenTemplateBaseline(benchmark::State& state) {
  Env();
  for (auto _ : state) {
    std::unique_ptr<QDialog> pDialog = OpenTemplateDialog();
    state.PauseTiming();
    pDialog.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_AddMsg)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendHtmlBaseline)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DisplayMemory)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DisplayMemoryBaseline)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTemplateBaseline)->Unit(benchmark::kMillisecond);
