// The dark theme: styles, colours that read well, and windows made later.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tk/interp.hpp"
#include "tk/theme.hpp"

namespace vesiq::tk {
namespace {

// WCAG relative luminance and contrast of two "#rrggbb" colours.
double luminance(const std::string& hex) {
    auto channel = [&](int i) {
        // Each channel is two hex digits after the '#': for "#ff8000", i = 1 reads "80", which is
        // 128 and scales to about 0.502.
        double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
        // Converts the sRGB value to linear light: small values scale linearly, larger ones follow
        // the 2.4 power curve.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Green weighs most, so "#ffffff" gives 1.0 and "#000000" gives 0.0.
    return 0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2);
}

double contrast(const std::string& a, const std::string& b) {
    double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the ratio finite for black, and taking max over min makes argument order
    // irrelevant: white on black gives 1.05 / 0.05 = 21, the top of the 1-to-21 range.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(DarkTheme, StylesCarryTheThemesColours) {
    Interp tk;
    apply_dark_theme(tk);
    // With no theme name, "theme use" returns the current theme.
    EXPECT_EQ(tk.call("ttk::style", "theme", "use"), "clam");
    EXPECT_EQ(tk.call("ttk::style", "lookup", success_button, "-background"), dark::success);
    EXPECT_EQ(tk.call("ttk::style", "lookup", danger_button, "-background"), dark::danger);
    EXPECT_EQ(tk.call("ttk::style", "lookup", danger_label, "-foreground"), dark::danger_text);
    EXPECT_EQ(tk.call("ttk::style", "lookup", danger_label, "-background"), dark::background);
    // Streaming the style name labels whichever style fails.
    for (const char* style : {"TFrame", "TLabel", "TCheckbutton", "TLabelframe"})
        EXPECT_EQ(tk.call("ttk::style", "lookup", style, "-background"), dark::background) << style;
    for (const char* style : {"TEntry", "TCombobox", "Treeview"})
        EXPECT_EQ(tk.call("ttk::style", "lookup", style, "-fieldbackground"), dark::field) << style;
    EXPECT_EQ(tk.call("ttk::style", "lookup", "Heading", "-background"), dark::raised);
    EXPECT_EQ(tk.call("ttk::style", "lookup", "TScrollbar", "-troughcolor"), dark::trough);
}

TEST(DarkTheme, TextIsReadable) {
    // Body text must reach 7:1 on every surface it sits on; button labels and danger text need
    // 4.5:1, and the success button 3:1.
    EXPECT_GE(contrast(dark::text, dark::background), 7.0);
    EXPECT_GE(contrast(dark::text, dark::field), 7.0);
    EXPECT_GE(contrast(dark::text, dark::raised), 7.0);
    EXPECT_GE(contrast("#ffffff", dark::success), 3.0);
    EXPECT_GE(contrast("#ffffff", dark::danger), 4.5);
    EXPECT_GE(contrast(dark::danger_text, dark::background), 4.5);
    EXPECT_GE(contrast("#ffffff", dark::selection), 4.5);
    EXPECT_LT(luminance(dark::background), 0.02);  // near black
}

TEST(DarkTheme, ReachesWindowsCreatedLater) {
    Interp tk;
    apply_dark_theme(tk);
    // "." is the root window, which exists before the theme is applied.
    EXPECT_EQ(tk.call(".", "cget", "-background"), dark::background);
    tk.call("toplevel", ".later");
    EXPECT_EQ(tk.call(".later", "cget", "-background"), dark::background);
    tk.call("canvas", ".later.c");
    EXPECT_EQ(tk.call(".later.c", "cget", "-background"), dark::background);
    tk.call("listbox", ".later.l");
    // A classic, non-ttk listbox made after the theme takes the field colours too.
    EXPECT_EQ(tk.call(".later.l", "cget", "-background"), dark::field);
    EXPECT_EQ(tk.call(".later.l", "cget", "-foreground"), dark::text);
}

TEST(DarkTheme, ReachesTheToolkitsFolderChooser) {
    Interp tk;
    apply_dark_theme(tk);
    std::string background, names;
    int tries = 0;
    // Runs inside the chooser's own event loop: reads its list's colours, then cancels.
    tk.command("::inspect_chooser", [&] {
        // Polls the root's children for a mapped directory chooser, since the dialog appears only
        // after the modal call starts.
        for (const std::string& w : tk.split_list(tk.call("winfo", "children", "."))) {
            if (tk.call("winfo", "class", w) == "TkChooseDir" && tk.call("winfo", "ismapped", w) == "1") {
                // This path follows the widget tree Tk builds inside its chooser.
                std::string canvas = w + ".contents.icons.cHull.canvas";
                background = tk.call(canvas, "cget", "-background");
                std::vector<std::string> items = tk.split_list(tk.call(canvas, "find", "withtag", "text"));
                if (!items.empty()) names = tk.call(canvas, "itemcget", items.front(), "-fill");
                // Cancelling closes the dialog, so tk_chooseDirectory returns an empty string.
                tk.call(w + ".contents.f2.cancel", "invoke");
                return;
            }
        }
        // About 100 tries at 50 ms give roughly five seconds. After that, clearing the chooser's
        // result variable ends the dialog, so the colour checks fail instead of the test hanging.
        if (++tries < 100)
            tk.call("after", 50, "::inspect_chooser");
        else
            tk.call("set", "::tk::Priv(selectFilePath)", "");
    });
    // The first probe has to be scheduled before the blocking call below.
    tk.call("after", 50, "::inspect_chooser");
    // The working directory of a test run has folders to list.
    EXPECT_EQ(tk.call("tk_chooseDirectory", "-title", "t", "-initialdir", VESIQ_BINARY_DIR), "");
    // Both strings stay empty if the chooser was never found.
    EXPECT_EQ(background, dark::field);
    EXPECT_EQ(names, dark::text);
}

}  // namespace
}  // namespace vesiq::tk
