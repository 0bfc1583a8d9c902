// The keys of a discussion's stored items, newest first, as the host's data store hands them
// out: the query's object at position 7 gives an enumerator of variant values.
#pragma once

#include "kestrum/PluginDataStore.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"

// An enumerator over the keys of the discussion's stored items, or null when the store, its
// query or the enumerator is not there.
ComPtr<IEnumVARIANT> OpenStoredKeys(ITEWPluginDataStore* pStore, const VARIANT& discussId);
