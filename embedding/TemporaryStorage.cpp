/*
 * Makes the unnamed compound file, clearing the caller's pointer before trying.
 */
#include "embedding/TemporaryStorage.h"

HRESULT CreateTemporaryStorage(IStorage** ppStorage) {
  if (ppStorage == nullptr) return E_POINTER;
  *ppStorage = nullptr;
  return StgCreateDocfile(nullptr, kTemporaryStorageMode, 0, ppStorage);
}
