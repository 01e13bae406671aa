// vesiq: the program's start. Builds the themed main window with the start
// window in it and runs the event loop until Cancel or the window's close.

#include <cstdio>
#include <exception>

#include "app/file_path_entry.hpp"
#include "app/logo.hpp"
#include "app/wizard.hpp"
#include "base/atomic_file.hpp"
#include "tk/interp.hpp"
#include "tk/theme.hpp"

int main() {
    using namespace vesiq;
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
