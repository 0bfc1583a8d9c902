#include "host/store/KeyQuery_p.h"

#include "host/store/StoreDatabase.h"

#include <algorithm>
#include <limits>
#include <new>

bool CKeySnapshot::Take() {
  return ReadPage(kFirstPageKeys);
}

bool CKeySnapshot::ReadUpTo(std::size_t nCount) {
  while (!m_bComplete && m_keys.size() < nCount)
    if (!ReadPage(kLaterPageKeys)) return false;
  return true;
}

bool CKeySnapshot::ReadPage(std::size_t nMax) {
  if (m_bComplete) return true;
  if (!m_pDatabase->IsOpen()) return false;
  CStatementScope page(m_pDatabase->Get(CStoreDatabase::kKeysPage));
  sqlite3_stmt* pStmt = page.Get();
  // The last key read is the exclusive upper bound of the next page: after a page ending at key
  // 173, only keys below 173 are asked for.
  const int64_t nBelow = m_keys.empty() ? std::numeric_limits<int64_t>::max() : m_keys.back();
  BindGuid(pStmt, 1, m_owner);
  BindGuid(pStmt, 2, m_discussion);
  sqlite3_bind_int64(pStmt, 3, nBelow);
  sqlite3_bind_int64(pStmt, 4, static_cast<int64_t>(nMax));
  const std::size_t nBefore = m_keys.size();
  int rc;
  try {
    while ((rc = sqlite3_step(pStmt)) == SQLITE_ROW)
      m_keys.push_back(static_cast<int32_t>(sqlite3_column_int64(pStmt, 0)));
  } catch (const std::bad_alloc&) {
    // A page cut short is dropped whole, so a retry starts from the same bound.
    m_keys.resize(nBefore);
    return false;
  }
  if (rc != SQLITE_DONE) {
    m_keys.resize(nBefore);
    m_pDatabase->ReadFailed("reading a discussion's keys");
    return false;
  }
  // A short page proves the end. With exactly 128 keys the first page is full, and only the next,
  // empty one completes the snapshot.
  if (m_keys.size() - nBefore < nMax) m_bComplete = true;
  return true;
}

BEGIN_INTERFACE_MAP(CKeyQuery, CCmdTarget)
INTERFACE_PART(IID_ITEWPluginDataQuery, m_xQuery)
END_INTERFACE_MAP()

HRESULT CKeyQuery::XQuery::GetEnumerator(IUnknown** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  CKeyEnum* pEnum = new (std::nothrow) CKeyEnum(m_pOwner->m_pSnapshot, 0);
  if (!pEnum) return E_OUTOFMEMORY;
  *enumerator = pEnum->Get();
  return S_OK;
}

BEGIN_INTERFACE_MAP(CKeyEnum, CCmdTarget)
INTERFACE_PART(IID_IEnumVARIANT, m_xEnum)
END_INTERFACE_MAP()

bool CKeyEnum::Ensure(ULONG celt) {
  std::size_t nWanted = 0;
  // A sum too large for size_t means reading to the end; wrapped, it would ask for too few keys.
  if (__builtin_add_overflow(m_nPos, std::size_t{celt}, &nWanted))
    nWanted = std::numeric_limits<std::size_t>::max();
  return m_pSnapshot->ReadUpTo(nWanted);
}

HRESULT CKeyEnum::XEnum::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) {
  if (pCeltFetched) *pCeltFetched = 0;
  if (celt > 0 && !rgVar) return E_POINTER;
  if (celt > 1 && !pCeltFetched) return E_INVALIDARG;
  // When a later page cannot be read, the keys known already are still handed out (short of
  // what was asked); only an enumerator with none left to give fails.
  const bool bRead = m_pOwner->Ensure(celt);
  CKeySnapshot& snapshot = *m_pOwner->m_pSnapshot;
  const std::size_t nLeft = snapshot.Known() - std::min(m_pOwner->m_nPos, snapshot.Known());
  const ULONG n = static_cast<ULONG>(std::min<std::size_t>(celt, nLeft));
  if (!bRead && n == 0 && celt > 0) return E_FAIL;
  for (ULONG i = 0; i < n; ++i) {
    // The caller's slots count as uninitialised: what they held is overwritten, not freed.
    VariantInit(&rgVar[i]);
    rgVar[i].vt = VT_I4;
    rgVar[i].lVal = snapshot.Key(m_pOwner->m_nPos++);
  }
  if (pCeltFetched) *pCeltFetched = n;
  // With 130 keys, position 128 and celt 5, two keys are given and the answer is S_FALSE.
  return n == celt ? S_OK : S_FALSE;
}

HRESULT CKeyEnum::XEnum::Skip(ULONG celt) {
  // Unlike Next, a failed read moves nothing here, even when some known keys are left.
  if (!m_pOwner->Ensure(celt)) return E_FAIL;
  const std::size_t nKnown = m_pOwner->m_pSnapshot->Known();
  const std::size_t nLeft = nKnown - std::min(m_pOwner->m_nPos, nKnown);
  const std::size_t n = std::min<std::size_t>(celt, nLeft);
  m_pOwner->m_nPos += n;
  return n == celt ? S_OK : S_FALSE;
}

HRESULT CKeyEnum::XEnum::Reset() {
  // The snapshot stays, so keys already read come out again without a new read.
  m_pOwner->m_nPos = 0;
  return S_OK;
}

HRESULT CKeyEnum::XEnum::Clone(IEnumVARIANT** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  // The clone starts at this position and then moves on its own.
  CKeyEnum* pClone = new (std::nothrow) CKeyEnum(m_pOwner->m_pSnapshot, m_pOwner->m_nPos);
  if (!pClone) return E_OUTOFMEMORY;
  *ppEnum = pClone->Get();
  return S_OK;
}
