// Small helpers around the store's prepared statements: binding GUIDs and bytes, reading bytes,
// and handing a statement back reset once its use is over.
#pragma once

#include "platform/com/Guid.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

// A GUID as the store keeps it (owners, discussions): its braced text in upper case, so that
// every spelling of one GUID is one value and the file reads plainly.
using GuidKey = std::string;
inline GuidKey ToGuidKey(const GUID& g) {
  return GuidToString(g);
}

// Binds bytes that outlive the statement's step; no bytes bind an empty blob, not NULL.
inline int BindBytes(sqlite3_stmt* pStmt, int nIndex, std::string_view bytes) {
  if (bytes.empty()) return sqlite3_bind_zeroblob(pStmt, nIndex, 0);
  return sqlite3_bind_blob64(pStmt, nIndex, bytes.data(), bytes.size(), SQLITE_STATIC);
}
// The key must outlive the statement's step.
inline int BindGuid(sqlite3_stmt* pStmt, int nIndex, const GuidKey& guid) {
  return sqlite3_bind_text(pStmt, nIndex, guid.data(), int(guid.size()), SQLITE_STATIC);
}

// A column's bytes, valid until the statement next steps or is reset.
inline std::string_view ColumnBytes(sqlite3_stmt* pStmt, int nColumn) {
  const void* p = sqlite3_column_blob(pStmt, nColumn);
  const int n = sqlite3_column_bytes(pStmt, nColumn);
  return p && n > 0 ? std::string_view(static_cast<const char*>(p), std::size_t(n))
                    : std::string_view();
}

// Resets the statement and clears its bindings when the scope ends, so no statement stays busy
// and none keeps pointers to bytes that are gone.
class CStatementScope {
 public:
  explicit CStatementScope(sqlite3_stmt* pStmt) : m_pStmt(pStmt) {}
  ~CStatementScope() {
    sqlite3_reset(m_pStmt);
    sqlite3_clear_bindings(m_pStmt);
  }
  CStatementScope(const CStatementScope&) = delete;
  CStatementScope& operator=(const CStatementScope&) = delete;
  sqlite3_stmt* Get() const { return m_pStmt; }

 private:
  sqlite3_stmt* m_pStmt;
};
