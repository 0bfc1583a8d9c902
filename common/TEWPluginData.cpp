// The data item: its stored properties, the two interfaces over them and its event source.
#include "common/TEWPluginData.h"

#include "common/EventDispatch.h"
#include "common/ModuleTraceFlag.h"
#include "platform/com/Date.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantBytes.h"
#include "tewdbug/Trace.h"

#include <vector>

namespace {

// Empties an out-value; one holding a type code the runtime does not know is overwritten.
void MakeEmpty(VARIANT* pOut) {
  if (FAILED(VariantClear(pOut))) VariantInit(pOut);
}

// Asks the array itself for its element type, since the variant's type code is only the caller's
// claim. A null array or one with several dimensions is no text array.
bool IsTextArray(const VARIANT& value) {
  VARTYPE vtElement = VT_EMPTY;
  return value.parray && SafeArrayGetDim(value.parray) == 1 &&
         SUCCEEDED(SafeArrayGetVartype(value.parray, &vtElement)) && vtElement == VT_BSTR;
}

}  // namespace

// A query for IDispatch gets the same part as ITEWPluginData, which derives from it; the control
// interface is a part of its own.
BEGIN_INTERFACE_MAP(CTEWPluginData, CCmdTarget)
// First: the item's identity (its IUnknown) is its ITEWPluginData pointer.
INTERFACE_PART(IID_ITEWPluginData, m_xPluginData)
INTERFACE_PART(IID_ITEWPluginDataControl, m_xControl)
INTERFACE_PART(IID_IDispatch, m_xPluginData)
INTERFACE_PART(IID_IConnectionPointContainer, m_xConnPtContainer)
INTERFACE_PART(IID_ISupportErrorInfo, m_xSupportErrorInfo)
END_INTERFACE_MAP()

CTEWPluginData::CTEWPluginData() {
  // Every variant needs a valid type code before the first set or get, because VariantClear and
  // VariantCopy act on the code they find.
  for (VARIANT* p : {&m_varTime, &m_varAux, &m_varText, &m_varBody, &m_varFiles, &m_varResultValue})
    VariantInit(p);
  SYSTEMTIME now;
  GetLocalTime(&now);
  DATE date = 0;
  // A new item carries its local creation time. If the conversion fails, the time stays empty.
  if (SystemTimeToVariantTime(&now, &date)) {
    m_varTime.vt = VT_DATE;
    m_varTime.date = date;
  }
}

CTEWPluginData::~CTEWPluginData() {
  // Sinks first: one that calls back while it goes still finds every property in place.
  EventPoint().DisconnectAll();
  for (VARIANT* p : {&m_varTime, &m_varAux, &m_varText, &m_varBody, &m_varFiles, &m_varResultValue})
    VariantClear(p);
}

bool CTEWPluginData::SetBodyBytes(const BYTE* pBytes, LONG nLength) {
  if (nLength < 0) return false;
  VARIANT body;
  if (FAILED(VariantFromBytes(pBytes, static_cast<std::size_t>(nLength), &body))) return false;
  VariantClear(&m_varBody);
  m_varBody = body;  // the new array moves over
  return true;
}

void CTEWPluginData::FireEventV(DISPID dispid, const CEventArg* pArgs, UINT nArgs) {
  TEW_TRACE_SCOPE(IsDiscussTraceOn(), "Discuss", "CTEWPluginData::FireEventV");
  if (nArgs > 0 && !pArgs) return;
  try {
    // Dispatch order: the last argument first.
    std::vector<VARIANTARG> args(nArgs);
    for (UINT i = 0; i < nArgs; ++i) {
      const CEventArg& arg = pArgs[i];
      VARIANTARG& out = args[nArgs - 1 - i];
      out = arg.vt == VT_I4 ? VariantOfLong(arg.nValue)
                            : VariantByRef(const_cast<VARIANT*>(arg.pValue));
    }
    DISPPARAMS params{args.data(), nullptr, nArgs, 0};
    InvokeOnConnections(EventPoint(), dispid, &params);
  } catch (...) {
    // Firing reports nothing to its caller; an event that cannot be built is not delivered.
  }
}

// Gives the caller its own copy, with its own text or array, to be freed with VariantClear.
// Emptying comes first because VariantCopy clears its target and would fail on a type code it does
// not know. For the same reason pOut must hold an initialised variant, or its contents are
// released as if they were real.
HRESULT CTEWPluginData::GetValue(const VARIANT& stored, VARIANT* pOut) {
  if (!pOut) return E_INVALIDARG;
  MakeEmpty(pOut);
  return VariantCopy(pOut, &stored);
}

HRESULT CTEWPluginData::SetValue(VARIANT& stored, const VARIANT& value) {
  // A reference is followed: what the item keeps must not point into the caller's memory.
  VARIANT copy;
  VariantInit(&copy);
  // The copy is made before the stored value is touched, so a failure here keeps the old property.
  const HRESULT hr = VariantCopyInd(&copy, &value);
  if (FAILED(hr)) return hr;
  VariantClear(&stored);
  // A plain assignment moves ownership of the text or array to the property; clearing copy
  // afterwards would free what the item now holds.
  stored = copy;
  return S_OK;
}

// The flag bLong selects the long or the short identifier form. A list that cannot be converted is
// reported as lack of memory, with pOut already emptied.
HRESULT CTEWPluginData::GetList(const CIdentifierList& list, bool bLong, VARIANT* pOut) {
  if (!pOut) return E_INVALIDARG;
  MakeEmpty(pOut);
  return list.ToVariant(pOut, bLong, -1) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTEWPluginData::SetList(CIdentifierList& list, const VARIANT& value) {
  // What cannot be read is dropped; the list then stays empty.
  list.Reset();
  list.AddFromVariant(&value, IdNumber, 0, 0, kIdAllElements);
  return S_OK;
}

HRESULT CTEWPluginData::GetListBuffer(const CIdentifierList& list, const BYTE** ppBytes,
                                      LONG* pnLength) {
  // Both out-pointers are required; if either is null, neither is written.
  if (!ppBytes || !pnLength) return E_INVALIDARG;
  BYTE* pBuffer = nullptr;
  int32_t nLength = 0;
  list.GetBuffer(&pBuffer, &nLength);
  *ppBytes = pBuffer;
  *pnLength = nLength;
  return S_OK;
}

// Stricter than the other setters: the type code must match exactly, so a by-reference value is
// refused here although SetValue would follow it. A refused value leaves the stored files as they
// were.
HRESULT CTEWPluginData::SetFiles(const VARIANT& files) {
  switch (files.vt) {
    case VT_EMPTY:
      VariantClear(&m_varFiles);
      return S_OK;
    case VT_BSTR:
      return SetValue(m_varFiles, files);
    case VT_ARRAY | VT_BSTR:
      // The type code must not lie about the array: one dimension of texts.
      if (!IsTextArray(files)) return E_INVALIDARG;
      return SetValue(m_varFiles, files);
    default:
      return E_INVALIDARG;
  }
}

HRESULT CTEWPluginData::GetResult(LONG* pCode, VARIANT* pValue) const {
  if (!pCode || !pValue) return E_INVALIDARG;
  *pCode = m_nResultCode;
  // The code is written before the value is copied, so on a failed copy the caller has the code
  // but no value.
  return GetValue(m_varResultValue, pValue);
}

// --- ITEWPluginData, and IDispatch through it ---

HRESULT CTEWPluginData::XPluginData::GetTypeInfoCount(UINT* pctinfo) {
  return NoTypeInfoCount(pctinfo);
}

HRESULT CTEWPluginData::XPluginData::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  return NoTypeInfo(ppTInfo);
}

HRESULT CTEWPluginData::XPluginData::GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID,
                                                   DISPID* rgDispId) {
  return NoIDsOfNames(cNames, rgDispId);
}

HRESULT CTEWPluginData::XPluginData::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                            EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT CTEWPluginData::XPluginData::Reserved() {
  return E_NOTIMPL;
}

HRESULT CTEWPluginData::XPluginData::GetTime(VARIANT* pTime) {
  return GetValue(m_pOwner->m_varTime, pTime);
}

HRESULT CTEWPluginData::XPluginData::SetTime(VARIANT time) {
  return SetValue(m_pOwner->m_varTime, time);
}

HRESULT CTEWPluginData::XPluginData::GetAux(VARIANT* pAux) {
  return GetValue(m_pOwner->m_varAux, pAux);
}

HRESULT CTEWPluginData::XPluginData::SetAux(VARIANT aux) {
  return SetValue(m_pOwner->m_varAux, aux);
}

HRESULT CTEWPluginData::XPluginData::GetTarget(VARIANT* pTarget) {
  return GetList(m_pOwner->m_Target, false, pTarget);
}

HRESULT CTEWPluginData::XPluginData::SetTarget(VARIANT target) {
  return SetList(m_pOwner->m_Target, target);
}

HRESULT CTEWPluginData::XPluginData::GetSender(VARIANT* pSender) {
  return GetList(m_pOwner->m_Sender, false, pSender);
}

HRESULT CTEWPluginData::XPluginData::SetSender(VARIANT sender) {
  return SetList(m_pOwner->m_Sender, sender);
}

HRESULT CTEWPluginData::XPluginData::GetExtraIds(VARIANT* pExtraIds) {
  return GetList(m_pOwner->m_ExtraIds, true, pExtraIds);
}

HRESULT CTEWPluginData::XPluginData::SetExtraIds(VARIANT extraIds) {
  return SetList(m_pOwner->m_ExtraIds, extraIds);
}

HRESULT CTEWPluginData::XPluginData::GetText(VARIANT* pText) {
  return GetValue(m_pOwner->m_varText, pText);
}

HRESULT CTEWPluginData::XPluginData::SetText(VARIANT text) {
  return SetValue(m_pOwner->m_varText, text);
}

HRESULT CTEWPluginData::XPluginData::GetBody(VARIANT* pBody) {
  return GetValue(m_pOwner->m_varBody, pBody);
}

HRESULT CTEWPluginData::XPluginData::SetBody(VARIANT body) {
  return SetValue(m_pOwner->m_varBody, body);
}

HRESULT CTEWPluginData::XPluginData::GetFiles(VARIANT* pFiles) {
  return GetValue(m_pOwner->m_varFiles, pFiles);
}

// Goes through the owner's check and not straight to SetValue, so that the property only ever
// takes the three permitted shapes.
HRESULT CTEWPluginData::XPluginData::SetFiles(VARIANT files) {
  return m_pOwner->SetFiles(files);
}

HRESULT CTEWPluginData::XPluginData::GetState(LONG* pState) {
  if (!pState) return E_INVALIDARG;
  *pState = m_pOwner->m_nState;
  return S_OK;
}

// Takes any number as it is; no event is fired and the content is not examined.
HRESULT CTEWPluginData::XPluginData::SetState(LONG state) {
  m_pOwner->m_nState = state;
  return S_OK;
}

HRESULT CTEWPluginData::XPluginData::GetResult(LONG* pCode, VARIANT* pValue) {
  return m_pOwner->GetResult(pCode, pValue);
}

// --- ITEWPluginDataControl ---

HRESULT CTEWPluginData::XControl::FireNotify(LONG a, LONG b) {
  m_pOwner->FireEvent(DISPID_TEWPLUGINDATA_ONNOTIFY, a, b);
  return S_OK;
}

// Only tells the sinks: code and value are not stored, so GetResult keeps giving what SetResult
// last put there.
HRESULT CTEWPluginData::XControl::FireDone(LONG code, VARIANT value) {
  m_pOwner->FireEvent(DISPID_TEWPLUGINDATA_ONDONE, code, value);
  return S_OK;
}

// Only stores, for GetResult to hand out later; no event is fired.
HRESULT CTEWPluginData::XControl::SetResult(LONG code, VARIANT value) {
  m_pOwner->m_nResultCode = code;
  return SetValue(m_pOwner->m_varResultValue, value);
}

HRESULT CTEWPluginData::XControl::SetTargetBuffer(const BYTE* pBytes, LONG nLength) {
  m_pOwner->m_Target.LoadBuffer(pBytes, nLength);  // a block it refuses leaves the list empty
  return S_OK;
}

HRESULT CTEWPluginData::XControl::GetTargetBuffer(const BYTE** ppBytes, LONG* pnLength) {
  return GetListBuffer(m_pOwner->m_Target, ppBytes, pnLength);
}

HRESULT CTEWPluginData::XControl::SetSenderBuffer(const BYTE* pBytes, LONG nLength) {
  m_pOwner->m_Sender.LoadBuffer(pBytes, nLength);
  return S_OK;
}

HRESULT CTEWPluginData::XControl::GetSenderBuffer(const BYTE** ppBytes, LONG* pnLength) {
  return GetListBuffer(m_pOwner->m_Sender, ppBytes, pnLength);
}

// As for the other two lists, S_OK does not tell whether the block was accepted.
HRESULT CTEWPluginData::XControl::SetExtraIdsBuffer(const BYTE* pBytes, LONG nLength) {
  m_pOwner->m_ExtraIds.LoadBuffer(pBytes, nLength);
  return S_OK;
}

HRESULT CTEWPluginData::XControl::GetExtraIdsBuffer(const BYTE** ppBytes, LONG* pnLength) {
  return GetListBuffer(m_pOwner->m_ExtraIds, ppBytes, pnLength);
}

// --- ISupportErrorInfo ---

HRESULT CTEWPluginData::XSupportErrorInfo::InterfaceSupportsErrorInfo(REFIID riid) {
  // S_FALSE is itself a success code, so a caller must compare with S_OK; testing with SUCCEEDED
  // would take every interface as supported.
  return riid == IID_ITEWPluginData ? S_OK : S_FALSE;
}
