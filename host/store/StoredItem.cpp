#include "host/store/StoredItem.h"

#include "common/TEWPluginData.h"
#include "host/store/VariantCodec.h"
#include "identifiers/IdentifierList.h"
#include "identifiers/IdentifierRecord.h"
#include "platform/com/ComPtr.h"
#include "platform/com/SafeArray.h"
#include "platform/com/VariantHolder.h"

#include <new>

namespace {

constexpr std::size_t kFieldLengthSize = 4;

using Getter = HRESULT (ITEWPluginData::*)(VARIANT*);
using Setter = HRESULT (ITEWPluginData::*)(VARIANT);

// The properties kept in the variant byte form, with their getter and setter.
struct CValueProperty {
  StoredField field;
  Getter get;
  Setter set;
};
constexpr CValueProperty kValueProperties[] = {
    {kFieldTime, &ITEWPluginData::GetTime, &ITEWPluginData::SetTime},
    {kFieldAux, &ITEWPluginData::GetAux, &ITEWPluginData::SetAux},
    {kFieldText, &ITEWPluginData::GetText, &ITEWPluginData::SetText},
    {kFieldBody, &ITEWPluginData::GetBody, &ITEWPluginData::SetBody},
    {kFieldFiles, &ITEWPluginData::GetFiles, &ITEWPluginData::SetFiles},
};

// What SetFiles of an item accepts: nothing, a text or a one-dimensional array of texts.
bool IsFilesValue(const VARIANT& files) {
  if (files.vt == VT_EMPTY || files.vt == VT_BSTR) return true;
  VARTYPE vt = VT_EMPTY;
  return files.vt == (VT_ARRAY | VT_BSTR) && files.parray && SafeArrayGetDim(files.parray) == 1 &&
         SUCCEEDED(SafeArrayGetVartype(files.parray, &vt)) && vt == VT_BSTR;
}

HRESULT ReadValue(ITEWPluginData* pItem, StoredField field, Getter getter, std::string* pOut) {
  CVariantHolder value;
  HRESULT hr = (pItem->*getter)(&value.v);
  if (FAILED(hr)) return hr;
  // Files must be what an item made from the store can take back.
  if (field == kFieldFiles && !IsFilesValue(value.v)) return E_INVALIDARG;
  hr = EncodeVariant(value.v, pOut);
  return hr == DISP_E_BADVARTYPE ? E_INVALIDARG : hr;
}

bool IsEmptyListHeader(const BYTE* pBytes, std::size_t nLength) {
  return nLength == kIdHeaderSize && identifiers_detail::ReadU32(pBytes) == kIdBufferMagic &&
         identifiers_detail::ReadU32(pBytes + 4) == 0;
}

// An identifier list kept as its buffer; a list that holds nothing is kept as no bytes. A block
// is checked as a list would read it, so that what is stored can be read back.
HRESULT KeepBuffer(const BYTE* pBytes, LONG nLength, std::string* pOut) {
  pOut->clear();
  if (nLength < 0 || (nLength > 0 && !pBytes) ||
      static_cast<std::size_t>(nLength) > kMaxStoredItemBytes)
    return E_INVALIDARG;
  if (nLength == 0) return S_OK;
  // Up to a header's length only the header of an empty list is a list; anything else (a cut
  // header, a count with no records) would be kept as an empty list the item never had.
  if (static_cast<std::size_t>(nLength) <= kIdHeaderSize)
    return IsEmptyListHeader(pBytes, static_cast<std::size_t>(nLength)) ? S_OK : E_INVALIDARG;
  CIdentifierList check(0);
  if (check.LoadBuffer(pBytes, nLength) == 0) return E_INVALIDARG;
  pOut->assign(reinterpret_cast<const char*>(pBytes), static_cast<std::size_t>(nLength));
  return S_OK;
}

// The item's own buffers when it offers them; otherwise its texts read back into a list.
using BufferGetter = HRESULT (ITEWPluginDataControl::*)(const BYTE**, LONG*);

HRESULT ReadList(ITEWPluginData* pItem, ITEWPluginDataControl* pControl, BufferGetter bufferGetter,
                 Getter textGetter, std::string* pOut) {
  if (pControl) {
    const BYTE* pBytes = nullptr;
    LONG nLength = 0;
    const HRESULT hr = (pControl->*bufferGetter)(&pBytes, &nLength);
    if (FAILED(hr)) return hr;
    return KeepBuffer(pBytes, nLength, pOut);
  }
  CVariantHolder value;
  const HRESULT hr = (pItem->*textGetter)(&value.v);
  if (FAILED(hr)) return hr;
  // The identifiers come as no value, one text or an array of texts; each must read back, or
  // the list kept would silently be shorter than the item's (the codec reads no text whose
  // number is 0, for one).
  int32_t nTexts = 0;
  if (value.v.vt == VT_BSTR)
    nTexts = 1;
  else if (value.v.vt == (VT_ARRAY | VT_BSTR) && value.v.parray &&
           SafeArrayGetDim(value.v.parray) == 1 &&
           value.v.parray->rgsabound[0].cElements <= INT32_MAX)
    nTexts = static_cast<int32_t>(value.v.parray->rgsabound[0].cElements);
  else if (value.v.vt != VT_EMPTY)
    return E_INVALIDARG;
  CIdentifierList list;
  if (list.AddFromVariant(&value.v) != nTexts) return E_INVALIDARG;
  BYTE* pBytes = nullptr;
  int32_t nLength = 0;
  list.GetBuffer(&pBytes, &nLength);
  return KeepBuffer(pBytes, nLength, pOut);
}

HRESULT ReadAll(ITEWPluginData* pItem, CStoredItem* pOut) {
  HRESULT hr = S_OK;
  for (const CValueProperty& value : kValueProperties) {
    pOut->fields[value.field].clear();
    hr = ReadValue(pItem, value.field, value.get, &pOut->fields[value.field]);
    if (FAILED(hr)) return hr;
  }

  const auto pControl = ComPtr<ITEWPluginDataControl>::Query(pItem, IID_ITEWPluginDataControl);
  const struct {
    StoredField field;
    BufferGetter bufferGetter;
    Getter textGetter;
  } kLists[] = {
      {kFieldTarget, &ITEWPluginDataControl::GetTargetBuffer, &ITEWPluginData::GetTarget},
      {kFieldSender, &ITEWPluginDataControl::GetSenderBuffer, &ITEWPluginData::GetSender},
      {kFieldExtraIds, &ITEWPluginDataControl::GetExtraIdsBuffer, &ITEWPluginData::GetExtraIds},
  };
  for (const auto& list : kLists) {
    hr = ReadList(pItem, pControl.Get(), list.bufferGetter, list.textGetter,
                  &pOut->fields[list.field]);
    if (FAILED(hr)) return hr;
  }

  LONG nState = 0;
  if (FAILED(hr = pItem->GetState(&nState))) return hr;
  pOut->nState = nState;
  CVariantHolder result;
  LONG nCode = 0;
  if (FAILED(hr = pItem->GetResult(&nCode, &result.v))) return hr;
  pOut->nResultCode = nCode;
  pOut->fields[kFieldResultValue].clear();
  hr = EncodeVariant(result.v, &pOut->fields[kFieldResultValue]);
  if (FAILED(hr)) return hr == DISP_E_BADVARTYPE ? E_INVALIDARG : hr;

  std::size_t nTotal = 0;
  for (const std::string& field : pOut->fields) nTotal += field.size();
  return nTotal <= kMaxStoredItemBytes ? S_OK : E_INVALIDARG;
}

bool RestoreValue(CTEWPluginData& data, StoredField field, Setter setter, std::string_view bytes) {
  std::string_view body;
  if (field == kFieldBody && StoredByteVector(bytes, &body) && body.size() <= INT32_MAX)
    // The usual body: its bytes copied straight into the item, not through a second array.
    return data.SetBodyBytes(reinterpret_cast<const BYTE*>(body.data()), LONG(body.size()));
  ITEWPluginData* pItem = data.GetPluginDataInterface();
  CVariantHolder value;
  if (FAILED(DecodeVariant(bytes, &value.v))) return false;
  return SUCCEEDED((pItem->*setter)(value.v));
}

bool RestoreList(CIdentifierList& list, std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  return list.LoadBuffer(reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<int32_t>(bytes.size())) > 0;
}

}  // namespace

CStoredItemView ViewOf(const CStoredItem& item) {
  CStoredItemView view;
  for (std::size_t i = 0; i < kStoredFieldCount; ++i) view.fields[i] = item.fields[i];
  view.nState = item.nState;
  view.nResultCode = item.nResultCode;
  return view;
}

bool PackStoredFields(const CStoredItemView& item, std::string* pOut) {
  pOut->clear();
  std::size_t nTotal = 0;
  for (std::string_view field : item.fields) {
    if (field.size() > UINT32_MAX) return false;
    nTotal += kFieldLengthSize + field.size();
  }
  pOut->reserve(nTotal);
  for (std::string_view field : item.fields) {
    char length[kFieldLengthSize];
    identifiers_detail::WriteU32(reinterpret_cast<BYTE*>(length), uint32_t(field.size()));
    pOut->append(length, kFieldLengthSize);
    pOut->append(field);
  }
  return true;
}

bool UnpackStoredFields(std::string_view block, CStoredItemView* pOut) {
  for (std::string_view& field : pOut->fields) {
    if (block.size() < kFieldLengthSize) return false;
    const uint32_t nLength =
        identifiers_detail::ReadU32(reinterpret_cast<const BYTE*>(block.data()));
    block.remove_prefix(kFieldLengthSize);
    if (nLength > block.size()) return false;
    field = block.substr(0, nLength);
    block.remove_prefix(nLength);
  }
  return block.empty();
}

HRESULT ReadStoredItem(ITEWPluginData* pItem, CStoredItem* pOut) {
  if (!pItem || !pOut) return E_INVALIDARG;
  try {
    return ReadAll(pItem, pOut);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT MakeStoredItem(const CStoredItemView& stored, ITEWPluginData** ppItem) {
  if (!ppItem) return E_POINTER;
  *ppItem = nullptr;
  CTEWPluginData* pData = new (std::nothrow) CTEWPluginData;
  if (!pData) return E_OUTOFMEMORY;
  ITEWPluginData* pItem = pData->GetPluginDataInterface();
  bool bOk = true;
  for (const CValueProperty& value : kValueProperties)
    bOk = bOk && RestoreValue(*pData, value.field, value.set, stored.fields[value.field]);
  bOk = bOk && RestoreList(pData->Target(), stored.fields[kFieldTarget]) &&
        RestoreList(pData->Sender(), stored.fields[kFieldSender]) &&
        RestoreList(pData->ExtraIds(), stored.fields[kFieldExtraIds]);
  if (bOk) {
    CVariantHolder result;
    bOk = SUCCEEDED(DecodeVariant(stored.fields[kFieldResultValue], &result.v)) &&
          SUCCEEDED(pData->GetControlInterface()->SetResult(stored.nResultCode, result.v));
  }
  pItem->SetState(stored.nState);
  if (!bOk) {
    pData->ExternalRelease();
    return E_FAIL;
  }
  *ppItem = pItem;
  return S_OK;
}
