/*
 * Counts the live KeepBuffers of each thread, so they can nest; only when the outermost one ends
 * are the thread's kept PNG blocks and strip released.
 */
#include "plot/kept_buffers.hpp"

namespace vesiq::plot {
namespace {
thread_local int keepers = 0;
}  // namespace

KeepBuffers::KeepBuffers() { ++keepers; }

KeepBuffers::~KeepBuffers() {
  if (--keepers == 0) {
    release_kept_png_blocks();
    release_kept_strip();
  }
}

bool keeping_buffers() { return keepers > 0; }

}  // namespace vesiq::plot
