#include "host/network/EmbeddedNetwork.h"

#include "host/network/MessageRtf.h"
#include "kestrum/Records.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kLines[] = {
    "好的，没问题。", "我晚点再看一下。", "Sounds good to me!", "收到 👍",
    "Can we talk about this tomorrow?", "这个方案不错。", "Let me check and get back to you.",
    "哈哈，有意思", "I'll send the file in a minute.", "周五之前可以完成吗？",
};
constexpr const char* kNameSuffixes[] = {"", "(忙)", "~", " zzz"};

// A small picture of the member's own colour: what a member "sends" as a picture.
std::string DrawPicture(int32_t nUin, int nSize) {
  QImage image(nSize, nSize, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = QColor::fromHsv(int(uint32_t(nUin) * 47u % 360u), 160, 230);
  painter.setBrush(colour);
  painter.setPen(colour.darker(150));
  painter.drawRoundedRect(QRectF(2, 2, nSize - 4, nSize - 4), nSize / 5.0, nSize / 5.0);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(nSize / 2.0, nSize / 2.0), nSize / 5.0, nSize / 5.0);
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toStdString();
}

std::string NameWithoutSuffix(std::string name) {
  for (const char* szSuffix : kNameSuffixes) {
    const std::string suffix = szSuffix;
    if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix))
      return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

}  // namespace

CEmbeddedNetwork::CEmbeddedNetwork(CHostDirectory* pDirectory, int32_t nSelfUin, uint32_t nSeed,
                                   bool bQuiet, double fPace)
    : m_pDirectory(pDirectory),
      m_nSelfUin(nSelfUin),
      m_bQuiet(bQuiet),
      m_fPace(fPace > 0 ? fPace : 1.0),
      m_random(nSeed) {
  for (const CDirectoryDiscussion& d : m_pDirectory->Discussions())
    m_members[d.id] = std::set<int32_t>(d.members.begin(), d.members.end());
  m_nObserver = m_pDirectory->AddObserver(
      [this](const CDirectoryChange& change) { OnDirectoryChange(change); });
}

CEmbeddedNetwork::~CEmbeddedNetwork() {
  m_pDirectory->RemoveObserver(m_nObserver);
}

void CEmbeddedNetwork::Start(INetworkEvents* pEvents) {
  m_pEvents = pEvents;
  m_bStarted = true;
  if (m_bQuiet) return;
  // Someone in each discussion speaks soon after the start, so that a person who has just opened
  // the host sees its members talk instead of waiting for the first random turn that is a reply.
  for (const CDirectoryDiscussion& d : m_pDirectory->Discussions())
    m_scheduler.Post(Delay(1000, 3000), [this, id = d.id] {
      if (m_bStarted) Reply(id);
    });
  ScheduleNextAct();
}

void CEmbeddedNetwork::Stop() {
  m_bStarted = false;
  m_pEvents = nullptr;
}

int CEmbeddedNetwork::Delay(int nLowMs, int nHighMs) {
  if (m_bQuiet) return 0;
  return int(std::uniform_int_distribution<int>(nLowMs, nHighMs)(m_random) * m_fPace);
}

void CEmbeddedNetwork::Send(const COutgoingMessage& message, std::function<void(int32_t)> fnDone) {
  int32_t nCode = kDoneDelivered;
  if (!m_sendAnswers.empty()) {
    nCode = m_sendAnswers.front();
    m_sendAnswers.pop_front();
  } else {
    const std::optional<CDirectoryDiscussion> discussion =
        m_pDirectory->FindDiscussion(message.discussion);
    const bool bOthers =
        discussion && std::any_of(discussion->members.begin(), discussion->members.end(),
                                  [this](int32_t n) { return n != m_nSelfUin; });
    if (!bOthers) nCode = kDoneNotDelivered;
  }
  const int nDelayMs = Delay(50, 400);
  const uint64_t nTransfer = message.archive.empty() || nCode != kDoneDelivered
                                 ? 0
                                 : PostProgress(true, message.discussion, nDelayMs);
  m_scheduler.Post(nDelayMs, [this, message, nCode, fnDone, nTransfer] {
    if (nTransfer) Report(nTransfer, true, message.discussion, 100);
    fnDone(nCode);
    if (nCode != kDoneDelivered || !m_pEvents) return;
    // The sender's own copy comes back as every member's does.
    CIncomingMessage echo{m_nNextId++, message.discussion, message.nSender, message.text,
                          message.bRich, message.body, message.archive.empty()};
    m_pEvents->OnMessage(echo);
    if (!message.archive.empty() && m_pEvents) {
      m_pEvents->OnMessageFile(echo.nId, {{}, message.archive});
      if (m_pEvents) m_pEvents->OnMessageComplete(echo.nId);
    }
    if (!m_bQuiet && std::bernoulli_distribution(0.6)(m_random))
      m_scheduler.Post(Delay(800, 4000), [this, d = message.discussion] { Reply(d); });
  });
}

bool CEmbeddedNetwork::CheckMember(const GUID& discussion, int32_t nUin,
                                   std::string* pError) const {
  const std::optional<CDirectoryDiscussion> d = m_pDirectory->FindDiscussion(discussion);
  if (!d) {
    *pError = "discussion " + GuidToString(discussion) + " is not in the directory";
    return false;
  }
  if (nUin == m_nSelfUin || std::find(d->members.begin(), d->members.end(), nUin) == d->members.end()) {
    *pError = "user " + std::to_string(nUin) + " is no other member of discussion " +
              GuidToString(discussion);
    return false;
  }
  return true;
}

bool CEmbeddedNetwork::MemberSays(const GUID& discussion, int32_t nUin, const std::string& text,
                                  bool bRich, std::string* pError) {
  if (!CheckMember(discussion, nUin, pError)) return false;
  CIncomingMessage message{m_nNextId++, discussion, nUin, text, bRich, text, true};
  if (bRich) message.text.clear();  // the summary of an RTF body is not its markup
  m_scheduler.Post(0, [this, message] {
    if (m_pEvents) m_pEvents->OnMessage(message);
  });
  return true;
}

bool CEmbeddedNetwork::MemberSendsFile(const GUID& discussion, int32_t nUin,
                                       const std::string& text, const std::string& fileName,
                                       const std::string& bytes, bool bPicture, int nFileDelayMs,
                                       std::string* pError) {
  if (!CheckMember(discussion, nUin, pError)) return false;
  if (bytes.size() > kMaxArchiveBytes / 3) {
    *pError = "a file of " + std::to_string(bytes.size()) + " bytes is more than a message carries";
    return false;
  }
  const uint64_t nId = m_nNextId++;
  const std::string rtf = bPicture ? RtfWithPicture(text, DrawPicture(nUin, 48), 48, 48)
                                   : RtfWithFile(text, fileName, bytes);
  // A message whose body is in its file has the rich-text mark and nothing else as its body, as
  // the plug-in's own such messages have: the reader takes the file as RTF by that mark.
  m_scheduler.Post(0, [this, nId, discussion, nUin, text] {
    if (m_pEvents) m_pEvents->OnMessage({nId, discussion, nUin, text, true, std::string(), false});
  });
  const uint64_t nTransfer = PostProgress(false, discussion, std::max(0, nFileDelayMs));
  m_scheduler.Post(std::max(0, nFileDelayMs), [this, nId, rtf, nTransfer, discussion] {
    Report(nTransfer, false, discussion, 100);
    if (m_pEvents) m_pEvents->OnMessageFile(nId, {rtf, {}});
    if (m_pEvents) m_pEvents->OnMessageComplete(nId);
  });
  return true;
}

bool CEmbeddedNetwork::MemberChangesState(int32_t nUin, int32_t nState, std::string* pError) {
  if (nUin == m_nSelfUin || !m_pDirectory->FindUser(nUin)) {
    *pError = "user " + std::to_string(nUin) + " is no other user of the directory";
    return false;
  }
  if (nState != kStateOnline && nState != kStateOffline && nState != kStateAway) {
    *pError = "state " + std::to_string(nState) + " is not online (1), offline (0) or away (2)";
    return false;
  }
  m_scheduler.Post(0, [this, nUin, nState] {
    if (m_pEvents) m_pEvents->OnMemberState(nUin, nState);
  });
  return true;
}

bool CEmbeddedNetwork::MemberChangesName(int32_t nUin, const std::string& name,
                                         std::string* pError) {
  if (nUin == m_nSelfUin || !m_pDirectory->FindUser(nUin)) {
    *pError = "user " + std::to_string(nUin) + " is no other user of the directory";
    return false;
  }
  m_scheduler.Post(0, [this, nUin, name] {
    if (m_pEvents) m_pEvents->OnMemberName(nUin, name);
  });
  return true;
}

uint64_t CEmbeddedNetwork::PostProgress(bool bOutgoing, const GUID& discussion, int nMs) {
  const uint64_t nTransfer = m_nNextTransfer++;
  for (int nQuarter = 0; nQuarter < 4; ++nQuarter)
    m_scheduler.Post(nMs * nQuarter / 4, [this, nTransfer, bOutgoing, discussion, nQuarter] {
      Report(nTransfer, bOutgoing, discussion, nQuarter * 25);
    });
  return nTransfer;
}

void CEmbeddedNetwork::Report(uint64_t nTransfer, bool bOutgoing, const GUID& discussion,
                              int nPercent) {
  if (m_progress) m_progress({nTransfer, bOutgoing, discussion, nPercent});
}

void CEmbeddedNetwork::ScheduleNextAct() {
  m_scheduler.Post(Delay(3000, 9000), [this] {
    if (!m_bStarted) return;
    Act();
    ScheduleNextAct();
  });
}

// One thing some member does on its own.
void CEmbeddedNetwork::Act() {
  const std::vector<CDirectoryDiscussion> discussions = m_pDirectory->Discussions();
  std::vector<CDirectoryUser> others = m_pDirectory->Users();
  std::erase_if(others, [this](const CDirectoryUser& u) { return u.nUin == m_nSelfUin; });
  if (others.empty()) return;
  const int nKind = std::uniform_int_distribution<int>(0, 9)(m_random);
  const CDirectoryUser& user = others[std::uniform_int_distribution<std::size_t>(
      0, others.size() - 1)(m_random)];
  std::string error;
  if (nKind < 5 && !discussions.empty()) {
    Reply(discussions[std::uniform_int_distribution<std::size_t>(0, discussions.size() - 1)(
                          m_random)]
              .id);
  } else if (nKind < 8) {
    const int32_t nState = std::uniform_int_distribution<int>(0, 2)(m_random);
    MemberChangesState(user.nUin, nState, &error);
  } else {
    const char* szSuffix =
        kNameSuffixes[std::uniform_int_distribution<std::size_t>(0, std::size(kNameSuffixes) - 1)(
            m_random)];
    MemberChangesName(user.nUin, NameWithoutSuffix(user.name) + szSuffix, &error);
  }
}

// A member of the discussion who is not offline says something, now and then with a picture or
// a file.
void CEmbeddedNetwork::Reply(const GUID& discussion) {
  const std::optional<CDirectoryDiscussion> d = m_pDirectory->FindDiscussion(discussion);
  if (!d) return;
  std::vector<int32_t> speakers;
  for (int32_t nUin : d->members)
    if (const std::optional<CDirectoryUser> u = m_pDirectory->FindUser(nUin);
        u && nUin != m_nSelfUin && u->nState != kStateOffline)
      speakers.push_back(nUin);
  if (speakers.empty()) return;
  const int32_t nUin =
      speakers[std::uniform_int_distribution<std::size_t>(0, speakers.size() - 1)(m_random)];
  const std::string line =
      kLines[std::uniform_int_distribution<std::size_t>(0, std::size(kLines) - 1)(m_random)];
  std::string error;
  const int nWith = std::uniform_int_distribution<int>(0, 9)(m_random);
  if (nWith == 0)
    MemberSendsFile(discussion, nUin, "看看这张图", "", "", true, Delay(500, 2500), &error);
  else if (nWith == 1)
    MemberSendsFile(discussion, nUin, "文件在这里", "notes.txt", line + "\n", false,
                    Delay(500, 2500), &error);
  else
    MemberSays(discussion, nUin, line, false, &error);
}

void CEmbeddedNetwork::OnDirectoryChange(const CDirectoryChange& change) {
  if (change.kind != CDirectoryChange::kDiscussionAdded &&
      change.kind != CDirectoryChange::kDiscussionMembers)
    return;
  const std::optional<CDirectoryDiscussion> d = m_pDirectory->FindDiscussion(change.discussion);
  if (!d) return;
  const std::set<int32_t> now(d->members.begin(), d->members.end());
  const std::set<int32_t> before = m_members[change.discussion];
  m_members[change.discussion] = now;
  if (m_bQuiet || change.kind == CDirectoryChange::kDiscussionAdded) return;
  std::string error;
  for (int32_t nUin : now)
    if (!before.count(nUin) && nUin != m_nSelfUin)
      MemberSays(change.discussion, nUin, "大家好，我加入了讨论。", false, &error);
  for (int32_t nUin : before) {
    if (now.count(nUin) || nUin == m_nSelfUin) continue;
    const std::optional<CDirectoryUser> gone = m_pDirectory->FindUser(nUin);
    for (int32_t nOther : now)
      if (nOther != m_nSelfUin) {
        MemberSays(change.discussion, nOther,
                   (gone ? gone->name : std::to_string(nUin)) + " 离开了讨论。", false, &error);
        break;
      }
  }
}
