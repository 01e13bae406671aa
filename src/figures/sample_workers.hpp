#pragma once
// Per-sample figures drawn on all cores (as tasks of the executor).
//
// The figures of one call that draws a figure per sample are independent of
// each other: each is computed, drawn and written by whichever worker takes
// it. What a figure tells the user - its console lines (standard output) and
// its diagnostics (standard error) - is kept per figure and handed on
// afterwards, from the calling thread, in sample order, exactly as a
// sample-by-sample loop would have; so is the first failure.
//
//   for_each_sample(samples.size(), [&](std::size_t s, SampleOutput& out) {
//     ...draw and write sample s...
//     out.console += "a line\n";
//   });
//
// The work must only read what the samples share (a const table: its
// columns' cells are shared copy-on-write, so no worker may ask for a
// non-const view) and keep everything it changes to itself.

#include <cstddef>
#include <functional>
#include <string>

namespace vesiq::figures {

struct SampleOutput {
  std::string console;  // written to standard output, in sample order
};

struct SampleWorkerOptions {
  // Samples drawn at the same time, as tasks of the executor this thread works
  // for; 0 takes its budget and one more. Never more than the samples.
  unsigned threads = 0;
};

using SampleWork = std::function<void(std::size_t sample, SampleOutput& out)>;

/// Runs work(s, out) for every s in 0..count-1. Once a sample fails (or the
/// work is cancelled: base::Cancelled once the samples begun have ended) no
/// further sample is started; the samples before it hand on their output,
/// then its exception is rethrown (a sample started beside it may have
/// finished and written its files too).
void for_each_sample(std::size_t count, const SampleWork& work, const SampleWorkerOptions& options = {});

}  // namespace vesiq::figures
