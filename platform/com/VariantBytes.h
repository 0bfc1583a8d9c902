// Bytes as a value: a byte array (VT_ARRAY | VT_UI1, one dimension, lower bound 0) in a VARIANT,
// the form in which bytes cross an interface (an item's body, an object's persisted data). The
// array comes from this library's allocator, so whichever side receives it frees it.
#pragma once

#include "platform/com/Variant.h"

#include <cstddef>
#include <span>

// Writes a new byte array holding a copy of the cb bytes at pData into *pOut, which is treated
// as an out-value: overwritten, not cleared. pData may be null when cb is 0. E_POINTER for a
// null pOut; E_INVALIDARG for null data of some length or more bytes than an array's bounds can
// count (2^31 - 1); E_OUTOFMEMORY when the array cannot be made. On failure *pOut is VT_EMPTY.
PV_COM_API HRESULT VariantFromBytes(const void* pData, std::size_t cb, VARIANT* pOut);

// The bytes of a byte array: a one-dimensional array of one-byte elements under
// VT_ARRAY | VT_UI1, whatever its lower bound. The view is valid while the value keeps its
// array. False, with an empty view, for any other value (a by-reference one included).
PV_COM_API bool VariantBytesView(const VARIANT& value, std::span<const BYTE>* pBytes);
