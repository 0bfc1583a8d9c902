// The window of one discussion.
//
// This is the window's object before it has a native window: it knows its owner (the plug-in
// object, through which it sends and through which it is removed), the identifier of its
// discussion, and how it was asked to be created. The window layer gives it its native window.
#pragma once

#include "kestrum/Handles.h"
#include "platform/com/Variant.h"

class CTEWPlugin;

class CSendAGMsgDlg {
 public:
  // The host's dialog template of the discussion window.
  static constexpr UINT IDD = 110;

  explicit CSendAGMsgDlg(CTEWPlugin* pOwner);
  CSendAGMsgDlg(const CSendAGMsgDlg&) = delete;
  CSendAGMsgDlg& operator=(const CSendAGMsgDlg&) = delete;
  ~CSendAGMsgDlg();

  // Keeps a copy of the discussion's identifier. FALSE when the value could not be copied.
  BOOL SetDiscussId(const VARIANT* pId);
  const VARIANT& GetDiscussId() const { return m_varDiscussId; }

  // Creates the window modeless from a template of the host, with hParent as its parent (null:
  // the desktop). Records the request; the native window comes with the window layer.
  BOOL Create(UINT nIDTemplate, HWND hParent);

  CTEWPlugin* GetOwner() const { return m_pOwner; }
  bool IsCreatedModeless() const { return m_bCreatedModeless; }
  UINT GetTemplateId() const { return m_nIDTemplate; }
  HWND GetParentWnd() const { return m_hParent; }
  // The native window; null until the window layer makes one.
  HWND GetSafeHwnd() const { return nullptr; }

 private:
  CTEWPlugin* m_pOwner;  // not owned: the owner outlives its windows
  VARIANT m_varDiscussId;
  UINT m_nIDTemplate = 0;
  HWND m_hParent = nullptr;
  bool m_bCreatedModeless = false;
};
