// The analysis run through the windows as the user starts it, on a real Tk
// display: the start window's Go (results loading), the Experiment Details
// window's Go (the run, then a viewer per standard figure), then zoom steps
// in each viewer. The program's own windows and handlers do the work; this
// only fills the fields, presses the buttons and keys, and reads the clock.
//
//   bench_viewers FOLDER [ZOOM_STEPS=a,s,s]
//
// Prints the loading time, the run's steps, the time from the last figure
// written to each viewer open and to all of them shown, each zoom step
// (key press until the window has been redrawn), and the peak resident
// memory of the whole process. Run it under Xvfb (bench/viewers.sh does).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_path_entry.hpp"
#include "window_bench.hpp"
#include "app/wizard.hpp"
#include "tk/theme.hpp"

using namespace vesiq::bench;  // Clock, seconds, cpu_seconds, settle, status_mib

int main(int argc, char** argv) {
    using namespace vesiq;
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_viewers FOLDER [ZOOM_KEYS=a,s,s]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::string> keys;
    {
        const std::string list = argc > 2 ? argv[2] : "a,s,s";
        std::string key;
        for (char c : list + ",") {
            if (c == ',') {
                if (!key.empty()) keys.push_back(key);
                key.clear();
            } else {
                key += c;
            }
        }
    }
    try {
        tk::Interp tk;
        tk::apply_dark_theme(tk);
        app::FilePathEntry start(tk, tk::Image{64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 90)});
        app::Wizard wizard(tk, start);
        settle(tk);

        start.path_field().set(folder);
        start.channel_field(0).set("CD81");
        start.channel_field(1).set("CD63");
        start.channel_field(2).set("CD9");
        start.color_mode_field().set("Black");
        const Clock::time_point load_from = Clock::now();
        tk.call(app::FilePathEntry::go_button, "invoke");
        ui::SampleNameWindow* details = wizard.newest();
        if (!details) {
            std::fprintf(stderr, "bench_viewers: loading opened no Experiment Details window\n");
            return 1;
        }
        settle(tk);
        std::printf("start window Go to Experiment Details shown: %.2f s (resident %ld MiB, peak %ld MiB)\n",
                    seconds(load_from, Clock::now()), status_mib("VmRSS"), status_mib("VmHWM"));

        details->resolution_field().set("300");
        details->choose_order_field().set_bool(false);
        details->show_graphs_field().set_bool(true);

        std::map<std::string, Clock::time_point> step_done;
        std::map<std::string, double> step_cpu;
        std::string memory = "memory after each step (resident/peak MiB):";
        std::vector<std::pair<std::string, Clock::time_point>> viewer_open;
        wizard.runs().set_step_observer([&](std::string_view step, bool done) {
            if (!done) return;
            step_done[std::string(step)] = Clock::now();
            step_cpu[std::string(step)] = cpu_seconds();
            memory += ' ';
            memory += step;
            memory += ' ';
            memory += std::to_string(status_mib("VmRSS"));
            memory += '/';
            memory += std::to_string(status_mib("VmHWM"));
        });
        wizard.runs().set_viewer_observer([&](const ui::GenericPlotWindow& v) {
            viewer_open.emplace_back(v.path(), Clock::now());
        });
        const Clock::time_point run_from = Clock::now();
        tk.call(details->go_button(), "invoke");
        const Clock::time_point go_returned = Clock::now();
        settle(tk);
        const Clock::time_point shown = Clock::now();
        const double shown_cpu = cpu_seconds();

        Clock::time_point last_figure = run_from;
        for (const char* figure : {"clusterCount", "stackedHists", "mergedHists"})
            if (auto it = step_done.find(figure); it != step_done.end() && it->second > last_figure)
                last_figure = it->second;
        std::printf("Experiment Details Go to viewers shown: %.2f s (last figure written at %.2f s)\n",
                    seconds(run_from, shown), seconds(run_from, last_figure));
        if (auto it = step_done.find("manifest"); it != step_done.end())
            std::printf("  run manifest written %.3f s after the last figure; from there to the viewers drawn "
                        "%.3f s wall, %.3f s processor time\n",
                        seconds(last_figure, it->second), seconds(it->second, shown),
                        shown_cpu - step_cpu["manifest"]);
        for (const auto& [path, at] : viewer_open)
            std::printf("  viewer open %.3f s after the last figure: %s\n", seconds(last_figure, at),
                        path.substr(path.rfind('/') + 1).c_str());
        std::printf("  Go returned %.3f s, all viewers drawn %.3f s after the last figure\n",
                    seconds(last_figure, go_returned), seconds(last_figure, shown));
        std::printf("%s; viewers shown %ld/%ld\n", memory.c_str(), status_mib("VmRSS"), status_mib("VmHWM"));

        const std::vector<const ui::GenericPlotWindow*> viewers = wizard.runs().viewers();
        for (const ui::GenericPlotWindow* v : viewers) {
            const std::string& path = v->path();
            std::printf("zoom steps, %s (%d x %d):", path.substr(path.rfind('/') + 1).c_str(), v->full_width(),
                        v->full_height());
            print_zoom_steps(tk, *v, keys);
        }
        std::printf("peak resident memory (VmHWM): %ld MiB\n", status_mib("VmHWM"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_viewers: %s\n", e.what());
        return 1;
    }
    return 0;
}
