#pragma once
// Measuring tools of the benchmarks that drive windows under Xvfb: wall and
// processor time, the display server's processor time (its drawing is not in
// this process's, and the wall clock is stretched by whatever else the machine
// runs), waiting until the display is done, and this process's memory.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <cstdio>
#include <vector>

#include "tk/interp.hpp"
#include "ui/generic_plot_window.hpp"

namespace vesiq::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Processor time of this process so far (user + system, all threads), in
// seconds: unlike the wall clock, not stretched by other work on the machine.
// The display server's drawing is not in it.
inline double cpu_seconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

// Processes every pending event and idle task, then waits until the display
// has done everything asked of it: the windows are drawn.
inline void settle(tk::Interp& tk) {
    tk.update();
    tk.call("winfo", "pointerxy", ".");
}

// A field of /proc/self/status in MiB ("VmHWM", the peak, or "VmRSS"); -1 when absent.
inline long status_mib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1)) / 1024;
    return -1;
}

// Processor time of the display server started beside this program (the
// Xvfb that xvfb-run started, a child of the same parent), in seconds; 0
// when there is none.
inline double display_cpu_seconds();

// Presses each key in turn in `viewer` and prints every zoom step's wall time,
// processor time, the display server's time and the size shown after it.
inline void print_zoom_steps(tk::Interp& tk, const ui::GenericPlotWindow& viewer, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        tk.call("focus", "-force", viewer.toplevel());
        const Clock::time_point from = Clock::now();
        const double from_cpu = cpu_seconds(), from_display = display_cpu_seconds();
        tk.call("event", "generate", viewer.toplevel(), "<KeyPress>", "-keysym", key);
        settle(tk);
        std::printf(" %s %.3f s [cpu %.3f + display %.2f s] (%d x %d);", key.c_str(), seconds(from, Clock::now()),
                    cpu_seconds() - from_cpu, display_cpu_seconds() - from_display, viewer.shown_width(),
                    viewer.shown_height());
    }
    std::printf("\n");
}

inline double display_cpu_seconds() {
    static const std::string stat_file = [] {
        const std::string parent = std::to_string(getppid());
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            const auto close = line.rfind(')');
            if (close == std::string::npos || line.find("(Xvfb)") == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            std::string state, ppid;
            rest >> state >> ppid;
            if (ppid == parent) return (entry.path() / "stat").string();
        }
        return std::string();
    }();
    if (stat_file.empty()) return 0;
    std::ifstream stat(stat_file);
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace vesiq::bench
