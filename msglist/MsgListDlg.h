// CMsgListDlg: a small dialog (template 1110) that lists the stored data items of one discussion,
// one entry per item, docked under an anchor window. It reads the items from the host's data
// store of one plug-in class (the store owner), lets the user copy, cut and delete entries (menu
// 255 and the keys Delete, Ctrl+C, Ctrl+X), and raises OnItemActivated with an entry's key when
// the entry is double-clicked.
//
// How an item becomes an entry is the derived class's ParsePluginData; the base turns every
// item down. Keys stay in the order of the rows: the key of row n is key n.
#pragma once

#include "common/ITEWPluginData.h"
#include "common/ListenerList.h"
#include "kestrum/HostModules.h"
#include "kestrum/PluginDataStore.h"
#include "msglist/MsgListBox.h"
#include "msglist/MsgListItem.h"
#include "platform/com/ComPtr.h"
#include "platform/com/VariantHolder.h"
#include "platform/ui/dialogs/Dialog.h"

class CMsgListDlg : public CDialog {
 public:
  static constexpr UINT IDD = 1110;
  static constexpr UINT kListId = 1125;
  static constexpr UINT kMenuId = 255;
  static constexpr UINT ID_MSGLIST_DELETE = 40025;
  static constexpr UINT ID_MSGLIST_COPY = 40026;
  static constexpr UINT ID_MSGLIST_CUT = 40027;
  // Room for keys, and how many one listing fetches at most.
  static constexpr UINT kKeyCapacity = 256;
  static constexpr UINT kMaxListedKeys = 100;

  explicit CMsgListDlg(CWnd* pParentWnd = nullptr);
  ~CMsgListDlg() override;

  // Keeps the anchor and the modal flag. Modal: runs the dialog and answers 1 when it ended with
  // IDOK, else 0. Modeless: makes the dialog's window without a parent and shows it; answers
  // whether the window was made.
  int ShowList(HWND hAnchor, BOOL bModal);
  // Lists the stored items of the discussion id (a copy is kept).
  void LoadList(const VARIANT* pId);
  // Puts the dialog under the anchor, as wide as it, keeping its own height. While the anchor is
  // hidden or minimised the dialog is hidden; docked again once the anchor is back, a dialog
  // hidden that way is shown again (one its owner hid stays hidden).
  void DockBelowOwner();

  // The plug-in class whose data store the dialog opens; set before the window is made.
  void SetStoreOwner(const GUID& owner) { m_guidStoreOwner = owner; }
  const GUID& GetStoreOwner() const { return m_guidStoreOwner; }

  // Raised on a double-click with the entry's key (valid for the call).
  CListenerList<const VARIANT*> OnItemActivated;

  // Turns a stored item into an entry; nonzero shows it. The entry arrives zero-filled and is
  // normalised afterwards; the item stays the caller's. The base shows nothing.
  virtual BOOL ParsePluginData(ITEWPluginData* pItem, MsgListItem* pEntry);

  CMsgListBox& GetListBox() { return m_wndList; }
  const VARIANT& GetDiscussId() const { return m_varDiscussId.v; }
  BOOL IsModalList() const { return m_bModalList; }
  HWND GetAnchor() const { return m_hAnchor; }
  UINT GetKeyCount() const { return m_nKeyCount; }
  // The key of row nRow, or null.
  const VARIANT* GetKey(int nRow) const;
  // What set-up found; null when the host lacked it.
  ITEWPluginDataStore* GetDataStore() const { return m_pDataStore.Get(); }
  IHostUserInfo* GetHostUserInfo() const { return m_pUserInfo; }
  IHostUserInfo2* GetHostUserInfo2() const { return m_pUserInfo2; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The commands of the menu and the keys.
  void OnDeleteEntry();
  void OnCopyEntry();
  void OnCutEntry();

  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnNcHitTest(CPoint point);
  void OnContextMenu(CWnd* pWnd, CPoint point);
  void OnListDblClk();

  DECLARE_MESSAGE_MAP()

 private:
  // Fetches the discussion's keys afresh (at most kMaxListedKeys, in the store's order).
  void ReloadKeys();
  void ClearKeys();
  // Takes the key of row nRow out, the later keys moving up.
  void RemoveKey(UINT nRow);
  void ReleaseHostObjects();
  // The selected row when it has an entry and a key, else -1.
  int SelectedRow() const;

  CVariantHolder m_varDiscussId;
  GUID m_guidStoreOwner{};
  CMsgListBox m_wndList;
  BOOL m_bModalList = FALSE;
  HWND m_hAnchor = nullptr;
  BOOL m_bHiddenByDocking = FALSE;  // DockBelowOwner hid the dialog with its anchor
  // Declared before the keys, so that the keys go before the enumerator and the store.
  ComPtr<ITEWPluginDataStore> m_pDataStore;
  ComPtr<IEnumVARIANT> m_pKeyEnum;
  IHostUserInfo* m_pUserInfo = nullptr;    // borrowed from the host
  IHostUserInfo2* m_pUserInfo2 = nullptr;  // borrowed from the host
  CVariantArrayHolder<kKeyCapacity> m_keys;
  UINT m_nKeyCount = 0;
};
