#pragma once
// The program's one way to tell the user something on standard error: every
// diagnostic is one line that starts with the program's name.
//
//   base::set_program_name("vesiq-batch");
//   base::report("cannot read 'x.csv'");     // "vesiq-batch: cannot read 'x.csv'"
//   base::warn("column 'Skew' holds inf");    // "vesiq-batch: warning: column 'Skew' holds inf"
//   base::note("preProcess ...");             // "vesiq-batch: preProcess ..." (progress)
//
// Line breaks inside a message become spaces, so one call is one line.
//
// A window that wants to show the lines of its own action installs a
// listener for as long as the action runs; every line written meanwhile is
// also handed to it (the newest listener only, so a nested one takes over).
// A listener hears its own thread only: lines written on other threads go to
// standard error alone.
//
//   base::DiagnosticListener listen([&](base::Severity s, const std::string& line) { show(line); });
//
// Work done on a worker thread keeps its diagnostics in a capture and hands
// them to the thread that waits for it, which writes them in a fixed order
// (and so to that thread's listener):
//
//   base::DiagnosticCapture capture;     // on the worker
//   work();
//   kept = capture.take();
//   base::write_all(kept);               // later, on the waiting thread

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesiq::base {

// A note (progress of a run) is written like an error line, without a tag.
enum class Severity { error, warning, note };

// The name in front of every diagnostic; "vesiq" unless set.
void set_program_name(std::string_view name);
const std::string& program_name();

// The line as written, without its line end.
std::string diagnostic_line(Severity severity, std::string_view message);

// Writes the line to standard error and flushes it.
void diagnostic(Severity severity, std::string_view message);
inline void report(std::string_view message) { diagnostic(Severity::error, message); }
inline void warn(std::string_view message) { diagnostic(Severity::warning, message); }
inline void note(std::string_view message) { diagnostic(Severity::note, message); }

// A diagnostic kept by a capture, not yet written.
struct Diagnostic {
    Severity severity;
    std::string message;
    bool operator==(const Diagnostic&) const = default;
};

// Writes each one with diagnostic(), oldest first.
void write_all(const std::vector<Diagnostic>& diagnostics);

// While alive, keeps the diagnostics of the thread that made it instead of
// writing them. Captures nest: the innermost one of the thread keeps.
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

    // The diagnostics kept so far, oldest first; the capture starts empty again.
    std::vector<Diagnostic> take();

private:
    friend void diagnostic(Severity, std::string_view);
    DiagnosticCapture* outer_;
    std::vector<Diagnostic> kept_;
};

class DiagnosticListener {
public:
    using Fn = std::function<void(Severity severity, const std::string& line)>;
    explicit DiagnosticListener(Fn fn);
    ~DiagnosticListener();
    DiagnosticListener(const DiagnosticListener&) = delete;
    DiagnosticListener& operator=(const DiagnosticListener&) = delete;

private:
    friend void diagnostic(Severity, std::string_view);
    Fn fn_;
    DiagnosticListener* outer_;
};

}  // namespace vesiq::base
