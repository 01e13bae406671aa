#include "figures/sample_workers.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <vector>

#include "base/cancel.hpp"
#include "base/console.hpp"
#include "base/diagnostics.hpp"
#include "base/executor.hpp"
#include "plot/kept_buffers.hpp"

namespace vesiq::figures {

namespace {

struct Outcome {
  SampleOutput output;
  std::vector<base::Diagnostic> diagnostics;
  std::exception_ptr error;
  bool ran = false;
};

}  // namespace

void for_each_sample(std::size_t count, const SampleWork& work, const SampleWorkerOptions& options) {
  if (count == 0) return;
  // One task more than the executor's budget: each figure ends by flushing
  // its files to disk, and a thread waiting for the disk leaves its core to
  // the others (the calling thread runs a task besides the workers).
  unsigned threads = options.threads ? options.threads : base::Executor::current().concurrency() + 1;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));

  std::vector<Outcome> outcomes(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  // Each task takes sample after sample until none is left (or one has
  // failed, or the work was cancelled), keeping its picture memory from one
  // to the next.
  auto worker = [&] {
    const plot::KeepBuffers keep;  // the samples' pictures are alike
    for (std::size_t s; !failed.load(std::memory_order_relaxed) && !base::cancel_requested() &&
                        (s = next.fetch_add(1)) < count;) {
      Outcome& o = outcomes[s];
      base::DiagnosticCapture capture;
      try {
        base::throw_if_cancelled();  // a cancelled Plot starts no further sample
        work(s, o.output);
      } catch (...) {
        o.error = std::current_exception();
        failed = true;
      }
      o.diagnostics = capture.take();
      o.ran = true;
    }
  };
  base::parallel_for(threads, [&](std::size_t) { worker(); });

  for (Outcome& o : outcomes) {
    if (!o.ran) break;  // after a failure: not started
    base::write_all(o.diagnostics);
    if (!o.output.console.empty()) base::console(o.output.console);
    if (o.error) std::rethrow_exception(o.error);
  }
  base::throw_if_cancelled();
}

}  // namespace vesiq::figures
