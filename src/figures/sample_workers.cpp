#include "figures/sample_workers.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <thread>
#include <vector>

#include "base/cancel.hpp"
#include "base/console.hpp"
#include "base/diagnostics.hpp"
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
  // One worker more than there are cores: each figure ends by flushing its
  // files to disk, and a worker waiting for the disk leaves its core to the
  // others.
  unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency()) + 1;
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));

  std::vector<Outcome> outcomes(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto worker = [&] {
    const plot::KeepBuffers keep;  // the samples' pictures are alike
    for (std::size_t s; !failed.load(std::memory_order_relaxed) && (s = next.fetch_add(1)) < count;) {
      Outcome& o = outcomes[s];
      base::DiagnosticCapture capture;
      try {
        base::cancellation_point();  // a cancelled Plot starts no further sample
        work(s, o.output);
      } catch (...) {
        o.error = std::current_exception();
        failed = true;
      }
      o.diagnostics = capture.take();
      o.ran = true;
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(worker);
    worker();
  }

  for (Outcome& o : outcomes) {
    if (!o.ran) break;  // after a failure: not started
    base::write_all(o.diagnostics);
    if (!o.output.console.empty()) base::console(o.output.console);
    if (o.error) std::rethrow_exception(o.error);
  }
}

}  // namespace vesiq::figures
