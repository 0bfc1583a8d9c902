// CHostStoreManager: the host module IHostStoreManager. It opens the signed-in user's database,
// <user folder>/datastore.sqlite, once, and gives each owner class id its one store object on
// it, kept for the manager's life.
#pragma once

#include "host/store/DataStore.h"
#include "kestrum/HostModules.h"
#include "platform/com/CmdTarget.h"
#include "platform/com/ComPtr.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CStoreDatabase;

inline constexpr const char* kDataStoreFileName = "datastore.sqlite";

class CHostStoreManager : public CCmdTarget {
 public:
  // Opens the database in userFolder (see HostUserFolder); a database that cannot be used is
  // reported in the host's log, and its stores fail every operation.
  explicit CHostStoreManager(const std::string& userFolder);
  ~CHostStoreManager() override;

  const std::string& Path() const;
  bool IsOpen() const;
  // The first damage the stores met since they were opened, as the log said it; empty while
  // they met none.
  const std::string& Damage() const;
  // The database the stores share, for tests that make it fail.
  CStoreDatabase& DatabaseForTests() const { return *m_pDatabase; }

  // The owner's store (a new reference, the caller's), made at the first request.
  HRESULT GetStore(const GUID& owner, ITEWPluginDataStore** ppStore);

  DECLARE_INTERFACE_MAP()

 private:
  class XManager : public CInterfacePart<CHostStoreManager, IHostStoreManager> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT GetPluginStore(const GUID* owner, IUnknown** store) override;
  } m_xManager{this};

  std::shared_ptr<CStoreDatabase> m_pDatabase;
  std::vector<std::pair<GUID, CDataStore*>> m_stores;  // one reference each
};
