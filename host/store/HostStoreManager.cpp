#include "host/store/HostStoreManager.h"

#include "host/store/StoreDatabase.h"

#include <new>

namespace {

std::string DatabasePath(const std::string& folder) {
  // An empty folder stays an empty path, which the database refuses, instead of naming a file in
  // the root directory.
  if (folder.empty()) return {};
  return folder.back() == '/' ? folder + kDataStoreFileName : folder + "/" + kDataStoreFileName;
}

}  // namespace

BEGIN_INTERFACE_MAP(CHostStoreManager, CCmdTarget)
INTERFACE_PART(GUID_HostStoreManager, m_xManager)
END_INTERFACE_MAP()

CHostStoreManager::CHostStoreManager(const std::string& userFolder)
    : m_pDatabase(CStoreDatabase::Open(DatabasePath(userFolder))) {}

CHostStoreManager::~CHostStoreManager() {
  for (auto& [owner, pStore] : m_stores) pStore->ExternalRelease();
}

const std::string& CHostStoreManager::Path() const {
  return m_pDatabase->Path();
}

bool CHostStoreManager::IsOpen() const {
  return m_pDatabase->IsOpen();
}

const std::string& CHostStoreManager::Damage() const {
  return m_pDatabase->Damage();
}

HRESULT CHostStoreManager::GetStore(const GUID& owner, ITEWPluginDataStore** ppStore) {
  if (!ppStore) return E_POINTER;
  *ppStore = nullptr;
  CDataStore* pFound = nullptr;
  for (const auto& [known, pStore] : m_stores)
    if (known == owner) pFound = pStore;
  if (!pFound) {
    // Room is made before the store exists, so that emplace_back cannot throw and leak it.
    try {
      m_stores.reserve(m_stores.size() + 1);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    pFound = new (std::nothrow) CDataStore(m_pDatabase, owner);
    if (!pFound) return E_OUTOFMEMORY;
    m_stores.emplace_back(owner, pFound);
  }
  // The list keeps the reference from creation; this one is the caller's.
  pFound->ExternalAddRef();
  *ppStore = pFound->Get();
  return S_OK;
}

HRESULT CHostStoreManager::XManager::GetPluginStore(const GUID* owner, IUnknown** store) {
  if (!store) return E_POINTER;
  *store = nullptr;
  if (!owner) return E_INVALIDARG;
  ITEWPluginDataStore* pStore = nullptr;
  const HRESULT hr = m_pOwner->GetStore(*owner, &pStore);
  *store = pStore;
  return hr;
}
