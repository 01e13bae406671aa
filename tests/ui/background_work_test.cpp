// Work on a worker thread while the Tk thread handles events: the event loop
// stays free, what the worker posts runs on the Tk thread in order, failures
// and diagnostics come back to the handler that waits, and Escape cancels at
// the next safe point without leaving a file behind.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.hpp"
#include "base/cancel.hpp"
#include "base/console.hpp"
#include "base/diagnostics.hpp"
#include "data/temp_folder.hpp"
#include "tk/interp.hpp"
#include "ui/background_work.hpp"
#include "ui/window_frame.hpp"

namespace vesiq::ui {
namespace {

namespace fs = std::filesystem;

// Waits on the worker until `flag` is set by the Tk thread; gives up after a
// minute so that a broken event loop fails the test instead of hanging it.
bool wait_for(const std::atomic<bool>& flag) {
    for (int i = 0; i < 60000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

class BackgroundWorkTest : public ::testing::Test {
protected:
    void SetUp() override { tk_ = std::make_unique<tk::Interp>(); }
    void TearDown() override {
        BackgroundWork::before_work = {};
        tk_.reset();
    }
    std::unique_ptr<tk::Interp> tk_;
};

TEST_F(BackgroundWorkTest, TheEventLoopRunsWhileTheWorkRuns) {
    // The work ends only once an `after` handler has run on the Tk thread:
    // with the work on the Tk thread itself it could never see it.
    std::atomic<bool> ticked{false};
    int ticks = 0;
    const std::string tick = tk_->command([&] {
        ++ticks;
        ticked = true;
    });
    tk_->call("after", 1, tick);
    bool seen = false;
    BackgroundWork work(*tk_);
    work.run([&] { seen = wait_for(ticked); });
    EXPECT_TRUE(seen);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(BackgroundWork::running(), nullptr);
}

TEST_F(BackgroundWorkTest, PostsRunOnTheTkThreadInOrderAndFailuresComeBackToTheCaller) {
    const auto tk_thread = std::this_thread::get_id();
    std::vector<int> order;
    std::vector<std::string> heard;
    std::vector<std::string> console;
    BackgroundWork work(*tk_);
    work.set_console_handler([&](const std::string& line) {
        EXPECT_EQ(std::this_thread::get_id(), tk_thread);
        console.push_back(line);
    });
    base::DiagnosticListener listen([&](base::Severity, const std::string& line) {
        EXPECT_EQ(std::this_thread::get_id(), tk_thread);
        heard.push_back(line);
    });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(work.run([&] {
        EXPECT_NE(std::this_thread::get_id(), tk_thread);
        for (int i = 0; i < 5; ++i)
            work.post([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), tk_thread);
                EXPECT_EQ(BackgroundWork::running(), &work);
                order.push_back(i);
            });
        base::console("All Values Same: Cannot Generate Heatmap\n");
        base::warn("column 'Skew' holds inf");
        throw std::runtime_error("broken");
    }),
                 std::runtime_error);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(console, (std::vector<std::string>{"All Values Same: Cannot Generate Heatmap"}));
    EXPECT_EQ(out, "All Values Same: Cannot Generate Heatmap\n");  // still on standard output
    EXPECT_EQ(heard, (std::vector<std::string>{base::diagnostic_line(base::Severity::warning, "column 'Skew' holds inf")}));
    EXPECT_EQ(err, heard[0] + "\n");
}

TEST_F(BackgroundWorkTest, EscapeCancelsAtTheNextSafePointAndLeavesNoFile) {
    vesiq::testing::TempFolder folder;
    const fs::path target = folder.path() / "figure.png";
    WindowFrame frame(*tk_, ".w");
    frame.open("Work", [] {});
    frame.set_keys({}, {});
    frame.show();
    tk_->update();
    tk_->call("focus", "-force", frame.toplevel());
    // Escape reaches the running work through the window's binding, while
    // the file is still being written.
    std::atomic<bool> escaped{false};
    const std::string press_escape = tk_->command([&] {
        tk_->call("event", "generate", frame.toplevel(), "<Escape>");
        escaped = true;
    });
    BackgroundWork work(*tk_);
    bool cancelled_seen = false;
    EXPECT_THROW(work.run([&] {
        base::AtomicFile out(target);
        std::fputs("half a figure", out.stream());
        work.post([&] { tk_->call("after", 0, press_escape); });
        wait_for(escaped);
        cancelled_seen = base::cancel_requested();
        out.commit();  // a safe point: the target is never replaced
    }),
                 base::Cancelled);
    EXPECT_TRUE(cancelled_seen);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 0)
        << "no temporary file is left";
    EXPECT_EQ(base::temp_files_in_progress(), 0u);
    // Outside the work a safe point does nothing, and Escape starts nothing.
    EXPECT_NO_THROW(base::throw_if_cancelled());
    EXPECT_NO_THROW(tk_->call("event", "generate", frame.toplevel(), "<Escape>"));
}

}  // namespace
}  // namespace vesiq::ui
