#include "plugin/ItemStore.h"

#include "platform/com/Bstr.h"
#include "platform/com/VariantHolder.h"
#include "platform/text/CodePage.h"
#include "plugin/DiscussTrace_p.h"
#include "tewzip/TewZip.h"

#include <unistd.h>

std::string UnpackedFilePath(std::string_view path) {
  static constexpr std::string_view kZip = ".zip";
  static constexpr std::string_view kRtf = ".RTF";
  std::string out;
  out.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    if (path.substr(at, kZip.size()) == kZip) {
      out += kRtf;
      at += kZip.size();
    } else {
      out += path[at++];
    }
  }
  return out;
}

void UnpackItemFiles(ITEWPluginData* pItem) {
  DISCUSS_TRACE("UnpackItemFiles");
  CVariantHolder files;
  if (FAILED(pItem->GetFiles(&files.v)) || files.v.vt != VT_BSTR ||
      SysStringLen(files.v.bstrVal) == 0)
    return;
  const std::string path = text::Utf16ToUtf8(BstrView(files.v.bstrVal));
  const std::string unpacked = UnpackedFilePath(path);
  if (text::CompareNoCase(path, unpacked) == 0) return;
  if (UnZip(path.c_str(), unpacked.c_str()) != 0) return;
  CVariantHolder value;
  value.v.vt = VT_BSTR;
  value.v.bstrVal = SysAllocStringUtf8(unpacked);
  if (value.v.bstrVal == nullptr || FAILED(pItem->SetFiles(value.v))) {
    // The item still names the archive: it stays, and the unpacked copy goes.
    ::unlink(unpacked.c_str());
    return;
  }
  ::unlink(path.c_str());
}

bool WriteItemToStore(ITEWPluginDataStore* pStore, ITEWPluginData* pItem, VARIANT* pKey) {
  DISCUSS_TRACE("WriteItemToStore");
  CVariantHolder key;
  if (pStore->SaveDataItem(pItem, &key.v) != S_OK) DISCUSS_RETURN(false);
  CVariantHolder target;
  pItem->GetTarget(&target.v);
  if (pStore->LinkDataItem(key.v, target.v) != S_OK) {
    pStore->DeleteDataItem(target.v, key.v);
    DISCUSS_RETURN(false);
  }
  if (pStore->Commit() != S_OK) {
    // The entry goes with the transaction that failed; what is left of it is taken out, and
    // the next commit of any owner ends that.
    pStore->DeleteDataItem(target.v, key.v);
    DISCUSS_RETURN(false);
  }
  if (pKey != nullptr) {
    VariantClear(pKey);
    *pKey = key.v;
    VariantInit(&key.v);
  }
  DISCUSS_RETURN(true);
}

namespace {

bool IntegerOf(const VARIANT& v, int64_t* pValue) {
  switch (v.vt) {
    case VT_I2:
      *pValue = v.iVal;
      return true;
    case VT_I4:
      *pValue = v.lVal;
      return true;
    case VT_I8:
      *pValue = v.llVal;
      return true;
    case VT_UI4:
      *pValue = v.ulVal;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsSameStoreKey(const VARIANT& a, const VARIANT& b) {
  int64_t nA = 0;
  int64_t nB = 0;
  if (IntegerOf(a, &nA) && IntegerOf(b, &nB)) return nA == nB;
  return a.vt == VT_BSTR && b.vt == VT_BSTR && BstrView(a.bstrVal) == BstrView(b.bstrVal);
}

LONG ItemState(ITEWPluginData* pItem) {
  LONG nState = 0;
  if (pItem == nullptr || FAILED(pItem->GetState(&nState))) return 0;
  return nState;
}
