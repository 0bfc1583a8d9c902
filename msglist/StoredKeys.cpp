#include "msglist/StoredKeys.h"

ComPtr<IEnumVARIANT> OpenStoredKeys(ITEWPluginDataStore* pStore, const VARIANT& discussId) {
  if (pStore == nullptr) return nullptr;
  ComPtr<IUnknown> pQueryObject;
  if (FAILED(pStore->QueryDataItems(discussId, pQueryObject.Put()))) return nullptr;
  const auto pQuery =
      ComPtr<ITEWPluginDataQuery>::Query(pQueryObject.Get(), IID_ITEWPluginDataQuery);
  ComPtr<IUnknown> pEnumObject;
  if (!pQuery || FAILED(pQuery->GetEnumerator(pEnumObject.Put()))) return nullptr;
  return ComPtr<IEnumVARIANT>::Query(pEnumObject.Get(), IID_IEnumVARIANT);
}
