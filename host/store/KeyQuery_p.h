// The answer to a data store's QueryDataItems: the keys filed under one discussion when the
// query was made, newest first (in the order the items were saved), handed out by enumerators.
//
// The first kFirstPageKeys keys are read at the query, which is all that a discussion window
// (its last three messages) or a history list (its hundred) ever asks for. Further keys are read
// when an enumerator reaches them, each page below the last key read. So an item saved after the
// query never appears (its key is above every key of that moment), while the keys not read yet
// are those of the discussion when their page is read: an item deleted in between is passed over
// (its key would name nothing), and an older item filed under the discussion in between appears
// where its key comes.
#pragma once

#include "host/store/StoreStatement.h"
#include "kestrum/PluginDataStore.h"
#include "platform/com/CmdTarget.h"

#include <cstddef>
#include <memory>
#include <vector>

class CStoreDatabase;

inline constexpr std::size_t kFirstPageKeys = 128;
inline constexpr std::size_t kLaterPageKeys = 1024;

// The keys read so far, shared by the query and its enumerators.
class CKeySnapshot {
 public:
  CKeySnapshot(std::shared_ptr<CStoreDatabase> pDatabase, const GuidKey& owner,
               const GuidKey& discussion)
      : m_pDatabase(std::move(pDatabase)), m_owner(owner), m_discussion(discussion) {}

  // Reads the first page, at the query. False when the store cannot read.
  bool Take();
  // Reads on until at least nCount keys are known or there are no more. False when the store
  // cannot read; the keys known stay.
  bool ReadUpTo(std::size_t nCount);
  std::size_t Known() const { return m_keys.size(); }
  int32_t Key(std::size_t i) const { return m_keys[i]; }

 private:
  bool ReadPage(std::size_t nMax);

  std::shared_ptr<CStoreDatabase> m_pDatabase;
  GuidKey m_owner;
  GuidKey m_discussion;
  std::vector<int32_t> m_keys;
  bool m_bComplete = false;
};

class CKeyQuery : public CCmdTarget {
 public:
  explicit CKeyQuery(std::shared_ptr<CKeySnapshot> pSnapshot) : m_pSnapshot(std::move(pSnapshot)) {}

  DECLARE_INTERFACE_MAP()

 private:
  class XQuery : public CInterfacePart<CKeyQuery, ITEWPluginDataQuery> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    // A new enumerator at the first (newest) key.
    HRESULT GetEnumerator(IUnknown** enumerator) override;
  } m_xQuery{this};

  std::shared_ptr<CKeySnapshot> m_pSnapshot;
};

class CKeyEnum : public CCmdTarget {
 public:
  CKeyEnum(std::shared_ptr<CKeySnapshot> pSnapshot, std::size_t nPos)
      : m_pSnapshot(std::move(pSnapshot)), m_nPos(nPos) {}

  IEnumVARIANT* Get() { return &m_xEnum; }

  DECLARE_INTERFACE_MAP()

 private:
  // Keys come out as VT_I4. A later page that cannot be read ends Next short (S_FALSE) with the
  // keys known by then; it fails (E_FAIL) only when it has none left to give.
  class XEnum : public CInterfacePart<CKeyEnum, IEnumVARIANT> {
   public:
    using CInterfacePart::CInterfacePart;
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;
  } m_xEnum{this};

  // Reads keys until celt are left after the position, or all are known. False on a failure.
  bool Ensure(ULONG celt);

  std::shared_ptr<CKeySnapshot> m_pSnapshot;
  std::size_t m_nPos;
};
