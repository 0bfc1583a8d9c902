#include "msglist/MsgListDlg.h"

#include "common/ModuleTraceFlag.h"
#include "msglist/EntryText.h"
#include "msglist/HostModule.h"
#include "msglist/StoredKeys.h"
#include "platform/ui/dialogs/Menu.h"
#include "platform/ui/kernel/MessageMap.h"
#include "platform/ui/kernel/Services.h"
#include "tewdbug/Trace.h"

#include <algorithm>
#include <utility>

#define MSGLIST_TRACE(name) TEW_TRACE_SCOPE(IsDiscussTraceOn(), "Discuss", name)

BEGIN_MESSAGE_MAP(CMsgListDlg, CDialog)
ON_WM_SIZE()
ON_WM_NCHITTEST()
ON_WM_CONTEXTMENU()
ON_CONTROL(LBN_DBLCLK, CMsgListDlg::kListId, OnListDblClk)
ON_COMMAND(CMsgListDlg::ID_MSGLIST_DELETE, OnDeleteEntry)
ON_COMMAND(CMsgListDlg::ID_MSGLIST_COPY, OnCopyEntry)
ON_COMMAND(CMsgListDlg::ID_MSGLIST_CUT, OnCutEntry)
END_MESSAGE_MAP()

CMsgListDlg::CMsgListDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd) {}

CMsgListDlg::~CMsgListDlg() {
  // The window goes first, while the list box and the keys it shows still exist; the values and
  // interfaces go with their holders.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CMsgListDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kListId, m_wndList);
}

BOOL CMsgListDlg::OnInitDialog() {
  MSGLIST_TRACE("CMsgListDlg::OnInitDialog");
  CDialog::OnInitDialog();
  // A window made again opens the store again.
  ReleaseHostObjects();
  m_pUserInfo = static_cast<IHostUserInfo*>(GetModule(&GUID_HostUserInfo));
  m_pUserInfo2 = static_cast<IHostUserInfo2*>(GetModule(&GUID_HostUserInfo2));
  if (auto* pManager = static_cast<IHostStoreManager*>(GetModule(&GUID_HostStoreManager))) {
    ComPtr<IUnknown> pStore;
    if (SUCCEEDED(pManager->GetPluginStore(&m_guidStoreOwner, pStore.Put())))
      m_pDataStore = ComPtr<ITEWPluginDataStore>::Query(pStore.Get(), IID_ITEWPluginDataStore);
  }
  DockBelowOwner();
  TEW_TRACE_RETURN(TRUE);
}

void CMsgListDlg::ReleaseHostObjects() {
  m_pKeyEnum.Reset();
  m_pDataStore.Reset();
  m_pUserInfo = nullptr;
  m_pUserInfo2 = nullptr;
}

int CMsgListDlg::ShowList(HWND hAnchor, BOOL bModal) {
  MSGLIST_TRACE("CMsgListDlg::ShowList");
  m_hAnchor = hAnchor;
  m_bModalList = bModal;
  if (bModal) TEW_TRACE_RETURN(DoModal() == IDOK ? 1 : 0);
  if (!Create(IDD, nullptr)) TEW_TRACE_RETURN(FALSE);
  ShowWindow(SW_SHOW);
  // Docked again now that it is shown: a window's frame is known only then.
  DockBelowOwner();
  TEW_TRACE_RETURN(TRUE);
}

BOOL CMsgListDlg::ParsePluginData(ITEWPluginData*, MsgListItem*) {
  return FALSE;
}

const VARIANT* CMsgListDlg::GetKey(int nRow) const {
  if (nRow < 0 || static_cast<UINT>(nRow) >= m_nKeyCount) return nullptr;
  return &m_keys[nRow];
}

void CMsgListDlg::ClearKeys() {
  m_keys.Clear(0, m_nKeyCount);
  m_nKeyCount = 0;
}

void CMsgListDlg::RemoveKey(UINT nRow) {
  if (nRow >= m_nKeyCount) return;
  m_keys.Erase(nRow, m_nKeyCount);
  --m_nKeyCount;
}

void CMsgListDlg::ReloadKeys() {
  MSGLIST_TRACE("CMsgListDlg::ReloadKeys");
  ClearKeys();
  if (!m_pDataStore) return;
  m_pKeyEnum.Reset();

  m_pKeyEnum = OpenStoredKeys(m_pDataStore.Get(), m_varDiscussId.v);
  if (!m_pKeyEnum) return;

  // One request; an enumerator's count is believed only as far as the room asked for.
  static_assert(kMaxListedKeys <= kKeyCapacity);
  ULONG nFetched = 0;
  const HRESULT hr = m_pKeyEnum->Next(kMaxListedKeys, m_keys.Data(), &nFetched);
  m_nKeyCount = SUCCEEDED(hr) ? static_cast<UINT>(std::min<ULONG>(nFetched, kMaxListedKeys)) : 0;
  m_keys.Clear(m_nKeyCount, kMaxListedKeys);
}

void CMsgListDlg::LoadList(const VARIANT* pId) {
  MSGLIST_TRACE("CMsgListDlg::LoadList");
  // Copied before the kept one is let go: pId may be the kept one itself.
  CVariantHolder id;
  if (pId != nullptr && FAILED(VariantCopy(&id.v, pId))) VariantInit(&id.v);
  m_varDiscussId.Swap(id);  // the one kept before goes with id
  ReloadKeys();
  m_wndList.RemoveAllEntries();

  // An item that cannot be fetched or is turned down gets no row, and its key goes too, so that
  // the key of row n stays key n.
  UINT nListed = 0;
  for (UINT n = 0; n < m_nKeyCount; ++n) {
    bool bListed = false;
    ComPtr<ITEWPluginData> pItem;
    if (m_pDataStore && SUCCEEDED(m_pDataStore->GetDataItem(m_keys[n], 0, pItem.Put())) && pItem) {
      MsgListItem entry{};
      if (ParsePluginData(pItem.Get(), &entry)) {
        NormaliseEntry(&entry);
        bListed = m_wndList.AddEntry(entry) >= 0;
      }
    }
    if (!bListed) {
      m_keys.Clear(n, n + 1);
      continue;
    }
    m_keys.Move(n, nListed);
    ++nListed;
  }
  m_nKeyCount = nListed;
}

void CMsgListDlg::DockBelowOwner() {
  MSGLIST_TRACE("CMsgListDlg::DockBelowOwner");
  CWnd* pAnchor = CWnd::FromHandle(m_hAnchor);
  if (pAnchor == nullptr || GetSafeHwnd() == nullptr) return;
  CRect rcAnchor;
  CRect rcSelf;
  // A minimised anchor is as much out of sight as a hidden one: the list would float alone.
  if (!pAnchor->IsWindowVisible() || pAnchor->IsIconic()) {
    if (IsWindowVisible()) {
      ShowWindow(SW_HIDE);
      m_bHiddenByDocking = TRUE;
    }
    return;
  }
  pAnchor->GetWindowRect(&rcAnchor);
  GetWindowRect(&rcSelf);
  MoveWindow(rcAnchor.left, rcAnchor.bottom, rcAnchor.Width(), rcSelf.Height(), TRUE);
  if (std::exchange(m_bHiddenByDocking, FALSE)) ShowWindow(SW_SHOW);
}

int CMsgListDlg::SelectedRow() const {
  const int nRow = m_wndList.GetCurSel();
  if (nRow < 0 || nRow >= m_wndList.GetEntryCount() || static_cast<UINT>(nRow) >= m_nKeyCount)
    return -1;
  return nRow;
}

void CMsgListDlg::OnCopyEntry() {
  MSGLIST_TRACE("CMsgListDlg::OnCopyEntry");
  const int nRow = SelectedRow();
  if (nRow < 0 || !m_pDataStore) return;
  GetUiServices()->SetClipboardText(m_wndList.GetEntry(nRow)->szText);
}

void CMsgListDlg::OnDeleteEntry() {
  MSGLIST_TRACE("CMsgListDlg::OnDeleteEntry");
  const int nRow = SelectedRow();
  if (m_pDataStore && nRow >= 0 &&
      m_pDataStore->DeleteDataItem(m_varDiscussId.v, m_keys[nRow]) == S_OK) {
    // The host's store keeps nothing it was not asked to commit: without this a deleted message
    // would be back the next time the host starts, unless another write happened to commit it.
    m_pDataStore->Commit();
    m_wndList.RemoveEntry(nRow);
    RemoveKey(static_cast<UINT>(nRow));
  }
  m_wndList.Invalidate();
}

void CMsgListDlg::OnCutEntry() {
  OnCopyEntry();
  OnDeleteEntry();
}

BOOL CMsgListDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg != nullptr && pMsg->message == WM_KEYDOWN) {
    const bool bControl = GetKeyState(VK_CONTROL) < 0;
    if (pMsg->wParam == VK_DELETE) {
      OnDeleteEntry();
    } else if (bControl && pMsg->wParam == 'C') {
      OnCopyEntry();
    } else if (bControl && pMsg->wParam == 'X') {
      OnCutEntry();
    }
  }
  // Default processing follows every key; the list box itself copies nothing.
  return CDialog::PreTranslateMessage(pMsg);
}

void CMsgListDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_wndList.GetSafeHwnd() == nullptr) return;
  m_wndList.MoveWindow(2, 2, std::max(0, cx - 4), std::max(0, cy - 4));
  m_wndList.Invalidate();
}

LRESULT CMsgListDlg::OnNcHitTest(CPoint point) {
  // The body drags the dialog, as a caption would.
  const LRESULT nHit = CDialog::OnNcHitTest(point);
  return nHit == HTCLIENT ? HTCAPTION : nHit;
}

void CMsgListDlg::OnContextMenu(CWnd*, CPoint point) {
  if (m_wndList.GetSafeHwnd() == nullptr || m_wndList.GetCount() <= 0) return;
  const int nRow = m_wndList.RowFromScreenPoint(point);
  if (nRow >= 0) m_wndList.SetCurSel(nRow);
  CMenu menu;
  if (!menu.LoadMenu(kMenuId)) return;
  if (CMenu* pPopup = menu.GetSubMenu(0))
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
}

void CMsgListDlg::OnListDblClk() {
  const int nRow = SelectedRow();
  if (nRow < 0) return;
  // A copy: a listener may list the discussion again while it holds the key.
  CVariantHolder key;
  if (FAILED(VariantCopy(&key.v, &m_keys[nRow]))) return;
  OnItemActivated.Fire(&key.v);
}
