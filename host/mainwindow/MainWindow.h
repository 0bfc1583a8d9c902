// The host's main window, what a person uses the messenger through: the signed-in user (name,
// face, own state to choose), the contacts with their faces and states, the discussions with
// their member counts, waiting messages and unread marks (newest activity first), and a status
// bar with the network's state and the files on their way.
//
// It works only through what the host has: the directory and the host's events (a sink of the
// event source, CHostEventListener) keep the views current; the queues and the network report
// their changes to listeners; a discussion opens through the plug-in's driver (OnViewData), a
// new one is asked for with OnSendData and an empty target, so that the plug-in asks the host's
// discussion editor; the contacts' menu is the host's user menu (IHostUserMenu). The own state
// goes into the directory, whose change the event source fires to every sink (events 5 and 3),
// and the status module answers it (SelfStatus). While the window lives the frame module answers
// it as the host's main window (GetMainWnd), so plug-in dialogs are owned by it.
//
// Made once the plug-in is attached (the session's driver set) and gone before it is detached.
// Closing it calls the closed callback; its layout is kept in the user's settings
// (MainWindowSettings.h) when it goes.
#pragma once

#include "host/HostServices.h"
#include "host/mainwindow/Attention.h"
#include "host/network/EmbeddedNetwork.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CContactsModel;
class CDiscussionsModel;
class CHostEventListener;
class CImageList;
class QComboBox;
class QLabel;
class QProgressBar;
class QSortFilterProxyModel;
class QSplitter;
class QTreeView;

class CMainWindow : public QMainWindow {
 public:
  explicit CMainWindow(CHostServices& host);
  ~CMainWindow() override;
  CMainWindow(const CMainWindow&) = delete;
  CMainWindow& operator=(const CMainWindow&) = delete;

  // The window as a window of the window layer.
  HWND Handle() { return static_cast<QWidget*>(this); }
  void SetClosedCallback(std::function<void()> fnClosed) { m_fnClosed = std::move(fnClosed); }
  // Whether the window's layout is written back for the next run when it goes (it is, unless told
  // otherwise): a script's window keeps the person's layout untouched unless it changes it.
  void SetKeepsLayout(bool bKeeps) { m_bKeepsLayout = bKeeps; }

  // What a person does in the window. False with the reason when it cannot be done.
  bool SetSelfState(int32_t nState, std::string* pWhy);
  bool OpenDiscussion(const GUID& id, std::string* pWhy);
  void NewDiscussion();

  // What the window shows, one line each, in the order shown:
  //   self N "name" STATE face F
  //   contact N "name" STATE "second"
  //   discussion {GUID} "title" members N waiting W unread|read
  //   network up|down O/N online, then transfer "text"|none
  //   layout size W H splitter A,B
  std::string SelfText() const;
  std::string ContactsText() const;
  std::string DiscussionsText() const;
  std::string StatusText() const;
  std::string LayoutText() const;

  CDiscussionsModel* DiscussionsModel() const { return m_pDiscussions; }
  QTreeView* DiscussionsView() const { return m_pDiscussionsView; }
  QTreeView* ContactsView() const { return m_pContactsView; }

 protected:
  void closeEvent(QCloseEvent* pEvent) override;
  bool eventFilter(QObject* pObject, QEvent* pEvent) override;

 private:
  QWidget* MakeSelfArea();
  QWidget* MakeContactsPane();
  QWidget* MakeDiscussionsPane();
  void MakeMenus();
  void OnHostEvent(DISPID dispid, const std::vector<LONG>& args);
  void UpdateSelf();
  void UpdateNetwork();
  void OnProgress(const CTransferProgress& progress);
  void OnFlashed(const GUID& discussion, QWidget* pWindow);
  void OpenCurrent();
  void ShowContactMenu(const QPoint& at);

  CHostServices& m_host;
  CHostSession& m_session;
  std::unique_ptr<CAttentionDriver> m_pAttention;
  IPluginDriver* m_pDriverBefore = nullptr;
  CHostEventListener* m_pListener = nullptr;
  CImageList* m_pFaces = nullptr;

  CContactsModel* m_pContacts = nullptr;
  CDiscussionsModel* m_pDiscussions = nullptr;
  QSortFilterProxyModel* m_pContactsOrder = nullptr;
  QSortFilterProxyModel* m_pDiscussionsOrder = nullptr;
  QTreeView* m_pContactsView = nullptr;
  QTreeView* m_pDiscussionsView = nullptr;
  QSplitter* m_pSplitter = nullptr;
  QLabel* m_pFace = nullptr;
  QLabel* m_pName = nullptr;
  QComboBox* m_pState = nullptr;
  QLabel* m_pNetwork = nullptr;
  QLabel* m_pTransfer = nullptr;
  QProgressBar* m_pTransferBar = nullptr;

  bool m_bNetworkUp = false;
  struct CTransfer {
    bool bOutgoing;
    int nPercent;
  };
  std::map<uint64_t, CTransfer> m_transfers;  // those on their way
  std::map<QObject*, std::pair<QPointer<QWidget>, GUID>> m_flashed;  // windows that flashed
  std::function<void()> m_fnClosed;
  bool m_bKeepsLayout = true;
  QString m_settingsPath;
};
