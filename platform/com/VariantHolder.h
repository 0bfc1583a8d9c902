// CVariantHolder: a VARIANT of one's own, empty when made and cleared when it goes, so that an
// out-value a call fills, or a value made to hand to a call, is freed on every path.
// CVariantArrayHolder: the same for a block of values that one call fills at once (an
// enumerator's Next).
#pragma once

#include "platform/com/Variant.h"

#include <algorithm>
#include <cstddef>
#include <utility>

class CVariantHolder {
 public:
  CVariantHolder() { VariantInit(&v); }
  ~CVariantHolder() { VariantClear(&v); }
  CVariantHolder(const CVariantHolder&) = delete;
  CVariantHolder& operator=(const CVariantHolder&) = delete;

  // Values move as their bytes: each holder keeps what the other held.
  void Swap(CVariantHolder& other) noexcept { std::swap(v, other.v); }

  VARIANT v;
};

template <std::size_t N>
class CVariantArrayHolder {
 public:
  CVariantArrayHolder() {
    for (VARIANT& v : m_values) VariantInit(&v);
  }
  ~CVariantArrayHolder() { Clear(0, N); }
  CVariantArrayHolder(const CVariantArrayHolder&) = delete;
  CVariantArrayHolder& operator=(const CVariantArrayHolder&) = delete;

  static constexpr std::size_t size() { return N; }
  VARIANT* Data() { return m_values; }
  VARIANT& operator[](std::size_t n) { return m_values[n]; }
  const VARIANT& operator[](std::size_t n) const { return m_values[n]; }

  // Empties the values [nFrom, nTo).
  void Clear(std::size_t nFrom, std::size_t nTo) {
    for (std::size_t n = nFrom; n < std::min(nTo, N); ++n) VariantClear(&m_values[n]);
  }
  // Puts value nFrom in place nTo (whose value is cleared) and leaves nFrom empty.
  void Move(std::size_t nFrom, std::size_t nTo) {
    if (nFrom == nTo) return;
    VariantClear(&m_values[nTo]);
    m_values[nTo] = m_values[nFrom];
    VariantInit(&m_values[nFrom]);
  }
  // Takes value n out of the first nCount: the later ones move up one place, and the last of
  // them is left empty.
  void Erase(std::size_t n, std::size_t nCount) {
    nCount = std::min(nCount, N);
    if (n >= nCount) return;
    VariantClear(&m_values[n]);
    std::copy(m_values + n + 1, m_values + nCount, m_values + n);
    VariantInit(&m_values[nCount - 1]);
  }

 private:
  VARIANT m_values[N];
};
