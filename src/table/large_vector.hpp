#pragma once
// Reserving room for a large column: the kernel is asked for large pages there, so filling a
// million cells costs a few page faults instead of thousands. Harmless where large pages are
// not available.
//
//   std::vector<double> v;
//   reserve_large(v, rows);   // then push_back / resize as usual

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesiq::table {

template <class T>
void reserve_large(std::vector<T>& v, std::size_t n) {
    v.reserve(n);
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    if (v.capacity() * sizeof(T) < 2 * huge) return;
    const auto first = reinterpret_cast<std::uintptr_t>(v.data());
    const std::uintptr_t from = (first + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (first + v.capacity() * sizeof(T)) & ~(huge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace vesiq::table
