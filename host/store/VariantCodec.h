// The byte form in which the data store keeps a VARIANT: the type code and the value, texts as
// their exact bytes, arrays with their bounds and every element, so that a value read back is
// the value that was stored, type and all.
//
// Storable: empty, null, every scalar type of the component runtime (platform/com/Variant.h,
// which has no currency or decimal type), texts (a null text kept apart from an empty one),
// and arrays of those or of VARIANTs (nested up to kMaxVariantDepth). A reference is stored as
// the value it refers to. Interfaces cannot be stored: they are refused.
#pragma once

#include "platform/com/Variant.h"

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr int kMaxVariantDepth = 8;
inline constexpr unsigned kMaxArrayDims = 8;

// Appends the byte form of value to out. DISP_E_BADVARTYPE for what cannot be stored (out is
// then unchanged), E_OUTOFMEMORY when memory runs out.
HRESULT EncodeVariant(const VARIANT& value, std::string* out);

// Reads a byte form made by EncodeVariant into *pOut (cleared first). The whole of bytes must be
// one value. E_INVALIDARG, with *pOut empty, for bytes that are not one: short, too deep, an
// unknown type, a count larger than the bytes could hold, bytes left over.
HRESULT DecodeVariant(std::string_view bytes, VARIANT* pOut);

// The elements of a stored one-dimensional byte array with lower bound 0 (the form of an item's
// body), read in place; false for any other stored value. Lets a reader copy the bytes once.
bool StoredByteVector(std::string_view bytes, std::string_view* pElements);
