// The one diagnostics sink: one line per call on standard error, and the
// listener that a window installs while its action runs.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/diagnostics.hpp"

namespace vesiq::base {
namespace {

using Heard = std::vector<std::pair<Severity, std::string>>;

TEST(Diagnostics, TheNewestListenerHearsEveryLineAsWritten) {
    Heard outer_heard, inner_heard;
    ::testing::internal::CaptureStderr();
    {
        DiagnosticListener outer([&](Severity s, const std::string& line) { outer_heard.emplace_back(s, line); });
        report("first");
        {
            DiagnosticListener inner([&](Severity s, const std::string& line) { inner_heard.emplace_back(s, line); });
            warn("a\nsecond");
        }
        report("third");
    }
    report("unheard");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vesiq: first\nvesiq: warning: a second\nvesiq: third\nvesiq: unheard\n");
    EXPECT_EQ(outer_heard, (Heard{{Severity::error, "vesiq: first"}, {Severity::error, "vesiq: third"}}));
    EXPECT_EQ(inner_heard, (Heard{{Severity::warning, "vesiq: warning: a second"}}));
}

TEST(Diagnostics, AListenerThatReportsOrThrowsDoesNotLoop) {
    int calls = 0;
    ::testing::internal::CaptureStderr();
    {
        DiagnosticListener l([&](Severity, const std::string&) {
            ++calls;
            report("from the listener");  // goes to standard error only
            throw std::runtime_error("ignored");
        });
        report("once");
        report("twice");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(err, "vesiq: once\nvesiq: from the listener\nvesiq: twice\nvesiq: from the listener\n");
}

// A window's listener may only be called on the thread that runs the window:
// a line written on a worker goes to standard error alone.
TEST(Diagnostics, AListenerHearsOnlyTheThreadThatInstalledIt) {
    Heard heard;
    ::testing::internal::CaptureStderr();
    {
        DiagnosticListener l([&](Severity s, const std::string& line) { heard.emplace_back(s, line); });
        std::thread([] { warn("from a worker"); }).join();
        warn("from here");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vesiq: warning: from a worker\nvesiq: warning: from here\n");
    EXPECT_EQ(heard, (Heard{{Severity::warning, "vesiq: warning: from here"}}));
}

// Work on workers keeps its lines (innermost capture of its own thread) and
// the waiting thread writes them in its order, so its listener hears them.
TEST(Diagnostics, ACaptureKeepsItsThreadsLinesUntilTheyAreWrittenElsewhere) {
    Heard heard;
    std::vector<Diagnostic> from_worker;
    ::testing::internal::CaptureStderr();
    {
        DiagnosticListener l([&](Severity s, const std::string& line) { heard.emplace_back(s, line); });
        std::thread([&] {
            DiagnosticCapture outer;
            warn("a");
            {
                DiagnosticCapture inner;
                report("b");
                std::thread([] { warn("uncaptured"); }).join();
                EXPECT_EQ(inner.take(), (std::vector<Diagnostic>{{Severity::error, "b"}}));
                note("c");
                EXPECT_EQ(inner.take(), (std::vector<Diagnostic>{{Severity::note, "c"}}));  // afresh
            }
            warn("d");
            from_worker = outer.take();
        }).join();
        warn("here");
        write_all(from_worker);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vesiq: warning: uncaptured\nvesiq: warning: here\nvesiq: warning: a\nvesiq: warning: d\n");
    EXPECT_EQ(heard, (Heard{{Severity::warning, "vesiq: warning: here"},
                            {Severity::warning, "vesiq: warning: a"},
                            {Severity::warning, "vesiq: warning: d"}}));
}

}  // namespace
}  // namespace vesiq::base
