// The storage an editor gives every object it holds: temporary, with no file name, gone when the
// last reference goes.
#pragma once

#include "platform/richedit/ole/OleObjects.h"

// Transacted, read-write, other writers denied, deleted when released.
inline constexpr DWORD kTemporaryStorageMode =
    STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE | STGM_DELETEONRELEASE;

// A new temporary storage in *ppStorage (a counted reference), or the creation's failure.
HRESULT CreateTemporaryStorage(IStorage** ppStorage);
