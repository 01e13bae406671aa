#pragma once
// How the program's heap hands memory back. Called once at the start of main().
//
// The allocator normally raises its threshold for serving a block from its own mapping each
// time such a block is freed, so that after the first large column is let go, later columns of
// a few megabytes come from the shared heap, where a freed block in the middle cannot go back
// to the system. A run that builds a table while letting go of another then holds both. With a
// fixed threshold every column-sized block has its own mapping, returned whole when freed.
namespace vesiq::base {

void return_large_blocks_when_freed();

}  // namespace vesiq::base
