// Messages through a discussion window, each against a baseline in the same run.
//
//   BM_OnDataCome               one complete item arriving for an open window whose display
//                               holds 10 000 messages: OnDataCome in all (taken from the queue,
//                               written, shown)
//   BM_StoreAndShowBaseline     the same item's save, link and commit on the same store and its
//                               message appended with AddMsg directly
//   BM_SendWithFiles            OnOK of a message with five attached files of 2 MB each (the
//                               message file written, zipped, the item handed to the host)
//   BM_ZipMessageFileBaseline   libzip compressing the message file OnOK wrote, alone
//   BM_ZipAttachmentsBaseline   libzip compressing the attached files' 10 MB, alone
//
// The host is the recording fake; each appended message is taken out of the display again with
// the timing paused, so every iteration meets a display of the same size.
#include "bench/BenchPlugin.h"
#include "bench/DocumentAppend.h"
#include "common/TEWPluginData.h"
#include "host/HostResources.h"
#include "host/fileobject/FileObjectClass.h"
#include "platform/com/Date.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/HostDataFolder.h"
#include "plugin/Parlavox.h"
#include "plugin/SendAGMsgDlg.h"
#include "plugin/TEWPlugin.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"
#include "tewzip/TewZip.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr char kDiscuss[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}.0.4";
constexpr GUID kDiscussGuid = GuidLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
constexpr char kSender[] = "89.0.1";
constexpr int kDisplayMessages = 10000;
constexpr int kFiles = 5;
constexpr std::size_t kFileBytes = 2 * 1024 * 1024;

std::string BodyRtf(int n) {
  return "{\\rtf1\\ansi{\\colortbl;\\red200\\green0\\blue0;}Hello \\b there\\b0 , \\i see\\i0  "
         "\\cf1 this\\cf0  at www.example.com/" +
         std::to_string(n) + "\\par and a second line of the message}";
}

QApplication& App() {
  static int argc = 1;
  static char szName[] = "bench_messages";
  static char* argv[] = {szName, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static auto* pApp = new QApplication(argc, argv);
  return *pApp;
}

// A plug-in on the recording host with one open discussion window, its display filled. The
// data folder is a temporary one. Lives until the process ends.
// The temporary folder comes first: the user's folder is made in it before the plug-in runs.
struct CDataFolder {
  QTemporaryDir dir;
  CDataFolder() {
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    std::filesystem::create_directories(GetHostDataFolder() + "88/Files");
  }
};

struct CEnvironment : CDataFolder, pvbench::CBenchPlugin {
  CSendAGMsgDlg* pDlg = nullptr;

  CEnvironment() {
    RegisterFileObjectClass();
    host.UserInfo().AddDiscussion(kDiscussGuid, "讨论", {88, 89}, 1);
    host.UserInfo().AddUser(kSender, 89, "李明", "liming");
    host.SetDiscussCount(kDiscussGuid, 3);
    Attach()->OnSetUser(88);
    pvtest::CTestVariant id(kDiscuss);
    pDlg = pPlugin->CreateDiscuss(&id.Get())->pDlg.get();
    pDlg->ShowWindow(SW_SHOW);
    pvtest::CTestVariant sender(kSender);
    for (int i = 0; i < kDisplayMessages; ++i)
      pDlg->AddMsg(sender.Get(), BodyRtf(i), nullptr, 1700000000 + i, TRUE);
    QApplication::processEvents();
  }
};

CEnvironment& Env() {
  App();
  static auto* pEnv = [] {
    auto* p = new CEnvironment;
    // The environment outlives main; its folder, with the message files, goes at exit.
    std::atexit([] { QDir(Env().dir.path()).removeRecursively(); });
    return p;
  }();
  return *pEnv;
}

ITEWPluginData* MakeItem() {
  auto* pData = new CTEWPluginData;
  ITEWPluginData* pItem = pData->GetPluginDataInterface();
  pvtest::CTestVariant sender(kSender);
  pItem->SetSender(sender.Get());
  pvtest::CTestVariant target(kDiscuss);
  pItem->SetTarget(target.Get());
  const std::string bytes = "\x01" + BodyRtf(12345);
  pData->SetBodyBytes(reinterpret_cast<const BYTE*>(bytes.c_str()),
                      static_cast<LONG>(bytes.size() + 1));
  pItem->SetState(TEWPLUGINDATA_STATE_COMPLETE);
  return pItem;
}

// Times each(item) on a fresh item; the item's message is taken out of the display afterwards.
template <class Each>
void ArrivingItems(benchmark::State& state, Each each) {
  CEnvironment& env = Env();
  QTextDocument* pDocument = env.pDlg->GetDisplayEditor().GetTextEdit()->document();
  for (auto _ : state) {
    state.PauseTiming();
    ITEWPluginData* pItem = MakeItem();
    const int nBefore = pDocument->characterCount();
    state.ResumeTiming();
    each(pItem);
    QApplication::processEvents();
    state.PauseTiming();
    pvbench::TakeOutAppended(pDocument, nBefore);
    pItem->Release();
    env.host.ClearLog();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["chars"] = pDocument->characterCount();
}

void BM_OnDataCome(benchmark::State& state) {
  CEnvironment& env = Env();
  pvtest::CTestVariant id(kDiscuss);
  ArrivingItems(state, [&](ITEWPluginData* pItem) {
    state.PauseTiming();
    env.host.QueueItem(kDiscussGuid, reinterpret_cast<IUnknown*>(pItem));
    state.ResumeTiming();
    env.pPlugin->OnDataCome(&id.Get());
  });
}

void BM_StoreAndShowBaseline(benchmark::State& state) {
  CEnvironment& env = Env();
  ITEWPluginDataStore* pStore = env.host.Store().Get();
  pvtest::CTestVariant sender(kSender);
  ArrivingItems(state, [&](ITEWPluginData* pItem) {
    CVariantHolder key;
    pStore->SaveDataItem(pItem, &key.v);
    CVariantHolder target;
    pItem->GetTarget(&target.v);
    pStore->LinkDataItem(key.v, target.v);
    pStore->Commit();
    env.pDlg->AddMsg(sender.Get(), BodyRtf(12345), nullptr, 1700000000, TRUE);
  });
}

// Five files of 2 MB of pseudo-random bytes, written once.
const std::vector<std::string>& AttachmentPaths() {
  static std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    std::mt19937 random(7);
    for (int i = 0; i < kFiles; ++i) {
      out.push_back(Env().dir.filePath(QString("attachment%1.bin").arg(i)).toStdString());
      std::string bytes(kFileBytes, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      std::ofstream(out.back(), std::ios::binary).write(bytes.data(), bytes.size());
    }
    return out;
  }();
  return paths;
}

std::string g_strLastMessageFile;

void BM_SendWithFiles(benchmark::State& state) {
  CEnvironment& env = Env();
  CDiscussRichEdit& input = env.pDlg->GetInputEditor();
  for (auto _ : state) {
    state.PauseTiming();
    input.SetSel(0, -1);
    input.ReplaceSel("five files ");
    for (const std::string& path : AttachmentPaths()) input.InsertFileObject(path.c_str());
    state.ResumeTiming();
    env.pDlg->SendMessage(WM_COMMAND, IDOK, 0);
    state.PauseTiming();
    g_strLastMessageFile = env.pDlg->GetTempFile();
    if (g_strLastMessageFile.empty()) state.SkipWithError("nothing sent");
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

// libzip writes source's bytes as the one entry of an archive at target.
bool ZipBytes(const std::string& bytes, const std::string& target) {
  int nError = 0;
  zip_t* pArchive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
  if (pArchive == nullptr) return false;
  zip_source_t* pSource = zip_source_buffer(pArchive, bytes.data(), bytes.size(), 0);
  if (pSource == nullptr || zip_file_add(pArchive, "entry", pSource, ZIP_FL_OVERWRITE) < 0) {
    zip_source_free(pSource);
    zip_discard(pArchive);
    return false;
  }
  return zip_close(pArchive) == 0;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ZipBaseline(benchmark::State& state, const std::string& bytes) {
  const std::string target = Env().dir.filePath("baseline.zip").toStdString();
  for (auto _ : state)
    if (!ZipBytes(bytes, target)) state.SkipWithError("libzip failed");
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_ZipMessageFileBaseline(benchmark::State& state) {
  // The message file OnOK wrote before it zipped it: the archive's one entry.
  const std::string unpacked = Env().dir.filePath("message.rtf").toStdString();
  if (g_strLastMessageFile.empty() || UnZip(g_strLastMessageFile.c_str(), unpacked.c_str()) != 0) {
    state.SkipWithError("run BM_SendWithFiles first");
    return;
  }
  ZipBaseline(state, ReadAll(unpacked));
}

void BM_ZipAttachmentsBaseline(benchmark::State& state) {
  std::string bytes;
  for (const std::string& path : AttachmentPaths()) bytes += ReadAll(path);
  ZipBaseline(state, bytes);
}

}  // namespace

BENCHMARK(BM_OnDataCome)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAndShowBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendWithFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipMessageFileBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipAttachmentsBaseline)->Unit(benchmark::kMillisecond);
