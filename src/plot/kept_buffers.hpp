#pragma once
// Picture memory kept on a thread from one picture for the next.
//
// Pictures drawn one after another on a thread are mostly of one size (a
// figure per sample); their strip memory and PNG writer buffers are mebibytes
// that fresh memory would make the system clear page by page each time. While
// a KeepBuffers lives on a thread, what a finished picture leaves is kept for
// the next one drawn there; when the outermost one ends, the kept memory is
// freed. Without one nothing is kept, so a long-lived thread (the window's)
// holds no picture memory between its figures.
//
//   { plot::KeepBuffers keep; for (...) draw_and_save(sample); }

namespace vesiq::plot {

class KeepBuffers {
 public:
  KeepBuffers();
  ~KeepBuffers();
  KeepBuffers(const KeepBuffers&) = delete;
  KeepBuffers& operator=(const KeepBuffers&) = delete;
};

// Whether a KeepBuffers lives on this thread.
bool keeping_buffers();

// Free what this thread keeps (each defined beside the memory it keeps).
void release_kept_png_blocks();
void release_kept_strip();

}  // namespace vesiq::plot
