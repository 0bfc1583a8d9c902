// Facts about element types shared by the variant and array code of this library (not part of
// its interface).
#pragma once

#include <cstddef>

#include "platform/com/ComTypes.h"

namespace com_detail {

// Bytes of the value of a scalar type (VT_I1 ... VT_ERROR); 0 for the types that own
// something (text, interface, variant) and for unknown codes.
std::size_t ScalarSize(VARTYPE base);

}  // namespace com_detail
