#pragma once
// Reserving room for a large column: the kernel is asked for large pages there, so filling a
// million cells costs a few page faults instead of thousands. Harmless where large pages are
// not available.
//
//   std::vector<double> v;
//   reserve_large(v, rows);   // then push_back / resize as usual
//
// And a program that makes and lets go of many columns calls map_large_blocks() at its start,
// so that the memory of a column let go goes back to the system at once, and
// pool_large_blocks() once the columns are made and its buffers come and go instead.

#include <malloc.h>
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

// Every block of a mebibyte or more gets pages of its own, handed back when it is freed. (By
// default the allocator raises that threshold to the size of the largest block freed so far,
// so that the columns of a million rows end up inside the heap, where a freed one stays
// resident until the heap's end is free too: a run's peak then counts its tables let go.)
inline void map_large_blocks() { ::mallopt(M_MMAP_THRESHOLD, 1 << 20); }

// Back to what the allocator settles on by itself once it has seen large blocks freed: blocks
// under 32 MiB come from the heap and stay there to be used again. For a program's later part
// that makes and drops many buffers of a few mebibytes (figures), whose pages would otherwise
// be cleared and faulted in afresh for each one.
inline void pool_large_blocks() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace vesiq::table
