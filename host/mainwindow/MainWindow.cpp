#include "host/mainwindow/MainWindow.h"

#include "host/mainwindow/ContactsModel.h"
#include "host/mainwindow/DiscussionsModel.h"
#include "host/mainwindow/HostEventListener.h"
#include "host/mainwindow/MainWindowSettings.h"
#include "host/modules/HostIds.h"
#include "host/modules/ImagesModule.h"
#include "host/modules/UserMenuModule.h"
#include "host/script/ScriptCommon.h"
#include "kestrum/HostModules.h"
#include "kestrum/Records.h"
#include "platform/com/VariantHolder.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int32_t kStates[] = {kStateOnline, kStateAway, kStateOffline};

const char* StateWord(int32_t nState) {
  return nState == kStateOnline ? "online" : nState == kStateAway ? "away" : "offline";
}

// A list of the model's rows in the order of nSortRole, kept sorted as the rows change.
QTreeView* MakeListView(QWidget* pParent, QAbstractItemModel* pModel, int nSortRole,
                        Qt::SortOrder order, const QString& name,
                        QSortFilterProxyModel** ppOrder) {
  auto* pOrder = new QSortFilterProxyModel(pParent);
  pOrder->setSourceModel(pModel);
  pOrder->setSortRole(nSortRole);
  pOrder->setDynamicSortFilter(true);
  pOrder->sort(0, order);
  *ppOrder = pOrder;
  auto* pView = new QTreeView(pParent);
  pView->setObjectName(name);
  pView->setModel(pOrder);
  pView->setRootIsDecorated(false);
  pView->setUniformRowHeights(true);
  pView->setAlternatingRowColors(true);
  pView->setSelectionMode(QAbstractItemView::SingleSelection);
  pView->setSelectionBehavior(QAbstractItemView::SelectRows);
  pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pView->setIconSize(QSize(24, 24));
  pView->header()->setStretchLastSection(true);
  pView->header()->setSectionsMovable(false);
  return pView;
}

QLabel* PaneTitle(const QString& text, QWidget* pParent) {
  auto* pLabel = new QLabel(text, pParent);
  QFont font = pLabel->font();
  font.setBold(true);
  pLabel->setFont(font);
  return pLabel;
}

}  // namespace

CMainWindow::CMainWindow(CHostServices& host) : m_host(host), m_session(host.session) {
  setObjectName(QStringLiteral("tewhostMainWindow"));
  // The host's large face pictures (32 pixels), shown at the views' size.
  if (auto* pImages = static_cast<IHostImages*>(
          host.pModules->Images()->GetInterface(GUID_HostImages))) {
    HIMAGELIST hLarge = nullptr, hSmall = nullptr;
    if (SUCCEEDED(pImages->GetImageLists(&hLarge, &hSmall)))
      m_pFaces = CImageList::FromHandle(hLarge);
  }
  m_pContacts = new CContactsModel(m_session.pDirectory, m_session.nSelfUin, m_pFaces, this);
  m_pDiscussions = new CDiscussionsModel(m_session.pDirectory, &host.queues, this);

  auto* pCentral = new QWidget(this);
  auto* pLayout = new QVBoxLayout(pCentral);
  pLayout->addWidget(MakeSelfArea());
  m_pSplitter = new QSplitter(Qt::Horizontal, pCentral);
  m_pSplitter->setObjectName(QStringLiteral("mainSplitter"));
  m_pSplitter->setChildrenCollapsible(false);
  m_pSplitter->addWidget(MakeContactsPane());
  m_pSplitter->addWidget(MakeDiscussionsPane());
  m_pSplitter->setStretchFactor(0, 2);
  m_pSplitter->setStretchFactor(1, 3);
  pLayout->addWidget(m_pSplitter, 1);
  setCentralWidget(pCentral);
  MakeMenus();

  m_pNetwork = new QLabel(this);
  m_pTransfer = new QLabel(this);
  m_pTransferBar = new QProgressBar(this);
  m_pTransferBar->setRange(0, 100);
  m_pTransferBar->setMaximumWidth(120);
  m_pTransferBar->setTextVisible(false);
  m_pTransferBar->hide();
  statusBar()->addWidget(m_pTransfer, 1);
  statusBar()->addWidget(m_pTransferBar);
  statusBar()->addPermanentWidget(m_pNetwork);

  resize(760, 480);
  m_settingsPath = MainWindowSettingsPath(m_session.nSelfUin);
  RestoreMainWindowLayout(m_settingsPath, {this, m_pSplitter, m_pContactsView->header(),
                                           m_pDiscussionsView->header()});

  // The host's changes reach the window from here on.
  m_pListener = CHostEventListener::Connect(
      m_session.pEvents,
      [this](DISPID dispid, const std::vector<LONG>& args) { OnHostEvent(dispid, args); });
  host.queues.SetListener(
      [this](const GUID& id, bool bAdded) { m_pDiscussions->QueueChanged(id, bAdded); });
  host.pNetwork->SetProgressListener([this](const CTransferProgress& p) { OnProgress(p); });
  if (m_session.pPlugin) {
    m_pDriverBefore = m_session.pPlugin;
    m_pAttention = std::make_unique<CAttentionDriver>(
        m_pDriverBefore, [this](const GUID& id, QWidget* pWindow) { OnFlashed(id, pWindow); });
    m_session.pPlugin = m_pAttention.get();
  }
  m_bNetworkUp = host.bNetworkUp;
  m_session.hMainWnd = Handle();
  UpdateSelf();
  UpdateNetwork();
}

CMainWindow::~CMainWindow() {
  if (m_bKeepsLayout)
    SaveMainWindowLayout(m_settingsPath, {this, m_pSplitter, m_pContactsView->header(),
                                          m_pDiscussionsView->header()});
  m_session.hMainWnd = nullptr;
  if (m_pAttention) m_session.pPlugin = m_pDriverBefore;
  m_host.pNetwork->SetProgressListener({});
  m_host.queues.SetListener({});
  for (auto& [pObject, flashed] : m_flashed)
    if (flashed.first) flashed.first->removeEventFilter(this);
  m_pListener->Disconnect();
}

QWidget* CMainWindow::MakeSelfArea() {
  auto* pArea = new QWidget(this);
  auto* pLayout = new QHBoxLayout(pArea);
  pLayout->setContentsMargins(4, 4, 4, 4);
  m_pFace = new QLabel(pArea);
  m_pFace->setFixedSize(32, 32);
  m_pName = new QLabel(pArea);
  m_pState = new QComboBox(pArea);
  m_pState->setObjectName(QStringLiteral("selfState"));
  for (int32_t nState : kStates) m_pState->addItem(StateText(nState), nState);
  m_pState->setToolTip(QStringLiteral("我的状态"));
  connect(m_pState, &QComboBox::activated, this, [this](int nIndex) {
    std::string why;
    SetSelfState(m_pState->itemData(nIndex).toInt(), &why);
  });
  pLayout->addWidget(m_pFace);
  pLayout->addWidget(m_pName, 1);
  pLayout->addWidget(m_pState);
  return pArea;
}

QWidget* CMainWindow::MakeContactsPane() {
  auto* pPane = new QWidget(this);
  auto* pLayout = new QVBoxLayout(pPane);
  pLayout->setContentsMargins(0, 0, 0, 0);
  pLayout->addWidget(PaneTitle(QStringLiteral("联系人"), pPane));
  m_pContactsView = MakeListView(pPane, m_pContacts, CContactsModel::kSortRole, Qt::AscendingOrder,
                                 QStringLiteral("contacts"), &m_pContactsOrder);
  m_pContactsView->setColumnWidth(CContactsModel::kName, 130);
  m_pContactsView->setColumnWidth(CContactsModel::kState, 50);
  m_pContactsView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pContactsView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowContactMenu(at); });
  // A contact opened is the discussion of the signed-in user and that contact.
  connect(m_pContactsView, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    const int32_t nUin = index.data(CContactsModel::kUinRole).toInt();
    CVariantHolder user;
    PutUserId(&user.v, nUin);
    m_host.pModules->UserMenu()->RunItem(kUserMenuOpenDiscussion, Handle(), user.v, {nUin});
  });
  pLayout->addWidget(m_pContactsView, 1);
  return pPane;
}

QWidget* CMainWindow::MakeDiscussionsPane() {
  auto* pPane = new QWidget(this);
  auto* pLayout = new QVBoxLayout(pPane);
  pLayout->setContentsMargins(0, 0, 0, 0);
  auto* pTop = new QHBoxLayout;
  pTop->addWidget(PaneTitle(QStringLiteral("讨论"), pPane), 1);
  auto* pNew = new QPushButton(QStringLiteral("新建讨论…"), pPane);
  pNew->setObjectName(QStringLiteral("newDiscussion"));
  pNew->setToolTip(QStringLiteral("New discussion (Ctrl+N)"));
  connect(pNew, &QPushButton::clicked, this, [this] { NewDiscussion(); });
  pTop->addWidget(pNew);
  pLayout->addLayout(pTop);
  m_pDiscussionsView =
      MakeListView(pPane, m_pDiscussions, CDiscussionsModel::kActivityRole, Qt::DescendingOrder,
                   QStringLiteral("discussions"), &m_pDiscussionsOrder);
  m_pDiscussionsView->setColumnWidth(CDiscussionsModel::kTitle, 200);
  m_pDiscussionsView->setColumnWidth(CDiscussionsModel::kMembers, 50);
  // Double-click, or Enter on the current row (the platform's activation either way).
  connect(m_pDiscussionsView, &QAbstractItemView::activated, this, [this] { OpenCurrent(); });
  pLayout->addWidget(m_pDiscussionsView, 1);
  return pPane;
}

void CMainWindow::MakeMenus() {
  QMenu* pMenu = menuBar()->addMenu(QStringLiteral("讨论(&D)"));
  QAction* pNew = pMenu->addAction(QStringLiteral("新建讨论…"), this, [this] { NewDiscussion(); });
  pNew->setShortcut(QKeySequence::New);
  pNew->setObjectName(QStringLiteral("newDiscussionAction"));
  pMenu->addAction(QStringLiteral("打开"), this, [this] { OpenCurrent(); });
  pMenu->addSeparator();
  QAction* pQuit = pMenu->addAction(QStringLiteral("退出"), this, [this] { close(); });
  pQuit->setShortcut(QKeySequence::Quit);
  QMenu* pStates = menuBar()->addMenu(QStringLiteral("状态(&S)"));
  for (int32_t nState : kStates)
    pStates->addAction(StateText(nState), this, [this, nState] {
      std::string why;
      SetSelfState(nState, &why);
    });
}

bool CMainWindow::SetSelfState(int32_t nState, std::string* pWhy) {
  // Through the directory: its change is what the event source fires (5 and 3) and what the
  // status module answers.
  if (!m_session.pDirectory->SetUserState(m_session.nSelfUin, nState, pWhy)) {
    UpdateSelf();
    return false;
  }
  return true;
}

bool CMainWindow::OpenDiscussion(const GUID& id, std::string* pWhy) {
  if (!m_session.pDirectory->FindDiscussion(id)) {
    *pWhy = "the discussion " + GuidToString(id) + " is not in the directory";
    return false;
  }
  if (!m_session.pPlugin) {
    *pWhy = "no plug-in is attached";
    return false;
  }
  m_pDiscussions->ClearUnread(id);
  m_session.pPlugin->ViewDiscussion(id);
  return true;
}

void CMainWindow::NewDiscussion() {
  if (m_session.pPlugin) m_session.pPlugin->NewDiscussion();
}

void CMainWindow::OpenCurrent() {
  const QModelIndex current = m_pDiscussionsOrder->mapToSource(m_pDiscussionsView->currentIndex());
  if (const CDirectoryDiscussion* pDiscussion = m_pDiscussions->At(current.row())) {
    std::string why;
    OpenDiscussion(pDiscussion->id, &why);
  }
}

void CMainWindow::ShowContactMenu(const QPoint& at) {
  const QModelIndex index = m_pContactsView->indexAt(at);
  if (!index.isValid()) return;
  auto* pMenu = static_cast<IHostUserMenu*>(
      m_host.pModules->UserMenu()->GetInterface(GUID_HostUserMenu));
  if (!pMenu) return;
  CVariantHolder user;
  PutUserId(&user.v, index.data(CContactsModel::kUinRole).toInt());
  pMenu->AddMenuSet(1);
  pMenu->ShowUserMenu(Handle(), user.v, 0);
}

void CMainWindow::OnHostEvent(DISPID dispid, const std::vector<LONG>& args) {
  const LONG nKind = args.empty() ? 0 : args[0];
  switch (dispid) {
    case 1:  // the directory loaded afresh
      m_pContacts->Reload();
      m_pDiscussions->Reload();
      UpdateSelf();
      UpdateNetwork();
      break;
    case 2:  // a user added
    case 5:  // a user's state
      m_pContacts->Reload();
      UpdateNetwork();
      break;
    case 3:  // the own state
      UpdateSelf();
      break;
    case 6:  // the network up or down
      m_bNetworkUp = !args.empty() && args[0] != 0;
      UpdateNetwork();
      break;
    case 7:  // a discussion added
      m_pDiscussions->Reload();
      break;
    case 9:  // a profile: a user's names or face, a discussion's title or members
      if (nKind == 1) {
        m_pContacts->Reload();
        UpdateSelf();
      } else {
        m_pDiscussions->Reload();
      }
      break;
    default:  // 4 (a send done) and 8 (an arrival) show through the queues and the network
      break;
  }
}

void CMainWindow::UpdateSelf() {
  const std::optional<CDirectoryUser> self = m_session.pDirectory->FindUser(m_session.nSelfUin);
  const QString name = self ? QString::fromStdString(self->name) : QString();
  const int32_t nState = self ? self->nState : kStateOnline;
  const int nFace = self ? self->nFace : 0;
  // One arg call each: a "%1" in the name stays as it is.
  const QString number = QString::number(m_session.nSelfUin);
  m_pName->setText(QStringLiteral("<b>%1</b> (%2)").arg(name.toHtmlEscaped(), number));
  m_pFace->setPixmap(FacePicture(m_pFaces, nFace, nState).pixmap(32, 32));
  for (int i = 0; i < m_pState->count(); ++i) {
    m_pState->setItemIcon(i, FacePicture(m_pFaces, nFace, m_pState->itemData(i).toInt()));
    if (m_pState->itemData(i).toInt() == nState) m_pState->setCurrentIndex(i);
  }
  setWindowTitle(QStringLiteral("tewhost — %1 (%2)").arg(name, number));
}

void CMainWindow::UpdateNetwork() {
  if (!m_bNetworkUp) {
    m_pNetwork->setText(QStringLiteral("网络未连接"));
    return;
  }
  m_pNetwork->setText(QStringLiteral("网络已连接 · %1/%2 人在线")
                          .arg(m_pContacts->OnlineCount())
                          .arg(m_pContacts->Users().size()));
}

void CMainWindow::OnProgress(const CTransferProgress& progress) {
  if (progress.nPercent >= 100)
    m_transfers.erase(progress.nTransfer);
  else
    m_transfers[progress.nTransfer] = {progress.bOutgoing, progress.nPercent};
  if (m_transfers.empty()) {
    m_pTransfer->setText(progress.bOutgoing ? QStringLiteral("文件已发送")
                                            : QStringLiteral("文件已收到"));
    m_pTransferBar->hide();
    return;
  }
  // The one reported last, when it is still on its way; otherwise the first of the others.
  auto it = m_transfers.find(progress.nTransfer);
  if (it == m_transfers.end()) it = m_transfers.begin();
  const QString more = m_transfers.size() > 1
                           ? QStringLiteral(" (共 %1 个)").arg(m_transfers.size())
                           : QString();
  m_pTransfer->setText((it->second.bOutgoing ? QStringLiteral("发送文件… %1%")
                                             : QStringLiteral("接收文件… %1%"))
                           .arg(it->second.nPercent) +
                       more);
  m_pTransferBar->setValue(it->second.nPercent);
  m_pTransferBar->show();
}

void CMainWindow::OnFlashed(const GUID& discussion, QWidget* pWindow) {
  m_pDiscussions->MarkUnread(discussion);
  auto it = m_flashed.find(pWindow);
  if (it != m_flashed.end() && it->second.first) {
    it->second.second = discussion;
    return;
  }
  m_flashed[pWindow] = {QPointer<QWidget>(pWindow), discussion};
  pWindow->installEventFilter(this);
}

bool CMainWindow::eventFilter(QObject* pObject, QEvent* pEvent) {
  if (pEvent->type() == QEvent::WindowActivate) {
    auto it = m_flashed.find(pObject);
    if (it != m_flashed.end() && it->second.first == pObject)
      m_pDiscussions->ClearUnread(it->second.second);
  }
  return QMainWindow::eventFilter(pObject, pEvent);
}

void CMainWindow::closeEvent(QCloseEvent* pEvent) {
  QMainWindow::closeEvent(pEvent);
  if (pEvent->isAccepted() && m_fnClosed) m_fnClosed();
}

std::string CMainWindow::SelfText() const {
  const std::optional<CDirectoryUser> self = m_session.pDirectory->FindUser(m_session.nSelfUin);
  if (!self) return "self " + std::to_string(m_session.nSelfUin) + " unknown\n";
  return "self " + std::to_string(self->nUin) + " " + ScriptQuoted(self->name) + " " +
         StateWord(self->nState) + " face " + std::to_string(self->nFace) + " shown " +
         ScriptQuoted(m_pState->currentText().toStdString()) + "\n";
}

std::string CMainWindow::ContactsText() const {
  std::string text;
  for (int nRow = 0; nRow < m_pContactsOrder->rowCount(); ++nRow) {
    const QModelIndex index = m_pContactsOrder->mapToSource(m_pContactsOrder->index(nRow, 0));
    const CDirectoryUser& user = m_pContacts->Users()[std::size_t(index.row())];
    text += "contact " + std::to_string(user.nUin) + " " + ScriptQuoted(user.name) + " " +
            StateWord(user.nState) + " " + ScriptQuoted(user.secondText) +
            (FacePicture(m_pFaces, user.nFace, user.nState).isNull() ? " no face" : "") + "\n";
  }
  return text.empty() ? "contacts none\n" : text;
}

std::string CMainWindow::DiscussionsText() const {
  std::string text;
  for (int nRow = 0; nRow < m_pDiscussionsOrder->rowCount(); ++nRow) {
    const QModelIndex index = m_pDiscussionsOrder->mapToSource(m_pDiscussionsOrder->index(nRow, 0));
    const CDirectoryDiscussion* pDiscussion = m_pDiscussions->At(index.row());
    if (!pDiscussion) continue;
    const bool bBold = m_pDiscussions->data(index, Qt::FontRole).value<QFont>().bold();
    text += "discussion " + GuidToString(pDiscussion->id) + " " +
            ScriptQuoted(pDiscussion->title) + " members " +
            std::to_string(pDiscussion->members.size()) + " waiting " +
            std::to_string(m_host.queues.Count(pDiscussion->id)) +
            (m_pDiscussions->IsUnread(pDiscussion->id) && bBold ? " unread" : " read") + "\n";
  }
  return text.empty() ? "discussions none\n" : text;
}

std::string CMainWindow::StatusText() const {
  const std::string transfer = m_pTransfer->text().toStdString();
  return "network " + std::string(m_bNetworkUp ? "up " : "down ") +
         std::to_string(m_pContacts->OnlineCount()) + "/" +
         std::to_string(m_pContacts->Users().size()) + " online " +
         ScriptQuoted(m_pNetwork->text().toStdString()) + "\ntransfer " +
         (transfer.empty() ? std::string("none") : ScriptQuoted(transfer)) + "\n";
}

std::string CMainWindow::LayoutText() const {
  const QList<int> sizes = m_pSplitter->sizes();
  std::string splitter;
  for (int n : sizes) splitter += (splitter.empty() ? "" : ",") + std::to_string(n);
  return "layout size " + std::to_string(width()) + " " + std::to_string(height()) +
         " splitter " + splitter + " columns " +
         std::to_string(m_pDiscussionsView->columnWidth(CDiscussionsModel::kTitle)) + "\n";
}
