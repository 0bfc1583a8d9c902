// CTEWPluginData: a data item, one discussion message on its way between host and plug-in. The
// plug-in makes one for every message it sends; the host makes the items it delivers. Everyone
// reads and writes it through ITEWPluginData; the host drives it through ITEWPluginDataControl;
// sinks subscribe to its two events through its one connection point.
//
// All interfaces share the command target's count: made with new, an item starts with one
// reference, its maker's, and destroys itself at zero. An item takes no lock: it is used on the
// host's user-interface thread.
#pragma once

#include "common/ITEWPluginData.h"
#include "identifiers/IdentifierList.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ConnectionPointImpl.h"

// One argument of an event as it is fired: the automation type of its parameter and its value.
// An integer travels as VT_I4; a VARIANT by reference (VT_VARIANT | VT_BYREF): the sinks see the
// value itself for the length of the call.
struct CEventArg {
  CEventArg(LONG n) : vt(VT_I4), nValue(n) {}
  CEventArg(const VARIANT& value) : vt(VT_VARIANT), pValue(&value) {}

  VARTYPE vt;
  LONG nValue = 0;
  const VARIANT* pValue = nullptr;
};

class CTEWPluginData : public CCmdTarget {
 public:
  // Time is now; everything else is empty, State and ResultCode 0.
  CTEWPluginData();

  // The item's ITEWPluginData, without a new reference.
  ITEWPluginData* GetPluginDataInterface() { return &m_xPluginData; }
  ITEWPluginDataControl* GetControlInterface() { return &m_xControl; }

  // Body becomes a byte array (lower bound 0) of nLength bytes copied from pBytes. False, with
  // Body unchanged, for a negative length, null bytes with a length, or no memory.
  bool SetBodyBytes(const BYTE* pBytes, LONG nLength);

  // The identifier lists, for filling them directly (AddFromVariant).
  CIdentifierList& Target() { return m_Target; }
  CIdentifierList& Sender() { return m_Sender; }
  CIdentifierList& ExtraIds() { return m_ExtraIds; }

  // Delivers one event to every connected sink, in the order they connected. A sink that fails
  // does not stop the others; nothing is reported back.
  template <class... Args>
  void FireEvent(DISPID dispid, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      FireEventV(dispid, nullptr, 0);
    } else {
      const CEventArg list[] = {CEventArg(args)...};
      FireEventV(dispid, list, sizeof...(Args));
    }
  }
  void FireEventV(DISPID dispid, const CEventArg* pArgs, UINT nArgs);

  // The event source's connection point.
  CConnectionPoint& EventPoint() { return m_xConnPtContainer.Point(); }

  DECLARE_INTERFACE_MAP()

 protected:
  // Only through the last Release.
  ~CTEWPluginData() override;

 private:
  // The properties' getters and setters, shared by the interface parts.
  static HRESULT GetValue(const VARIANT& stored, VARIANT* pOut);
  static HRESULT SetValue(VARIANT& stored, const VARIANT& value);
  static HRESULT GetList(const CIdentifierList& list, bool bLong, VARIANT* pOut);
  static HRESULT SetList(CIdentifierList& list, const VARIANT& value);
  static HRESULT GetListBuffer(const CIdentifierList& list, const BYTE** ppBytes, LONG* pnLength);
  HRESULT SetFiles(const VARIANT& files);
  HRESULT GetResult(LONG* pCode, VARIANT* pValue) const;

  // Also the object's automation dispatch (a dual interface), which has no members and no type
  // information.
  class XPluginData : public CInterfacePart<CTEWPluginData, ITEWPluginData> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;
    HRESULT Reserved() override;
    HRESULT GetTime(VARIANT* pTime) override;
    HRESULT SetTime(VARIANT time) override;
    HRESULT GetAux(VARIANT* pAux) override;
    HRESULT SetAux(VARIANT aux) override;
    HRESULT GetTarget(VARIANT* pTarget) override;
    HRESULT SetTarget(VARIANT target) override;
    HRESULT GetSender(VARIANT* pSender) override;
    HRESULT SetSender(VARIANT sender) override;
    HRESULT GetExtraIds(VARIANT* pExtraIds) override;
    HRESULT SetExtraIds(VARIANT extraIds) override;
    HRESULT GetText(VARIANT* pText) override;
    HRESULT SetText(VARIANT text) override;
    HRESULT GetBody(VARIANT* pBody) override;
    HRESULT SetBody(VARIANT body) override;
    HRESULT GetFiles(VARIANT* pFiles) override;
    HRESULT SetFiles(VARIANT files) override;
    HRESULT GetState(LONG* pState) override;
    HRESULT SetState(LONG state) override;
    HRESULT GetResult(LONG* pCode, VARIANT* pValue) override;
  } m_xPluginData{this};

  class XControl : public CInterfacePart<CTEWPluginData, ITEWPluginDataControl> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT FireNotify(LONG a, LONG b) override;
    HRESULT FireDone(LONG code, VARIANT value) override;
    HRESULT SetResult(LONG code, VARIANT value) override;
    HRESULT SetTargetBuffer(const BYTE* pBytes, LONG nLength) override;
    HRESULT GetTargetBuffer(const BYTE** ppBytes, LONG* pnLength) override;
    HRESULT SetSenderBuffer(const BYTE* pBytes, LONG nLength) override;
    HRESULT GetSenderBuffer(const BYTE** ppBytes, LONG* pnLength) override;
    HRESULT SetExtraIdsBuffer(const BYTE* pBytes, LONG nLength) override;
    HRESULT GetExtraIdsBuffer(const BYTE** ppBytes, LONG* pnLength) override;
  } m_xControl{this};

  class XSupportErrorInfo : public CInterfacePart<CTEWPluginData, ISupportErrorInfo> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;
  } m_xSupportErrorInfo{this};

  CSingleConnectionPointContainer<CTEWPluginData> m_xConnPtContainer{this,
                                                                     IID_ITEWPluginDataEvents};

  VARIANT m_varTime;
  VARIANT m_varAux;
  VARIANT m_varText;
  VARIANT m_varBody;
  VARIANT m_varFiles;
  VARIANT m_varResultValue;
  CIdentifierList m_Target{kIdDefaultGranularity};
  CIdentifierList m_Sender{kIdDefaultGranularity};
  CIdentifierList m_ExtraIds{kIdDefaultGranularity};
  LONG m_nState = 0;
  LONG m_nResultCode = 0;
};
