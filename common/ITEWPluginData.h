// The data item's interfaces, shared with the host: ITEWPluginData, through which everyone reads
// and writes an item's properties, and ITEWPluginDataControl, through which the host drives it.
// Their slot orders are a contract with the host. Also the item's event interface: its id and its
// two dispatch ids.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"

// Every operation answers an HRESULT. VARIANT arguments by value stay the caller's (the item
// keeps copies); out-VARIANTs are emptied before they are filled and belong to the caller.
// Slots 3 to 6 are IDispatch's; the item's dispatch has no members.
struct ITEWPluginData : IDispatch {
  virtual HRESULT Reserved() = 0;  // 7: E_NOTIMPL

  virtual HRESULT GetTime(VARIANT* pTime) = 0;  // 8
  virtual HRESULT SetTime(VARIANT time) = 0;    // 9
  virtual HRESULT GetAux(VARIANT* pAux) = 0;    // 10
  virtual HRESULT SetAux(VARIANT aux) = 0;      // 11
  // The identifier lists come out as one text or an array of texts; Target and Sender in the
  // short form head.a.kind, ExtraIds in the long form head.a.kind.b.
  virtual HRESULT GetTarget(VARIANT* pTarget) = 0;      // 12
  virtual HRESULT SetTarget(VARIANT target) = 0;        // 13
  virtual HRESULT GetSender(VARIANT* pSender) = 0;      // 14
  virtual HRESULT SetSender(VARIANT sender) = 0;        // 15
  virtual HRESULT GetExtraIds(VARIANT* pExtraIds) = 0;  // 16
  virtual HRESULT SetExtraIds(VARIANT extraIds) = 0;    // 17
  // The plain-text summary.
  virtual HRESULT GetText(VARIANT* pText) = 0;  // 18
  virtual HRESULT SetText(VARIANT text) = 0;    // 19
  // A byte array: a format flag (1 = rich text), then the text in the system code page, ended
  // by a zero byte.
  virtual HRESULT GetBody(VARIANT* pBody) = 0;  // 20
  virtual HRESULT SetBody(VARIANT body) = 0;    // 21
  // Empty, one path or an array of paths.
  virtual HRESULT GetFiles(VARIANT* pFiles) = 0;  // 22
  virtual HRESULT SetFiles(VARIANT files) = 0;    // 23
  // 4 once the item is complete, files included.
  virtual HRESULT GetState(LONG* pState) = 0;                   // 24
  virtual HRESULT SetState(LONG state) = 0;                     // 25
  virtual HRESULT GetResult(LONG* pCode, VARIANT* pValue) = 0;  // 26

 protected:
  ~ITEWPluginData() = default;
};
// Nothing but the function table: an interface pointer is all that crosses.
static_assert(sizeof(ITEWPluginData) == sizeof(void*));
inline constexpr IID IID_ITEWPluginData = GuidLiteral("{F5A40005-6334-4747-BCA3-F79DA4C51A22}");

// The host's side of an item. The buffers are identifier lists in identifier-buffer form; a
// getter gives the list's own block (valid until that list next changes or the item goes; the
// caller copies it and does not free it), null and 0 for a list that never held one.
struct ITEWPluginDataControl : IUnknown {
  virtual HRESULT FireNotify(LONG a, LONG b) = 0;                               // 3
  virtual HRESULT FireDone(LONG code, VARIANT value) = 0;                       // 4
  virtual HRESULT SetResult(LONG code, VARIANT value) = 0;                      // 5
  virtual HRESULT SetTargetBuffer(const BYTE* pBytes, LONG nLength) = 0;        // 6
  virtual HRESULT GetTargetBuffer(const BYTE** ppBytes, LONG* pnLength) = 0;    // 7
  virtual HRESULT SetSenderBuffer(const BYTE* pBytes, LONG nLength) = 0;        // 8
  virtual HRESULT GetSenderBuffer(const BYTE** ppBytes, LONG* pnLength) = 0;    // 9
  virtual HRESULT SetExtraIdsBuffer(const BYTE* pBytes, LONG nLength) = 0;      // 10
  virtual HRESULT GetExtraIdsBuffer(const BYTE** ppBytes, LONG* pnLength) = 0;  // 11

 protected:
  ~ITEWPluginDataControl() = default;
};
static_assert(sizeof(ITEWPluginDataControl) == sizeof(void*));
inline constexpr IID IID_ITEWPluginDataControl =
    GuidLiteral("{0F24F073-1836-4165-B75E-91E8B6B774FD}");

// The item's events, a dispatch interface reached by id only. Both are called as methods with no
// result, arguments in DISPPARAMS order (the last one first):
//   OnNotify: rgvarg[1] the first integer, rgvarg[0] the second, both VT_I4.
//   OnDone:   rgvarg[1] the result code (VT_I4), rgvarg[0] the value by reference
//             (VT_VARIANT | VT_BYREF, pvarVal the fired value; valid for the call, not to be
//             changed).
inline constexpr IID IID_ITEWPluginDataEvents =
    GuidLiteral("{205CD879-BF68-4F41-B0ED-AE81B2632754}");
inline constexpr DISPID DISPID_TEWPLUGINDATA_ONNOTIFY = 1;
inline constexpr DISPID DISPID_TEWPLUGINDATA_ONDONE = 2;

// The state of an item whose content, files included, is all there.
inline constexpr LONG TEWPLUGINDATA_STATE_COMPLETE = 4;
