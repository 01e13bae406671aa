#include "base/diagnostics.hpp"

#include <cstdio>

namespace vesiq::base {

namespace {

std::string& name() {
    static std::string n = "vesiq";
    return n;
}

}  // namespace

void set_program_name(std::string_view program) { name() = program; }

const std::string& program_name() { return name(); }

std::string diagnostic_line(Severity severity, std::string_view message) {
    std::string line = name();
    line += ": ";
    if (severity == Severity::warning) line += "warning: ";
    for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
    return line;
}

void diagnostic(Severity severity, std::string_view message) {
    std::string line = diagnostic_line(severity, message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace vesiq::base
