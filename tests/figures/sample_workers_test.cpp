// Per-sample figures on several cores: what each sample tells the user is
// handed on in sample order, whatever order the workers finish in, and a
// failure stops the work at the first failing sample.

#include "figures/sample_workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/diagnostics.hpp"
#include "base/executor.hpp"

namespace vesiq::figures {
namespace {

// Collects the warnings written on this thread, without the line's prefix.
struct Warnings {
  std::vector<std::string> lines;
  base::DiagnosticListener listener{[this](base::Severity, const std::string& line) {
    lines.push_back(line.substr(base::diagnostic_line(base::Severity::warning, "").size()));
  }};
};

TEST(SampleWorkers, OutputFollowsSampleOrderWhenLaterSamplesFinishFirst) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    Warnings warnings;
    std::atomic<int> finished{0};
    std::vector<int> ran(5, 0);
    ::testing::internal::CaptureStdout();
    for_each_sample(
        5,
        [&](std::size_t s, SampleOutput& out) {
          // With more than one worker, sample 0 waits until another sample
          // is done, so that it finishes late.
          if (s == 0 && threads > 1)
            while (finished.load() == 0) std::this_thread::yield();
          base::warn("warning of " + std::to_string(s));
          out.console += "line of " + std::to_string(s) + "\n";
          ++ran[s];
          ++finished;
        },
        {.threads = threads});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "line of 0\nline of 1\nline of 2\nline of 3\nline of 4\n");
    EXPECT_EQ(warnings.lines,
              (std::vector<std::string>{"warning of 0", "warning of 1", "warning of 2", "warning of 3", "warning of 4"}));
    EXPECT_EQ(ran, std::vector<int>(5, 1));
  }
}

TEST(SampleWorkers, TheFirstFailureInSampleOrderIsRethrownAfterTheOutputBeforeIt) {
  for (unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    Warnings warnings;
    std::vector<std::atomic<int>> ran(6);
    ::testing::internal::CaptureStdout();
    try {
      for_each_sample(
          6,
          [&](std::size_t s, SampleOutput& out) {
            ++ran[s];
            out.console += "line of " + std::to_string(s) + "\n";
            base::warn("warning of " + std::to_string(s));
            if (s == 2 || s == 3) throw std::runtime_error("sample " + std::to_string(s) + " failed");
          },
          {.threads = threads});
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      // Sample 3 may fail before sample 2 with two workers; 2 comes first.
      EXPECT_STREQ(e.what(), "sample 2 failed");
    }
    // The failing sample's own output goes out before its failure.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "line of 0\nline of 1\nline of 2\n");
    EXPECT_EQ(warnings.lines, (std::vector<std::string>{"warning of 0", "warning of 1", "warning of 2"}));
    // No sample is started once one has failed: at most the one drawn
    // beside the failing sample runs after it.
    EXPECT_EQ(ran[4] + ran[5], 0);
    if (threads == 1) {
      EXPECT_EQ(ran[3], 0);
    }
  }
}

// A cancelled Plot stops between samples: the samples begun end, none
// begins after, and base::Cancelled comes out.
TEST(SampleWorkers, ACancelledFlagStopsBetweenSamples) {
  for (unsigned threads : {1u, 2u}) {
    SCOPED_TRACE(threads);
    base::CancelFlag stop;
    std::vector<std::atomic<int>> ran(8);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(base::with_cancel_flag(stop,
                                        [&] {
                                          for_each_sample(
                                              8,
                                              [&](std::size_t s, SampleOutput&) {
                                                ++ran[s];
                                                if (s == 1) stop.cancel();
                                              },
                                              {.threads = threads});
                                        }),
                 base::Cancelled);
    ::testing::internal::GetCapturedStdout();
    int total = 0;
    for (auto& r : ran) total += r;
    EXPECT_EQ(ran[1], 1);
    // Sample 1 and the samples begun beside it, at most one a task.
    EXPECT_LE(total, static_cast<int>(threads) + 1);
    EXPECT_EQ(ran[7], 0);
  }
}

TEST(SampleWorkers, NoSampleRunsNothing) {
  bool called = false;
  for_each_sample(0, [&](std::size_t, SampleOutput&) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace vesiq::figures
