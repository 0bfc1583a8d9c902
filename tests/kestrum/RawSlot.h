// Calls a virtual function by its position in an object's function table, the way a caller
// compiled against the contract reaches it. If a declaration moves, the call lands elsewhere.
#pragma once

#include <cstddef>
#include <cstring>

namespace pvtest {

template <class Sig>
struct RawSlot;

template <class R, class... A>
struct RawSlot<R(A...)> {
#if defined(__clang__)
  __attribute__((no_sanitize("function")))
#endif
  static R
  Call(void* object, std::size_t index, A... args) {
    using Fn = R (*)(void*, A...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Fn>(table[index])(object, args...);
  }
};

// The table position of a virtual member function, read from its member-pointer form (this
// platform's C++ ABI stores 1 + the byte offset into the table).
template <class PMF>
std::size_t VirtualIndex(PMF pmf) {
  static_assert(sizeof(PMF) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t words[2];
  std::memcpy(words, &pmf, sizeof words);
  return static_cast<std::size_t>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

}  // namespace pvtest
