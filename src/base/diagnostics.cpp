#include "base/diagnostics.hpp"

#include <cstdio>
#include <utility>

namespace vesiq::base {

namespace {

std::string& name() {
    static std::string n = "vesiq";
    return n;
}

// Each thread has its own: a listener (a window) hears the lines of the
// thread that installed it, never a worker's, which may not touch it.
DiagnosticListener*& listener() {
    thread_local DiagnosticListener* current = nullptr;
    return current;
}

DiagnosticCapture*& capture() {
    thread_local DiagnosticCapture* current = nullptr;
    return current;
}

}  // namespace

DiagnosticCapture::DiagnosticCapture() : outer_(capture()) { capture() = this; }

DiagnosticCapture::~DiagnosticCapture() { capture() = outer_; }

std::vector<Diagnostic> DiagnosticCapture::take() { return std::exchange(kept_, {}); }

void write_all(const std::vector<Diagnostic>& diagnostics) {
    for (const Diagnostic& d : diagnostics) diagnostic(d.severity, d.message);
}

DiagnosticListener::DiagnosticListener(Fn fn) : fn_(std::move(fn)), outer_(listener()) { listener() = this; }

DiagnosticListener::~DiagnosticListener() {
    // Listeners end in the reverse order of their start (they are scoped);
    // should one outlive a newer one, the chain skips it all the same.
    DiagnosticListener** p = &listener();
    while (*p && *p != this) p = &(*p)->outer_;
    if (*p) *p = outer_;
}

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
    if (DiagnosticCapture* c = capture()) {
        c->kept_.push_back({severity, std::string(message)});
        return;
    }
    std::string line = diagnostic_line(severity, message);
    std::string written = line + '\n';
    std::fwrite(written.data(), 1, written.size(), stderr);
    std::fflush(stderr);
    if (DiagnosticListener* l = listener(); l && l->fn_) {
        // The listener is told without letting it be told again of its own
        // diagnostics, and nothing it throws escapes the sink.
        DiagnosticListener* held = l;
        listener() = l->outer_;
        try {
            held->fn_(severity, line);
        } catch (...) {
        }
        listener() = held;
    }
}

}  // namespace vesiq::base
