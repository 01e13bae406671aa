// The zoom steps of one plot viewer on a figure file, on a real Tk display:
// the viewer opens at zoom 0.35, then each key is pressed in turn and the
// time until the window has been redrawn is printed, with this process's
// processor time and the display server's (Xvfb's, when it runs beside this
// program), which the machine's other work does not stretch, and the peak
// resident memory; then the window is moved left in steps of 400 pixels, as a
// drag along a picture wider than the screen, and each move's time printed.
//
//   bench_zoom FIGURE.png [KEYS=a,s,s,a] [ROUNDS=1]
//
// Run it under Xvfb (bench/viewers.sh runs the whole windowed run; this is
// the quick look at one viewer).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window_bench.hpp"
#include "ui/generic_plot_window.hpp"

using namespace vesiq::bench;  // Clock, seconds, cpu_seconds, settle, status_mib

int main(int argc, char** argv) {
    using namespace vesiq;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_zoom FIGURE.png [KEYS=a,s,s,a] [ROUNDS=1]\n");
        return 2;
    }
    std::vector<std::string> keys;
    {
        const std::string list = argc > 2 ? argv[2] : "a,s,s,a";
        std::string key;
        for (char c : list + ",") {
            if (c != ',') key += c;
            else if (!key.empty()) keys.push_back(std::exchange(key, {}));
        }
    }
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 1;
    try {
        tk::Interp tk;
        settle(tk);
        for (int round = 1; round <= rounds; ++round) {
            const Clock::time_point from = Clock::now();
            const double from_cpu = cpu_seconds();
            ui::GenericPlotWindow viewer(tk, argv[1], "Figure", 0.35);
            settle(tk);
            std::printf("round %d: open %.3f s [cpu %.3f s] (%d x %d of %d x %d); zoom steps:", round,
                        seconds(from, Clock::now()), cpu_seconds() - from_cpu, viewer.shown_width(),
                        viewer.shown_height(), viewer.full_width(), viewer.full_height());
            print_zoom_steps(tk, viewer, keys);
            // Moves as a drag along the picture makes them: each fills the
            // photo with the part newly on the screen.
            std::printf("  moves:");
            for (int left = 400; left <= 2000; left += 400) {
                const Clock::time_point moved = Clock::now();
                const double moved_cpu = cpu_seconds();
                tk.call("wm", "geometry", viewer.toplevel(), "+-" + std::to_string(left) + "+0");
                settle(tk);
                std::printf(" -%d: %.3f s [cpu %.3f s];", left, seconds(moved, Clock::now()), cpu_seconds() - moved_cpu);
            }
            std::printf("\n");
        }
        std::printf("peak resident memory (VmHWM): %ld MiB\n", status_mib("VmHWM"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_zoom: %s\n", e.what());
        return 1;
    }
    return 0;
}
