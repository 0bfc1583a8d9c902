// The host modules: services of the host that a plug-in finds by GUID through the module lookup
// (IModuleLookup, at the end of this file), and the host's discussion counter (IDiscussState).
//
// Each module is an interface whose methods sit at fixed positions of its table; positions 0-2
// are IUnknown's. Positions between 3 and a module's last method that plug-ins do not use are
// declared as ReservedN methods: a host answers them with E_NOTIMPL, and they exist only so that
// every used method lands at its position.
//
// Conventions of these calls:
// - Identifiers (users, discussions) pass as VARIANT by value: the caller keeps and frees its
//   value; the callee copies what it wants to keep.
// - A record argument is the caller's zeroed record with its size field set (kestrum/Records.h);
//   a host refuses a record whose size field is smaller than its own record with E_INVALIDARG.
// - Out-pointers are filled only on success; an out-VARIANT is emptied before it is filled and
//   the caller owns what it receives.
// - Module pointers from the lookup are borrowed: the caller does not release them. Interfaces
//   handed out through an IUnknown** carry a reference the caller releases.
#pragma once

#include "kestrum/Handles.h"
#include "kestrum/Records.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// The signed-in user's status and every other user's online state.
struct IHostStatus : IUnknown {
  virtual HRESULT GetSelfStatus(SelfStatus* status) = 0;           // 3
  virtual HRESULT Reserved4() = 0;                                 // 4
  virtual HRESULT GetUserStatus(VARIANT userId, LONG* state) = 0;  // 5: kState* values

 protected:
  ~IHostStatus() = default;
};
inline constexpr GUID GUID_HostStatus = GuidLiteral("{49A42686-9127-8B6B-A5EB-617B67726E41}");

// Users' records and discussions' records.
struct IHostUserInfo : IUnknown {
  virtual HRESULT GetUserInfo(VARIANT userId, UserInfo* info) = 0;  // 3
  virtual HRESULT Reserved4() = 0;                                  // 4
  virtual HRESULT Reserved5() = 0;                                  // 5
  virtual HRESULT Reserved6() = 0;                                  // 6
  virtual HRESULT Reserved7() = 0;                                  // 7
  virtual HRESULT Reserved8() = 0;                                  // 8
  virtual HRESULT Reserved9() = 0;                                  // 9
  virtual HRESULT Reserved10() = 0;                                 // 10
  virtual HRESULT Reserved11() = 0;                                 // 11
  // Fills the caller's record and, when pMembers is set, its member buffer (DiscussInfo and
  // DiscussInfoRequest in kestrum/Records.h); nothing is written past info->cbSize.
  virtual HRESULT GetDiscussInfo(VARIANT discussId, DiscussInfo* info) = 0;        // 12
  virtual HRESULT SetDiscussInfo(VARIANT discussId, const DiscussInfo* info) = 0;  // 13

 protected:
  ~IHostUserInfo() = default;
};
inline constexpr GUID GUID_HostUserInfo = GuidLiteral("{49A42686-9127-4B64-A5EE-617B67128E21}");

// A second user module. Plug-ins call nothing on it; a discussion window needs it to exist.
struct IHostUserInfo2 : IUnknown {
 protected:
  ~IHostUserInfo2() = default;
};
inline constexpr GUID GUID_HostUserInfo2 = GuidLiteral("{49A42686-9127-4B64-A5EE-617B67728E21}");

// The host's dialogs that make and change discussions.
struct IHostDiscussEditor : IUnknown {
  // Lets the user start a discussion; newId receives its identifier.
  virtual HRESULT CreateNewDiscuss(VARIANT* newId, HWND owner) = 0;  // 3
  // Lets the user change a discussion's members; id is in and out: the host may hand back a
  // different identifier.
  virtual HRESULT EditDiscuss(VARIANT* id, HWND owner) = 0;  // 4
  // Finds or makes the discussion of the given members (one text or an array of texts);
  // discussId receives its identifier. reserved is 0.
  virtual HRESULT ResolveMembers(VARIANT* members, LONG reserved, VARIANT* discussId) = 0;  // 5

 protected:
  ~IHostDiscussEditor() = default;
};
inline constexpr GUID GUID_HostDiscussEditor =
    GuidLiteral("{A713A144-0AEE-4F2F-8329-C2031334D15B}");

// The host's main window.
struct IHostFrame : IUnknown {
  virtual HRESULT Reserved3() = 0;            // 3
  virtual HRESULT Reserved4() = 0;            // 4
  virtual HRESULT Reserved5() = 0;            // 5
  virtual HRESULT Reserved6() = 0;            // 6
  virtual HRESULT GetMainWnd(HWND* wnd) = 0;  // 7

 protected:
  ~IHostFrame() = default;
};
inline constexpr GUID GUID_HostFrame = GuidLiteral("{C8084284-C3B0-4F71-A9C4-0D7C9E489E29}");

// Commands of the host, named by GUID, with two argument values.
struct IHostCommands : IUnknown {
  virtual HRESULT Reserved3() = 0;                                                      // 3
  virtual HRESULT Reserved4() = 0;                                                      // 4
  virtual HRESULT Reserved5() = 0;                                                      // 5
  virtual HRESULT Reserved6() = 0;                                                      // 6
  virtual HRESULT Reserved7() = 0;                                                      // 7
  virtual HRESULT Reserved8() = 0;                                                      // 8
  virtual HRESULT ExecuteCommand(const GUID* command, VARIANT arg1, VARIANT arg2) = 0;  // 9

 protected:
  ~IHostCommands() = default;
};
inline constexpr GUID GUID_HostCommands = GuidLiteral("{F5A40005-6334-4747-BCA3-F79DA4C51D11}");

// Icons and the member list's image lists. Handles stay the host's: callers do not free them.
struct IHostImages : IUnknown {
  virtual HRESULT GetIcon(LONG id, HICON* icon, BOOL small) = 0;            // 3
  virtual HRESULT Reserved4() = 0;                                          // 4
  virtual HRESULT Reserved5() = 0;                                          // 5
  virtual HRESULT GetImageLists(HIMAGELIST* large, HIMAGELIST* small) = 0;  // 6

 protected:
  ~IHostImages() = default;
};
inline constexpr GUID GUID_HostImages = GuidLiteral("{D5A974F6-0F30-4E16-872A-E5091BAFF858}");

// The source of the host's events about users and discussions. It has no methods of its own: the
// object answers IConnectionPointContainer, whose connection point for the host event interface
// takes the sinks.
struct IHostEvents : IUnknown {
 protected:
  ~IHostEvents() = default;
};
inline constexpr GUID GUID_HostEvents = GuidLiteral("{D5A974F6-0440-4C16-872A-EA09123D6722}");

// The data stores of the plug-ins, one per owner class id.
struct IHostStoreManager : IUnknown {
  // store receives an object (a counted reference) that answers ITEWPluginDataStore.
  virtual HRESULT GetPluginStore(const GUID* owner, IUnknown** store) = 0;  // 3

 protected:
  ~IHostStoreManager() = default;
};
inline constexpr GUID GUID_HostStoreManager = GuidLiteral("{C5A974F6-0F30-4C16-872A-EA0DDBADD8A8}");

// The host's menu of actions on users, built in steps and then shown.
struct IHostUserMenu : IUnknown {
  // Adds one of the host's sets of menu items.
  virtual HRESULT AddMenuSet(LONG set) = 0;  // 3
  // Appends one item; flags as the window layer's menus take them (2048 = separator), text in
  // the system code page, subMenu null for a plain item.
  virtual HRESULT AppendMenuItem(UINT flags, UINT id, const char* text, HMENU subMenu) = 0;  // 4
  // Shows the menu for the given users (one text or an array of texts) and runs the choice.
  virtual HRESULT ShowUserMenu(HWND owner, VARIANT users, LONG flags) = 0;  // 5

 protected:
  ~IHostUserMenu() = default;
};
inline constexpr GUID GUID_HostUserMenu = GuidLiteral("{44726EF7-6D7D-442F-A4AF-863D0CF7FF36}");

// Change notices from a plug-in to the rest of the host.
struct IHostNotify : IUnknown {
  virtual HRESULT Reserved3() = 0;                          // 3
  virtual HRESULT Reserved4() = 0;                          // 4
  virtual HRESULT Reserved5() = 0;                          // 5
  virtual HRESULT Reserved6() = 0;                          // 6
  virtual HRESULT Reserved7() = 0;                          // 7
  virtual HRESULT Reserved8() = 0;                          // 8
  virtual HRESULT Reserved9() = 0;                          // 9
  virtual HRESULT Reserved10() = 0;                         // 10
  virtual HRESULT Reserved11() = 0;                         // 11
  virtual HRESULT Reserved12() = 0;                         // 12
  virtual HRESULT Reserved13() = 0;                         // 13
  virtual HRESULT Reserved14() = 0;                         // 14
  virtual HRESULT NotifyChange(LONG what, VARIANT id) = 0;  // 15: 2 = a discussion's option

 protected:
  ~IHostNotify() = default;
};
inline constexpr GUID GUID_HostNotify = GuidLiteral("{6167564C-7E1C-4552-B33C-015C64EE5051}");

// The interface of the host's event source (dispatch ids 1 to 9), to connect sinks to.
inline constexpr IID IID_HostEventInterface = GuidLiteral("{6167564C-7E1C-4552-B33C-015C64EE5052}");

// Finds the host's modules above by GUID. The framework hands it to a plug-in when the plug-in
// is attached (kestrum/PluginHost.h).
struct IModuleLookup : IUnknown {
  // S_OK and a borrowed pointer (valid while the host lives; not released by the caller), or
  // E_NOINTERFACE and null when the host has no such module. The pointer is the module's own
  // interface, typed IUnknown*: for GUID_HostStatus it is an IHostStatus*, so a caller may
  // static_cast it to that interface without asking QueryInterface.
  virtual HRESULT GetModule(const GUID* module, IUnknown** out) = 0;  // 3

 protected:
  ~IModuleLookup() = default;
};
inline constexpr IID IID_IModuleLookup = GuidLiteral("{7F988B4A-3EB7-4CF6-B2A6-4811411D8986}");

// The host's counters of discussions. Positions 3-8 are not used by plug-ins; a host answers
// them with E_NOTIMPL.
struct IDiscussState : IUnknown {
  virtual HRESULT Reserved3() = 0;  // 3
  virtual HRESULT Reserved4() = 0;  // 4
  virtual HRESULT Reserved5() = 0;  // 5
  virtual HRESULT Reserved6() = 0;  // 6
  virtual HRESULT Reserved7() = 0;  // 7
  virtual HRESULT Reserved8() = 0;  // 8
  // The host's count for the discussion (a discussion window shows the last stored messages
  // only while it is below 3).
  virtual HRESULT GetDiscussCount(VARIANT discussId, LONG* count) = 0;  // 9

 protected:
  ~IDiscussState() = default;
};
inline constexpr IID IID_IDiscussState = GuidLiteral("{8C0B5FBE-E0B8-4F2D-94B4-6F69ECF5937D}");
