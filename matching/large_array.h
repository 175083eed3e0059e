#pragma once

// Room for large arrays of plain values, asked of the system in huge pages
// where it hands them out on request (Linux's transparent huge pages): a
// first write then faults in a page every 2 MB instead of every 4 KB.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace matching {

struct FreeLarge {
  void operator()(void* p) const noexcept;
};

template <class T>
using LargeArray = std::unique_ptr<T[], FreeLarge>;

// `count` bytes of room, uninitialised; std::bad_alloc where there is none.
void* AllocateLargeBytes(std::size_t count);

// Room for `count` values, uninitialised.
template <class T>
LargeArray<T> AllocateLarge(std::size_t count) {
  static_assert(std::is_trivial_v<T>, "only plain values are left uninitialised");
  if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
  return LargeArray<T>(static_cast<T*>(AllocateLargeBytes(count * sizeof(T))));
}

}  // namespace matching
