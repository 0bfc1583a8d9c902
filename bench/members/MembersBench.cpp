// The discussion window's member list, each against a baseline in the same run.
//
//   BM_FillUsersToList/N     FillUsersToList of a discussion of N members (a third each online,
//                            offline and away), the member panel shown
//   BM_FillTreeBaseline/N    a plain QTreeWidget of the same size, shown, emptied and filled with
//                            the same rows (text, picture, item data) and sorted once
//   BM_StatusEvent/N         one status change of a member, as the host fires it, reaching the
//                            window's listener: the member's entry moves and the caption is
//                            recounted. Each event turns another member on- or offline.
//
// The host's status and user modules answer from arrays, so that what is measured is the
// window's work and the host's calls, not a recording fake's log.
#include "bench/BenchApp.h"
#include "bench/BenchPlugin.h"
#include "host/HostResources.h"
#include "identifiers/IdentifierList.h"
#include "platform/com/Bstr.h"
#include "platform/richedit/RichEditCtrl.h"
#include "platform/text/CodePage.h"
#include "platform/ui/controls/ImageList.h"
#include "platform/ui/kernel/QtText.h"
#include "platform/ui/resources/ResourceSource.h"
#include "plugin/SendAGMsgDlg.h"
#include "plugin/TEWPlugin.h"
#include "tests/support/FakeHost.h"
#include "tests/support/VariantText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kDiscuss[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr int32_t kFirstUin = 100000;
constexpr int kFaces = 8;

QApplication& App() {
  return pvbench::App("bench_members");
}

// The members of one discussion, numbered from kFirstUin.
struct CMembers {
  std::vector<int32_t> numbers;
  std::vector<LONG> states;
  std::vector<UserInfo> infos;

  explicit CMembers(int n) {
    for (int i = 0; i < n; ++i) {
      numbers.push_back(kFirstUin + i);
      states.push_back(i % 3 == 0 ? kStateOnline : i % 3 == 1 ? kStateOffline : kStateAway);
      UserInfo info{};
      info.cbSize = kUserInfoSize;
      info.nUin = kFirstUin + i;
      // Names in mixed case, not in number order.
      const std::string name = (i % 2 ? "Member" : "member") + std::to_string((i * 7919) % n);
      text::CopyToField(info.szName, sizeof info.szName, name);
      info.bFace = static_cast<BYTE>(i % kFaces);
      infos.push_back(info);
    }
  }
  // The member an identifier names, or -1.
  int IndexOf(const VARIANT& id) const {
    const int64_t n = static_cast<int64_t>(VariantLeadingNumber(&id)) - kFirstUin;
    return n >= 0 && n < static_cast<int64_t>(numbers.size()) ? static_cast<int>(n) : -1;
  }
};

// The host's status and user modules over the members, without a log.
class CArrayStatus final : public IHostStatus {
 public:
  explicit CArrayStatus(CMembers* pMembers) : m_pMembers(pMembers) {}
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetSelfStatus(SelfStatus* status) override {
    status->bState = kStateOnline;
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT GetUserStatus(VARIANT userId, LONG* state) override {
    const int i = m_pMembers->IndexOf(userId);
    *state = i < 0 ? kStateOffline : m_pMembers->states[static_cast<std::size_t>(i)];
    return S_OK;
  }

 private:
  CMembers* m_pMembers;
};

class CArrayUserInfo final : public IHostUserInfo {
 public:
  explicit CArrayUserInfo(CMembers* pMembers) : m_pMembers(pMembers) {}
  HRESULT QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetUserInfo(VARIANT userId, UserInfo* info) override {
    const int i = m_pMembers->IndexOf(userId);
    if (i < 0) return E_FAIL;
    *info = m_pMembers->infos[static_cast<std::size_t>(i)];
    return S_OK;
  }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT GetDiscussInfo(VARIANT, DiscussInfo* info) override {
    text::CopyToField(info->szTitle, sizeof info->szTitle, "讨论");
    info->nMemberCount = static_cast<uint32_t>(m_pMembers->numbers.size());
    if (info->pMembers != nullptr)
      std::copy_n(m_pMembers->numbers.begin(),
                  std::min<std::size_t>(m_pMembers->numbers.size(), kDiscussMemberCapacity),
                  info->pMembers);
    return S_OK;
  }
  HRESULT SetDiscussInfo(VARIANT, const DiscussInfo*) override { return S_OK; }

 private:
  CMembers* m_pMembers;
};

// The host's member pictures: three per face.
void MakeFaces(CImageList* pList, int nSize) {
  pList->Create(nSize, nSize);
  for (int face = 0; face < kFaces; ++face) {
    for (const QColor& c : {QColor(40, 160, 60), QColor(150, 150, 150), QColor(230, 170, 30)}) {
      QPixmap pixmap(nSize, nSize);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setBrush(c);
      painter.drawEllipse(1, 1, nSize - 2 - face % 3, nSize - 2);
      painter.end();
      pList->Add(QIcon(pixmap));
    }
  }
}

// A plug-in on the recording host whose status and user modules are the arrays above, and a
// window per discussion size with its member panel shown.
struct CEnvironment : pvbench::CBenchPlugin {
  CImageList small;
  CImageList large;

  CEnvironment() {
    MakeFaces(&small, 16);
    MakeFaces(&large, 32);
    host.Images().hSmallImages = small.GetSafeHandle();
    host.Images().hLargeImages = large.GetSafeHandle();
    Attach();
  }
};

CEnvironment& Env() {
  App();
  static auto* pEnv = new CEnvironment;
  return *pEnv;
}

struct CWindowOf {
  std::unique_ptr<CMembers> pMembers;
  std::unique_ptr<CArrayStatus> pStatus;
  std::unique_ptr<CArrayUserInfo> pUserInfo;
  CSendAGMsgDlg* pDlg = nullptr;
};

CWindowOf& WindowOf(int nMembers) {
  CEnvironment& env = Env();
  static auto* pWindows = new std::map<int, CWindowOf>;
  CWindowOf& w = (*pWindows)[nMembers];
  if (w.pDlg == nullptr) {
    w.pMembers = std::make_unique<CMembers>(nMembers);
    w.pStatus = std::make_unique<CArrayStatus>(w.pMembers.get());
    w.pUserInfo = std::make_unique<CArrayUserInfo>(w.pMembers.get());
    env.host.OfferModule(GUID_HostStatus, w.pStatus.get());
    env.host.OfferModule(GUID_HostUserInfo, w.pUserInfo.get());
    w.pDlg = new CSendAGMsgDlg;
    pvtest::CTestVariant id(kDiscuss);
    w.pDlg->SetDiscussId(&id.Get());
    w.pDlg->Create(CSendAGMsgDlg::IDD, nullptr);
    w.pDlg->ShowWindow(SW_SHOW);
    w.pDlg->SendMessage(WM_COMMAND, CSendAGMsgDlg::IDC_PANEL_TOGGLE, 0);
    w.pDlg->KillTimer(CSendAGMsgDlg::kFlagTimer);
    w.pDlg->KillTimer(CSendAGMsgDlg::kMemberTimer);
    QApplication::processEvents();
    env.host.ClearLog();
  }
  return w;
}

void BM_FillUsersToList(benchmark::State& state) {
  CWindowOf& w = WindowOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.pDlg->FillUsersToList();
    QApplication::processEvents();
  }
  Env().host.ClearLog();
  state.counters["entries"] = w.pDlg->GetMemberList().GetItemCount();
}

void BM_FillTreeBaseline(benchmark::State& state) {
  const int nMembers = static_cast<int>(state.range(0));
  CEnvironment& env = Env();
  const CMembers members(nMembers);
  struct Row {
    std::string text;
    int nImage;
    int32_t nUin;
  };
  std::vector<Row> rows;
  for (int i = 0; i < nMembers; ++i) {
    const UserInfo& info = members.infos[static_cast<std::size_t>(i)];
    const LONG s = members.states[static_cast<std::size_t>(i)];
    rows.push_back({std::string(info.szName) + "(" + std::to_string(info.nUin) + ")",
                    info.bFace * 3 + (s == kStateOnline    ? 0
                                      : s == kStateOffline ? 1
                                                           : 2),
                    info.nUin});
  }
  QTreeWidget tree;
  tree.setHeaderHidden(true);
  tree.setRootIsDecorated(false);
  tree.resize(115, 300);
  tree.show();
  QApplication::processEvents();
  for (auto _ : state) {
    tree.clear();
    for (const Row& row : rows) {
      auto* pItem = new QTreeWidgetItem;
      pItem->setText(0, pvui::QStringFromUtf8(row.text.c_str()));
      pItem->setIcon(0, env.small.GetIcon(row.nImage));
      pItem->setData(0, Qt::UserRole, row.nUin);
      tree.insertTopLevelItem(0, pItem);
    }
    tree.sortItems(0, Qt::AscendingOrder);
    QApplication::processEvents();
  }
  state.counters["entries"] = tree.topLevelItemCount();
}

void BM_StatusEvent(benchmark::State& state) {
  const int nMembers = static_cast<int>(state.range(0));
  CWindowOf& w = WindowOf(nMembers);
  w.pDlg->FillUsersToList();
  CEnvironment& env = Env();
  std::size_t nNext = 0;
  for (auto _ : state) {
    // Another member each time, turned online or offline, so its entry moves.
    nNext = (nNext + 7919) % static_cast<std::size_t>(nMembers);
    LONG& s = w.pMembers->states[nNext];
    s = s == kStateOnline ? kStateOffline : kStateOnline;
    pvtest::CTestVariant id(
        (std::to_string(kFirstUin + static_cast<int32_t>(nNext)) + ".0.1").c_str());
    env.host.Events().FireStatusChange(1, &id.Get(), 0);
    QApplication::processEvents();
    state.PauseTiming();
    env.host.ClearLog();
    state.ResumeTiming();
  }
  state.counters["online"] = w.pDlg->GetOnlineCount();
}

BENCHMARK(BM_FillUsersToList)->Arg(10240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTreeBaseline)->Arg(10240)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatusEvent)->Arg(10240)->Unit(benchmark::kMillisecond);

}  // namespace
