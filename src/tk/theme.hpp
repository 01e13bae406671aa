#pragma once
// The program's dark ttk theme, shared by every window.
//
//   tk::apply_dark_theme(tk);   // once, right after the Interp starts
//   tk.call("ttk::button", ".go", "-text", "Go", "-style", tk::success_button);

namespace vesiq::tk {

class Interp;

// Button styles: green for the action that goes ahead, red for the one that
// stops.
inline constexpr const char* success_button = "Success.TButton";
inline constexpr const char* danger_button = "Danger.TButton";
// A label whose text tells of a failure: the danger colour, lightened enough
// to read on the dark background.
inline constexpr const char* danger_label = "Danger.TLabel";

// The theme's colours, for the few classic Tk widgets (canvas, text) that
// ttk styles do not reach.
namespace dark {
inline constexpr const char* background = "#16191d";   // windows and frames
inline constexpr const char* field = "#23282f";        // entries, lists, table rows
inline constexpr const char* raised = "#2b3139";       // plain buttons, table headings
inline constexpr const char* border = "#3b434d";
inline constexpr const char* text = "#e6e9ed";
inline constexpr const char* muted_text = "#8a939e";   // disabled
inline constexpr const char* selection = "#2f6db0";
inline constexpr const char* focus = "#4b94e0";
inline constexpr const char* trough = "#0d0f12";
inline constexpr const char* success = "#2c9a57";
inline constexpr const char* danger = "#c8403d";
inline constexpr const char* danger_text = "#e8625e";  // the danger colour as text on background
}  // namespace dark

// Makes the dark theme (built on ttk's "clam") the current theme, and sets
// the option database so that toplevels, combobox drop-downs, dialogs and
// classic widgets created later are dark as well.
void apply_dark_theme(Interp& tk);

}  // namespace vesiq::tk
