// vesiq: the program's start. Builds the themed main window with the start
// window in it and runs the event loop until Cancel or the window's close.
// --help and --version are answered before the window toolkit is touched, so
// they work without a display.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/file_path_entry.hpp"
#include "app/logo.hpp"
#include "app/wizard.hpp"
#include "base/atomic_file.hpp"
#include "base/diagnostics.hpp"
#include "base/version.hpp"
#include "tk/interp.hpp"
#include "tk/theme.hpp"

namespace {

constexpr const char* usage_text =
    R"usage(Usage: vesiq [--help | --version]

Opens the start window: choose a results folder and the channel names, then
give the sample names (Experiment Details) and, if wanted, the sample order.
The run writes the standard figures and the summary workbook into the folder
and opens the plot parameter windows for custom figures.

For the same analysis without windows, see 'vesiq-batch --help'.

Options:
  --help                show this text
  --version             show the version
)usage";

}  // namespace

int main(int argc, char** argv) {
    using namespace vesiq;
    base::set_program_name("vesiq");
    if (argc > 1) {
        const std::string_view arg = argv[1];
        if (argc == 2 && (arg == "--help" || arg == "-h")) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (argc == 2 && arg == "--version") {
            std::printf("vesiq %s\n", base::version);
            return 0;
        }
        base::report((argc == 2 ? "unknown option '" + std::string(arg) + "'" : std::string("too many arguments")) +
                     "; try 'vesiq --help'");
        return 2;
    }
    base::install_signal_cleanup();
    try {
        tk::Image logo = app::decode_logo();
        tk::Interp tk;
        tk::apply_dark_theme(tk);
        app::FilePathEntry start(tk, logo);
        logo = tk::Image{};  // only the window's scaled copy is used from here on
        app::Wizard wizard(tk, start);  // Go: results loading, then Experiment Details
        tk.run();
    } catch (const std::exception& e) {
        tk::report_error(e.what());
        return 1;
    }
    return 0;
}
