// CVariantHolder: a VARIANT of one's own, empty when made and cleared when it goes, so that an
// out-value a call fills, or a value made to hand to a call, is freed on every path.
#pragma once

#include "platform/com/Variant.h"

class CVariantHolder {
 public:
  CVariantHolder() { VariantInit(&v); }
  ~CVariantHolder() { VariantClear(&v); }
  CVariantHolder(const CVariantHolder&) = delete;
  CVariantHolder& operator=(const CVariantHolder&) = delete;

  VARIANT v;
};
