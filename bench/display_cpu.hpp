#pragma once
// The display server's processor time, for the benchmarks that drive windows
// under Xvfb: its drawing is not in this process's processor time, and the
// wall clock is stretched by whatever else the machine runs.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vesiq::bench {

// Processor time of the display server started beside this program (the
// Xvfb that xvfb-run started, a child of the same parent), in seconds; 0
// when there is none.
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
