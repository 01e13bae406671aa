/*
 * Gives the whole Tk interface a dark look in three steps. First it sets the classic palette and
 * option database, which plain Tk widgets and dialogs read. Then it selects the ttk clam theme and
 * sets colours per style and per state. Last it adds bindings that darken Tk's folder chooser
 * whenever it shows. Colours come from the dark namespace and from the few shades defined here.
 * The clam theme is selected before any ttk style is configured, because ttk::style configure and
 * map act on the theme in use.
 */
#include "tk/theme.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "tk/interp.hpp"

namespace vesiq::tk {

namespace {

// Shades that only the theme itself needs.
constexpr const char* hover = "#343b45";
constexpr const char* pressed = "#1f242a";
constexpr const char* scroll_thumb = "#3b434d";
constexpr const char* scroll_hover = "#4d5663";
constexpr const char* success_hover = "#35b066";
constexpr const char* success_pressed = "#237d46";
constexpr const char* success_border = "#1f6e3f";
constexpr const char* danger_hover = "#dc5451";
constexpr const char* danger_pressed = "#a33230";
constexpr const char* danger_border = "#8f2b29";
constexpr const char* white = "#ffffff";
// Border of the check box and radio button indicators.
constexpr const char* check_border = "#6b7480";

// Styles a button with white text on `base`. In each map list the state pairs are tried in order
// and the first match wins. A pressed button is also active, so pressed comes before active, and
// disabled comes first so a disabled button never shows the hover shade.
void coloured_button(Interp& tk, const char* style, const char* base, const char* over, const char* down,
                     const char* edge) {
    tk.call("ttk::style", "configure", style, "-background", base, "-foreground", white, "-bordercolor", edge,
            "-lightcolor", base, "-darkcolor", base, "-focuscolor", white);
    // Light and dark colours equal to the fill keep the clam bevel the same colour as the face, so
    // the button looks flat in every state.
    tk.call("ttk::style", "map", style,                                                      //
            "-background", list({"disabled", dark::raised, "pressed", down, "active", over}),  //
            "-lightcolor", list({"pressed", down, "active", over}),                          //
            "-darkcolor", list({"pressed", down, "active", over}),                           //
            "-foreground", list({"disabled", dark::muted_text}));
}

// Tk's folder chooser draws its list of folders on a canvas that it makes
// white and whose deselected names it paints black. Each time the chooser
// shows, its list is made dark, and after each change of selection the
// names are painted light again.
void dark_folder_chooser(Interp& tk) {
    // Runs for any widget carrying this tag, which the handler below adds to the chooser's list;
    // %W gives the list's path, under which its canvas lies. Items tagged text are painted first
    // and those tagged selectionText after, so an item with both tags ends white.
    tk.bind("VesiqFolderList", "<<ListboxSelect>>", {"%W"}, [&tk](const Args& args) {
        std::string canvas = args.at(0) + ".cHull.canvas";
        // winfo exists answers 1 or 0; without the canvas the handler returns without touching
        // anything.
        if (tk.call("winfo", "exists", canvas) != "1") return;
        tk.call(canvas, "itemconfigure", "text", "-fill", dark::text);
        tk.call(canvas, "itemconfigure", "selectionText", "-fill", white);
    });
    // <Map> on the chooser's class fires each time the dialog is shown, not only when it is first
    // made.
    tk.bind("TkChooseDir", "<Map>", {"%W"}, [&tk](const Args& args) {
        std::string list = args.at(0) + ".contents.icons";
        std::string canvas = list + ".cHull.canvas";
        if (tk.call("winfo", "exists", canvas) != "1") return;
        tk.call(canvas, "configure", "-background", dark::field);
        std::vector<std::string> tags = tk.split_list(tk.call("bindtags", list));
        // The tag is added only once, so showing the chooser again does not stack copies that
        // would repaint several times per selection. Placed last, its handler runs after those of
        // the list's own tags.
        if (std::find(tags.begin(), tags.end(), "VesiqFolderList") == tags.end()) {
            tags.push_back("VesiqFolderList");
            tk.call("bindtags", list, tk::list(tags));
        }
    });
}

}  // namespace

void apply_dark_theme(Interp& tk) {
    using namespace dark;

    // Classic Tk widgets and the option database (toplevels, dialogs).
    tk.call("tk_setPalette", "background", background, "foreground", text, "activeBackground", hover,
            "activeForeground", text, "highlightColor", focus, "highlightBackground", background,
            "selectBackground", selection, "selectForeground", white, "insertBackground", text,
            "troughColor", trough, "disabledForeground", muted_text, "selectColor", field);
    // Option patterns reach only widgets made afterwards, which is why the existing root window is
    // configured directly below.
    tk.call("option", "add", "*Toplevel.background", background);
    tk.call("option", "add", "*Entry.background", field);
    tk.call("option", "add", "*Listbox.background", field);
    tk.call("option", "add", "*Text.background", field);
    // A combobox's drop-down list is a classic listbox, which ttk styles do not reach, so its
    // colours come from the option database.
    tk.call("option", "add", "*TCombobox*Listbox.background", field);
    tk.call("option", "add", "*TCombobox*Listbox.foreground", text);
    tk.call("option", "add", "*TCombobox*Listbox.selectBackground", selection);
    tk.call("option", "add", "*TCombobox*Listbox.selectForeground", white);
    tk.call(".", "configure", "-background", background);

    tk.call("ttk::style", "theme", "use", "clam");

    // Settings on the root style "." are the defaults every ttk style falls back to where it sets
    // none of its own.
    tk.call("ttk::style", "configure", ".", "-background", background, "-foreground", text, "-bordercolor", border,
            "-darkcolor", background, "-lightcolor", background, "-troughcolor", trough, "-selectbackground",
            selection, "-selectforeground", white, "-fieldbackground", field, "-insertcolor", text,
            "-focuscolor", focus, "-arrowcolor", text);
    // !focus keeps the selection colours unchanged when a widget loses focus.
    tk.call("ttk::style", "map", ".",                                         //
            "-background", list({"disabled", background, "active", hover}),  //
            "-foreground", list({"disabled", muted_text}),                   //
            "-selectbackground", list({"!focus", selection}),               //
            "-selectforeground", list({"!focus", white}));

    tk.call("ttk::style", "configure", "TFrame", "-background", background);
    tk.call("ttk::style", "configure", "TLabel", "-background", background, "-foreground", text);
    tk.call("ttk::style", "configure", danger_label, "-foreground", danger_text);
    // Gives a flat, solid one-pixel border. The label margins are left, top, right and bottom,
    // giving the title 10 pixels on each side.
    tk.call("ttk::style", "configure", "TLabelframe", "-background", background, "-bordercolor", border,
            "-lightcolor", background, "-darkcolor", background, "-relief", "solid", "-borderwidth", 1,
            "-labeloutside", 0, "-labelmargins", list({10, 0, 10, 0}));
    tk.call("ttk::style", "configure", "TLabelframe.Label", "-background", background, "-foreground", text);

    // Plain buttons, and the green and red ones.
    tk.call("ttk::style", "configure", "TButton", "-background", raised, "-foreground", text, "-bordercolor",
            border, "-lightcolor", raised, "-darkcolor", raised, "-padding", list({8, 4}));
    // Disabled is listed first so a disabled button under the pointer still shows the window
    // background rather than the hover shade.
    tk.call("ttk::style", "map", "TButton",                                                       //
            "-background", list({"disabled", background, "pressed", pressed, "active", hover}),  //
            "-lightcolor", list({"pressed", pressed, "active", hover}),                          //
            "-darkcolor", list({"pressed", pressed, "active", hover}));
    // Both use the same helper and differ only in style name and shades.
    coloured_button(tk, success_button, success, success_hover, success_pressed, success_border);
    coloured_button(tk, danger_button, danger, danger_hover, danger_pressed, danger_border);

    // Text fields.
    for (const char* style : {"TEntry", "TSpinbox"}) {
        // Entries and spinboxes share one look: a read-only or disabled field takes the window
        // background. Focus colours only the border, since the light and dark colours stay on the
        // field colour.
        tk.call("ttk::style", "configure", style, "-fieldbackground", field, "-foreground", text,
                "-insertcolor", text, "-bordercolor", border, "-lightcolor", field, "-darkcolor", field,
                "-background", raised, "-arrowcolor", text, "-padding", list({4, 3}));
        tk.call("ttk::style", "map", style,                                            //
                "-fieldbackground", list({"readonly", background, "disabled", background}),  //
                "-bordercolor", list({"focus", focus}),                                //
                "-lightcolor", list({"focus", field}),                                 //
                "-darkcolor", list({"focus", field}));
    }
    tk.call("ttk::style", "configure", "TCombobox", "-fieldbackground", field, "-foreground", text,
            "-insertcolor", text, "-bordercolor", border, "-lightcolor", field, "-darkcolor", field,
            "-background", raised, "-arrowcolor", text, "-selectbackground", selection, "-selectforeground",
            white, "-padding", list({4, 3}));
    // Unlike the entries, a read-only combobox keeps the field colour; only a disabled one takes
    // the window background.
    tk.call("ttk::style", "map", "TCombobox",                                                  //
            "-fieldbackground", list({"readonly", field, "disabled", background}),            //
            "-background", list({"active", hover, "pressed", hover}),                         //
            "-foreground", list({"disabled", muted_text}),                                     //
            "-bordercolor", list({"focus", focus}),                                            //
            "-lightcolor", list({"focus", field}),                                             //
            "-darkcolor", list({"focus", field}),                                              //
            "-arrowcolor", list({"disabled", muted_text}));
    // The frame around the drop-down list.
    tk.call("ttk::style", "configure", "ComboboxPopdownFrame", "-background", field, "-bordercolor", border,
            "-relief", "solid", "-borderwidth", 1);

    // Check boxes and radio buttons.
    for (const char* style : {"TCheckbutton", "TRadiobutton"}) {
        // Upper and lower borders in one colour give a flat indicator; the margin of 1, 1, 6, 1
        // leaves 6 pixels between indicator and label.
        tk.call("ttk::style", "configure", style, "-background", background, "-foreground", text,
                "-indicatorbackground", field, "-indicatorforeground", text, "-upperbordercolor", check_border,
                "-lowerbordercolor", check_border, "-indicatorsize", 14, "-indicatormargin", list({1, 1, 6, 1}),
                "-padding", 2);
        // The whole widget keeps the window background under the pointer; only its indicator
        // changes shade when hovered or pressed.
        tk.call("ttk::style", "map", style,                                                          //
                "-background", list({"active", background}),                                       //
                "-indicatorbackground", list({"pressed", hover, "disabled", background, "active", raised}),  //
                "-indicatorforeground", list({"disabled", muted_text}));
    }

    // Tables: rows on the field colour, headings raised.
    tk.call("ttk::style", "configure", "Treeview", "-background", field, "-fieldbackground", field, "-foreground",
            text, "-bordercolor", border, "-lightcolor", field, "-darkcolor", field);
    // Selected rows take the selection colour with white text; disabled comes first so a disabled
    // table shows no selection.
    tk.call("ttk::style", "map", "Treeview",                          //
            "-background", list({"disabled", background, "selected", selection}),  //
            "-foreground", list({"disabled", muted_text, "selected", white}));
    tk.call("ttk::style", "configure", "Heading", "-background", raised, "-foreground", text, "-bordercolor",
            border, "-lightcolor", raised, "-darkcolor", raised, "-relief", "flat", "-padding", list({6, 4}));
    tk.call("ttk::style", "map", "Heading", "-background", list({"active", hover}));

    // Scroll bars: a light thumb on a black trough.
    tk.call("ttk::style", "configure", "TScrollbar", "-background", scroll_thumb, "-troughcolor", trough,
            "-bordercolor", trough, "-lightcolor", scroll_thumb, "-darkcolor", scroll_thumb, "-arrowcolor",
            text, "-gripcount", 3);
    // A hovered thumb and a dragged thumb share one lighter shade.
    tk.call("ttk::style", "map", "TScrollbar",                                         //
            "-background", list({"disabled", background, "pressed", scroll_hover, "active", scroll_hover}),  //
            "-lightcolor", list({"pressed", scroll_hover, "active", scroll_hover}),   //
            "-darkcolor", list({"pressed", scroll_hover, "active", scroll_hover}),    //
            "-arrowcolor", list({"disabled", muted_text}));

    tk.call("ttk::style", "configure", "TProgressbar", "-background", selection, "-troughcolor", trough,
            "-bordercolor", border, "-lightcolor", selection, "-darkcolor", selection);
    tk.call("ttk::style", "configure", "TNotebook", "-background", background, "-bordercolor", border);
    tk.call("ttk::style", "configure", "TNotebook.Tab", "-background", raised, "-foreground", text);
    // The selected tab takes the window background, setting it apart from the raised shade of the
    // others.
    tk.call("ttk::style", "map", "TNotebook.Tab", "-background", list({"selected", background}));
    tk.call("ttk::style", "configure", "Sash", "-background", raised);

    // Only installs bindings; the chooser is darkened when it next shows.
    dark_folder_chooser(tk);
}

}  // namespace vesiq::tk
