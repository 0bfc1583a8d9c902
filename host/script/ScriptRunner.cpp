#include "host/script/ScriptRunner.h"

#include "host/QuitOnSignal.h"
#include "host/script/ScriptCommon.h"
#include "host/script/ScriptPicker.h"
#include "host/script/ScriptWindows.h"

#include "common/TEWPluginData.h"
#include "common/TEWPluginDataEvent.h"
#include "host/modules/HostIds.h"
#include "host/network/MessageRtf.h"
#include "platform/com/Bstr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantHolder.h"
#include "platform/text/CodePage.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>

namespace {

const char* StateName(int32_t nState) {
  return nState == kStateOnline ? "online" : nState == kStateAway ? "away" : "offline";
}

void Wait(int nMs) {
  QEventLoop loop;
  QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
  loop.exec();
  ScriptSettle();
}

std::string VariantText(const VARIANT& v) {
  return v.vt == VT_BSTR ? text::Utf16ToUtf8(BstrView(v.bstrVal)) : std::string();
}

// "from N "text" rich|plain "body" files PATH|none state S"
std::string DescribeItem(ITEWPluginData* pItem) {
  CVariantHolder sender, text, body, files;
  LONG nState = 0;
  pItem->GetSender(&sender.v);
  pItem->GetText(&text.v);
  pItem->GetBody(&body.v);
  pItem->GetFiles(&files.v);
  pItem->GetState(&nState);
  std::string bodyText;
  bool bRich = false;
  if (body.v.vt == (VT_ARRAY | VT_UI1) && body.v.parray && body.v.parray->rgsabound[0].cElements > 0) {
    const auto* pBytes = static_cast<const char*>(body.v.parray->pvData);
    const std::size_t n = body.v.parray->rgsabound[0].cElements;
    bRich = pBytes[0] == 1;
    bodyText.assign(pBytes + 1, strnlen(pBytes + 1, n - 1));
  }
  const std::string path = VariantText(files.v);
  return "from " + std::to_string(UserNumberOf(sender.v)) + " " + ScriptQuoted(VariantText(text.v)) +
         (bRich ? " rich " : " plain ") + ScriptQuoted(bodyText) + " files " +
         (path.empty() ? std::string("none") : path) + " state " + std::to_string(nState);
}

// Follows one sent item and keeps its done code.
class CSentItem : public CTEWPluginDataEvent {
 public:
  explicit CSentItem(std::string text) : m_text(std::move(text)) {}
  void OnDone(int32_t nCode, VARIANT*) override { m_nCode = nCode; }
  std::string Describe() const {
    return ScriptQuoted(m_text) + (m_nCode ? " done " + std::to_string(*m_nCode) : " on its way");
  }

 private:
  std::string m_text;
  std::optional<int32_t> m_nCode;
};

class CRunner {
 public:
  CRunner(CScriptHost& host) : m_host(host) {}
  ~CRunner() {
    for (CSentItem* pSent : m_sent) {
      pSent->Unadvise();
      pSent->ExternalRelease();
    }
  }
  CRunner(const CRunner&) = delete;
  CRunner& operator=(const CRunner&) = delete;

  // Empty when it ran; otherwise why not.
  std::string Run(const CScriptCommand& command);

 private:
  void Print(std::string text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    m_lastPrint = std::move(text);
  }
  std::string PrintDiscussion(const GUID& id);
  std::string PrintQueue(const GUID& id);
  std::string PrintMessages(const GUID& id);
  std::string MessageKeys(const GUID& id, const std::function<void(const VARIANT&)>& fnKey);
  std::string PrintCount(const GUID& id);
  std::string Send(const GUID& id, const std::string& text);
  std::string RunMain(const CScriptCommand& c);
  std::string NewDiscussion(const CScriptCommand& c);

  CScriptHost& m_host;
  // The labels main new gave: its label's GUID stands for the discussion the host made.
  std::map<GUID, GUID, CGuidLess> m_made;
  std::string m_lastPrint;
  std::vector<CSentItem*> m_sent;
  CScriptWindows m_windows;
};

std::string CRunner::Run(const CScriptCommand& command) {
  using K = CScriptCommand;
  CScriptCommand c = command;
  if (auto it = m_made.find(c.discussion); it != m_made.end()) c.discussion = it->second;
  std::string error;
  CHostDirectory& directory = *m_host.pDirectory;
  CEmbeddedNetwork& network = *m_host.pNetwork;
  switch (c.kind) {
    case K::kSignIn:
      return {};  // read before the host started
    case K::kUser: {
      CDirectoryUser user = directory.FindUser(c.nUin).value_or(
          CDirectoryUser{c.nUin, {}, {}, 0, kStateOffline});
      user.name = c.text;
      if (c.bHasSecond) user.secondText = c.second;
      if (c.bHasFace) user.nFace = c.nFace;
      if (c.bHasState) user.nState = c.nState;
      return directory.PutUser(user, &error) ? std::string() : error;
    }
    case K::kDiscussion:
      return directory.PutDiscussion({c.discussion, c.text, c.members, c.nOption}, &error)
                 ? std::string()
                 : error;
    case K::kState:
      return network.MemberChangesState(c.nUin, c.nState, &error) ? std::string() : error;
    case K::kRename:
      return network.MemberChangesName(c.nUin, c.text, &error) ? std::string() : error;
    case K::kSay:
      return network.MemberSays(c.discussion, c.nUin, c.text, false, &error) ? std::string() : error;
    case K::kSayRtf:
      return network.MemberSays(c.discussion, c.nUin, c.text, true, &error) ? std::string() : error;
    case K::kSayFile:
      return network.MemberSendsFile(c.discussion, c.nUin, c.text, c.second, c.content, false,
                                     c.nMs, &error)
                 ? std::string()
                 : error;
    case K::kSayPicture:
      return network.MemberSendsFile(c.discussion, c.nUin, c.text, {}, {}, true, c.nMs, &error)
                 ? std::string()
                 : error;
    case K::kAnswer:
      network.QueueSendAnswer(c.nCode);
      return {};
    case K::kSend:
      return Send(c.discussion, c.text);
    case K::kWait:
      Wait(c.nMs);
      return {};
    case K::kPrintUser: {
      const std::optional<CDirectoryUser> user = directory.FindUser(c.nUin);
      if (!user) return "user " + std::to_string(c.nUin) + " is not in the directory";
      Print("user " + std::to_string(user->nUin) + " " + ScriptQuoted(user->name) + " " +
            ScriptQuoted(user->secondText) + " face " + std::to_string(user->nFace) + " " +
            StateName(user->nState) + "\n");
      return {};
    }
    case K::kPrintDiscussion:
      return PrintDiscussion(c.discussion);
    case K::kPrintQueue:
      return PrintQueue(c.discussion);
    case K::kPrintMessages:
      return PrintMessages(c.discussion);
    case K::kPrintSent: {
      std::string text;
      for (std::size_t i = 0; i < m_sent.size(); ++i)
        text += "sent " + std::to_string(i + 1) + ": " + m_sent[i]->Describe() + "\n";
      Print(text.empty() ? "sent none\n" : text);
      return {};
    }
    case K::kOpen:
      return m_windows.Open(m_host.pPlugin, c.discussion);
    case K::kType:
      return m_windows.Type(c.discussion, c.text);
    case K::kAttach:
      return m_windows.Attach(c.discussion, c.text);
    case K::kPress:
      return m_windows.Press(c.discussion, c.part);
    case K::kClose:
      return m_windows.Close(c.discussion);
    case K::kPrintWindow: {
      std::string text;
      if (std::string why = m_windows.Print(c.discussion, c.part, &text); !why.empty()) return why;
      Print(std::move(text));
      return {};
    }
    case K::kMainState:
    case K::kMainOpen:
    case K::kMainNew:
    case K::kMainSize:
    case K::kMainPicture:
    case K::kPrintMain:
      return RunMain(c);
    case K::kPrintCount:
      return PrintCount(c.discussion);
    case K::kExpect:
      if (m_lastPrint.find(c.text) != std::string::npos) return {};
      return "expected " + ScriptQuoted(c.text) + " in what was printed last: " +
             (m_lastPrint.empty() ? std::string("(nothing)") : ScriptQuoted(m_lastPrint));
  }
  return "unknown command";
}

std::string CRunner::RunMain(const CScriptCommand& c) {
  using K = CScriptCommand;
  IScriptMainWindow* pMain = m_host.pMain;
  if (!pMain) return "the host has no main window";
  std::string why;
  switch (c.kind) {
    case K::kMainState:
      return pMain->SetState(c.nState);
    case K::kMainOpen:
      // As a person's double click: the window that opens is the script's to drive.
      if (why = pMain->Open(c.discussion); !why.empty()) return why;
      return m_windows.Adopt(c.discussion);
    case K::kMainSize:
      return pMain->Resize(c.nWidth, c.nHeight);
    case K::kMainPicture: {
      HWND hBeside = nullptr;
      if (c.bBeside && !(hBeside = m_windows.Window(c.discussion, &why))) return why;
      return pMain->Picture(c.text, hBeside);
    }
    case K::kPrintMain: {
      std::string text;
      if (why = pMain->Print(c.part, &text); !why.empty()) return why;
      Print(std::move(text));
      return {};
    }
    default:
      return NewDiscussion(c);
  }
}

// The new-discussion action with its member dialog answered: the dialog must be asked, owned by
// the main window; what it made opens, and the label names it.
std::string CRunner::NewDiscussion(const CScriptCommand& c) {
  if (!m_host.pPicker) return "the host's member dialog cannot be answered";
  const bool bCancel = c.part == "cancel";
  m_host.pPicker->Answer(bCancel ? std::nullopt
                                 : std::optional<CMemberChoice>(CMemberChoice{c.text, c.members}));
  std::optional<GUID> made;
  if (std::string why = m_host.pMain->NewDiscussion(&made); !why.empty()) return why;
  const bool bAsked = m_host.pPicker->Asked();
  const HWND hOwner = m_host.pPicker->Owner();
  m_host.pPicker->Answer(std::nullopt);  // a later dialog is cancelled again
  if (!bAsked) return "the member dialog was not asked for";
  if (hOwner != m_host.pMain->Handle()) return "the member dialog was not owned by the main window";
  if (bCancel) return made ? "a discussion was made though the dialog was cancelled" : std::string();
  if (!made) return "no discussion was made";
  if (c.bLabel) m_made[c.discussion] = *made;
  return m_windows.Adopt(*made);
}

std::string CRunner::PrintDiscussion(const GUID& id) {
  const std::optional<CDirectoryDiscussion> d = m_host.pDirectory->FindDiscussion(id);
  if (!d) return "discussion " + GuidToString(id) + " is not in the directory";
  std::string members;
  for (int32_t nUin : d->members) members += (members.empty() ? "" : ",") + std::to_string(nUin);
  Print("discussion " + GuidToString(id) + " " + ScriptQuoted(d->title) + " members " + members +
        " option " + std::to_string(d->nOption) + " queued " +
        std::to_string(m_host.pQueues->Count(id)) + "\n");
  return {};
}

std::string CRunner::PrintQueue(const GUID& id) {
  // Taken out and put back in the same order: looking must not change the queue.
  std::vector<ComPtr<ITEWPluginData>> items;
  while (ComPtr<ITEWPluginData> pItem = m_host.pQueues->Front(id, true)) items.push_back(pItem);
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += "queued " + std::to_string(i + 1) + ": " + DescribeItem(items[i].Get()) + "\n";
    m_host.pQueues->Push(id, items[i].Get());
  }
  Print(text.empty() ? "queued none\n" : text);
  return {};
}

// The keys of the discussion's messages in the plug-in's store, newest first; empty when they
// can be listed, otherwise why not.
std::string CRunner::MessageKeys(const GUID& id, const std::function<void(const VARIANT&)>& fnKey) {
  if (!m_host.pStore) return "the plug-in has no data store";
  CVariantHolder discussion;
  PutDiscussId(&discussion.v, id);
  ComPtr<IUnknown> pQueryObject;
  if (FAILED(m_host.pStore->QueryDataItems(discussion.v, pQueryObject.Put())) || !pQueryObject)
    return "the data store cannot list the discussion's messages";
  auto pQuery = ComPtr<ITEWPluginDataQuery>::Query(pQueryObject.Get(), IID_ITEWPluginDataQuery);
  ComPtr<IUnknown> pEnumObject;
  if (!pQuery || FAILED(pQuery->GetEnumerator(pEnumObject.Put())))
    return "the data store cannot list the discussion's messages";
  auto pEnum = ComPtr<IEnumVARIANT>::Query(pEnumObject.Get(), IID_IEnumVARIANT);
  if (!pEnum) return "the data store cannot list the discussion's messages";
  for (;;) {
    CVariantHolder key;
    ULONG nFetched = 0;
    if (pEnum->Next(1, &key.v, &nFetched) != S_OK || nFetched != 1) break;
    fnKey(key.v);
  }
  return {};
}

std::string CRunner::PrintCount(const GUID& id) {
  std::size_t nCount = 0;
  if (std::string why = MessageKeys(id, [&](const VARIANT&) { ++nCount; }); !why.empty())
    return why;
  Print("count " + std::to_string(nCount) + " messages\n");
  return {};
}

std::string CRunner::PrintMessages(const GUID& id) {
  std::vector<std::string> lines;  // keys come newest first; printed oldest first
  const std::string why = MessageKeys(id, [&](const VARIANT& key) {
    ComPtr<ITEWPluginData> pItem;
    if (SUCCEEDED(m_host.pStore->GetDataItem(key, 0, pItem.Put())) && pItem)
      lines.push_back(DescribeItem(pItem.Get()));
  });
  if (!why.empty()) return why;
  std::string text;
  for (std::size_t i = lines.size(); i-- > 0;)
    text += "message " + std::to_string(lines.size() - i) + ": " + lines[i] + "\n";
  Print(text.empty() ? "messages none\n" : text);
  return {};
}

// The signed-in user's text, made into an item as the plug-in makes one and handed to the site's
// SendData; its done code is kept for print sent.
std::string CRunner::Send(const GUID& id, const std::string& text) {
  auto* pData = new CTEWPluginData;
  ComPtr<ITEWPluginData> pItem(pData->GetPluginDataInterface());
  pData->ExternalRelease();
  CVariantHolder value;
  PutDiscussId(&value.v, id);
  pItem->SetTarget(value.v);
  PutUserId(&value.v, m_host.nSelfUin);
  pItem->SetSender(value.v);
  VariantClear(&value.v);
  value.v.vt = VT_BSTR;
  value.v.bstrVal = SysAllocStringUtf8(text);
  pItem->SetText(value.v);
  std::string body = "\1" + RtfOfText(text);
  body += '\0';
  pData->SetBodyBytes(reinterpret_cast<const BYTE*>(body.data()), LONG(body.size()));
  auto* pSent = new CSentItem(text);
  pSent->Advise(pItem.Get());
  m_sent.push_back(pSent);
  m_host.pSite->SendData(pItem.Get(), 0);  // refused or not, the done code tells
  return {};
}

}  // namespace

int RunScript(const std::vector<CScriptCommand>& commands, CScriptHost& host,
              std::string* pError) {
  CRunner runner(host);
  for (const CScriptCommand& command : commands) {
    std::string why = runner.Run(command);
    ScriptSettle();
    // Asked to end (a wait it ended early among them), the run stops after the command it was in.
    if (const int nSignal = QuitSignalReceived(); nSignal != 0 && why.empty())
      why = std::string(QuitSignalName(nSignal)) + " ended the script here";
    if (!why.empty()) {
      *pError = command.Where() + ": " + why;
      return 1;
    }
  }
  return 0;
}
