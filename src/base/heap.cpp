#include "base/heap.hpp"

#include <malloc.h>

namespace vesiq::base {

void return_large_blocks_when_freed() {
    // 256 KiB: a column of 32,768 cells of 8 bytes; smaller blocks are too many to map singly.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

}  // namespace vesiq::base
