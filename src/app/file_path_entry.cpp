#include "app/file_path_entry.hpp"

#include <cmath>
#include <filesystem>

#include "tk/theme.hpp"
#include "ui/background_work.hpp"
#include "ui/window_frame.hpp"

namespace vesiq::app {

namespace {

constexpr const char* title = "Choose File Path:";
constexpr const char* chooser_title = "Browse Directory";
// The logo's width in the windows, in pixels, whatever the size of the
// picture built into the program (assets/logo.png, 512 pixels a side).
constexpr int logo_width = 127;

// Where the folder chooser starts: the typed path when it is a folder, else
// the nearest folder above it; "" when there is none (the chooser's own
// choice then).
std::string initial_folder(const std::string& typed) {
    if (typed.empty()) return {};
    std::error_code error;
    std::filesystem::path p(typed);
    for (int up = 0; up < 64 && !p.empty(); ++up) {
        if (std::filesystem::is_directory(p, error)) return p.string();
        const std::filesystem::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    return {};
}

std::string working_directory() {
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    if (error) return {};
    return std::filesystem::absolute(here, error).generic_string();
}

tk::Image scaled_logo(const tk::Image& logo) {
    // The height follows in proportion (a square logo gives 127 x 127).
    const int height = static_cast<int>(static_cast<double>(logo_width) * logo.height / logo.width);
    return tk::resize(logo, logo_width, height);
}

}  // namespace

FilePathEntry::FilePathEntry(tk::Interp& tk, const tk::Image& logo)
    : tk_(tk),
      path_(tk, working_directory()),
      channels_{tk::Var(tk), tk::Var(tk), tk::Var(tk)},
      color_mode_(tk, "Black"),
      svg_(tk, "0"),
      logo_(tk, scaled_logo(logo)) {
    tk_.call("wm", "title", ".", title);
    tk_.call("wm", "iconphoto", ".", "-default", logo_.name());
    commands_.push_back(tk_.protocol(".", "WM_DELETE_WINDOW", [this] { on_cancel(); }));

    // The content has an outer margin of 15 pixels and follows the window's size.
    tk_.call("ttk::frame", content, "-padding", 15);
    tk_.call("pack", content, "-fill", "both", "-expand", 1);
    tk_.call("grid", "columnconfigure", content, 1, "-weight", 1);

    build_source_group();
    build_channel_rows();
    build_example_table();
    build_color_mode();
    build_logo();
    build_buttons();

    tk_.call("focus", go_button);
    // Enter presses Go, Escape Cancel; the window opens in the middle of the screen.
    for (const char* key : {"<Return>", "<KP_Enter>"})
        commands_.push_back(tk_.bind(".", key, [this] { press(go_button); }));
    commands_.push_back(tk_.bind(".", "<Escape>", [this] {
        if (ui::BackgroundWork* work = ui::BackgroundWork::running()) work->cancel();
        else press(cancel_button);
    }));
    if (tk_.call("winfo", "ismapped", ".") == "0") {
        tk_.call("wm", "withdraw", ".");
        ui::place_window(tk_, ".", "");
    }
}

void FilePathEntry::press(const char* button) {
    if (ui::BackgroundWork::running() || tk_.call(button, "instate", "disabled") == "1") return;
    tk_.call(button, "invoke");
}

FilePathEntry::~FilePathEntry() {
    try {
        tk_.call("destroy", content);
        tk_.call("wm", "protocol", ".", "WM_DELETE_WINDOW", "");
    } catch (const std::exception&) {
        // "." is already gone with the interpreter's end.
    }
    for (const std::string& name : commands_) tk_.delete_command(name);
    status_.reset();
}

std::string FilePathEntry::command(std::function<void()> fn) {
    commands_.push_back(tk_.command(std::move(fn)));
    return commands_.back();
}

std::string FilePathEntry::action(std::function<void()> fn) {
    return command([this, fn = std::move(fn)] { status_->run_action(fn); });
}

// Row 1: the results folder, in a framed group.
void FilePathEntry::build_source_group() {
    tk_.call("ttk::labelframe", source_group, "-text", "Enter path to results file:", "-padding", 15);
    tk_.call("grid", source_group, "-row", 0, "-column", 0, "-columnspan", 2, "-sticky", "ew");
    tk_.call("grid", "columnconfigure", source_group, 1, "-weight", 1);

    tk_.call("ttk::label", path_label, "-text", "Path", "-width", 8);
    tk_.call("ttk::entry", path_entry, "-textvariable", path_.name());
    tk_.call("ttk::button", browse_button, "-text", "Browse", "-width", 8, "-command",
             command([this] { on_browse(); }));
    tk_.call("grid", path_label, "-row", 0, "-column", 0, "-sticky", "w");
    tk_.call("grid", path_entry, "-row", 0, "-column", 1, "-sticky", "ew", "-padx", tk::list({0, 10}));
    tk_.call("grid", browse_button, "-row", 0, "-column", 2, "-sticky", "e");
}

// Rows 2 to 5: the heading and one labelled field per channel.
void FilePathEntry::build_channel_rows() {
    tk_.call("ttk::label", channels_heading, "-text", "Enter channel names: ", "-width", 60);
    tk_.call("grid", channels_heading, "-row", 1, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 10);
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        int row = 2 + static_cast<int>(i);
        std::string text = "Channel " + std::to_string(i) + ":";
        tk_.call("ttk::label", channel_labels[i], "-text", text, "-width", 15);
        tk_.call("ttk::entry", channel_entries[i], "-textvariable", channels_[i].name());
        tk_.call("grid", channel_labels[i], "-row", row, "-column", 0, "-sticky", "w", "-pady", 5);
        tk_.call("grid", channel_entries[i], "-row", row, "-column", 1, "-sticky", "ew", "-pady", 5);
    }
}

// Rows 6 and 7: the fixed table of example channel assignments, headings
// only, columns as wide as at 96 dpi scaled to this display.
void FilePathEntry::build_example_table() {
    tk_.call("ttk::label", examples_heading, "-text", "Example Channels for Korvex Assays: ", "-width", 60);
    tk_.call("grid", examples_heading, "-row", 5, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 10);

    const std::vector<std::string> ids = {"assay", "channel0", "channel1", "channel2"};
    tk_.call("ttk::treeview", examples_table, "-columns", tk::list(ids), "-show", "headings", "-height",
             static_cast<int>(example_rows.size()), "-selectmode", "none");
    const double scale = tk_.scale_to_96dpi();
    for (std::size_t i = 0; i < example_columns.size(); ++i) {
        const ExampleColumn& column = example_columns[i];
        auto width = static_cast<int>(std::lround(column.width_96dpi * scale));
        tk_.call(examples_table, "column", ids[i], "-width", width, "-minwidth", width, "-stretch", 0,
                 "-anchor", column.anchor);
        tk_.call(examples_table, "heading", ids[i], "-text", column.heading, "-anchor", column.anchor);
    }
    for (const auto& row : example_rows)
        tk_.call(examples_table, "insert", "", "end", "-values", tk::list({row[0], row[1], row[2], row[3]}));
    tk_.call("grid", examples_table, "-row", 6, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 10);
}

// Rows 8 and 9: the color mode (one of the list) and the SVG option.
void FilePathEntry::build_color_mode() {
    tk_.call("ttk::label", color_mode_label, "-text", "Choose color mode: ");
    // Only the two listed modes are valid: the list takes no typed text.
    tk_.call("ttk::combobox", color_mode_box, "-textvariable", color_mode_.name(), "-values",
             tk::list({"Black", "White"}), "-state", "readonly");
    tk_.call("grid", color_mode_label, "-row", 7, "-column", 0, "-sticky", "w");
    tk_.call("grid", color_mode_box, "-row", 7, "-column", 1, "-sticky", "w");

    tk_.call("ttk::checkbutton", svg_box, "-text", "Save .SVGs as well as .PNGs", "-variable", svg_.name(),
             "-onvalue", 1, "-offvalue", 0);
    tk_.call("grid", svg_box, "-row", 8, "-column", 0, "-columnspan", 2, "-sticky", "w");
}

// Rows 10 and 11: the logo, centred, and the notice.
void FilePathEntry::build_logo() {
    tk_.call("ttk::label", logo_label, "-image", logo_.name());
    tk_.call("grid", logo_label, "-row", 9, "-column", 0, "-columnspan", 2, "-pady", 5);
    tk_.call("ttk::label", notice_label, "-text", "For research use only", "-width", 60);
    tk_.call("grid", notice_label, "-row", 10, "-column", 0, "-columnspan", 2, "-sticky", "w", "-pady", 10);
}

// Row 12: Cancel and Go at the right edge; Go holds the keyboard focus.
// Below them the status line.
void FilePathEntry::build_buttons() {
    status_ = std::make_unique<ui::StatusLine>(tk_, status_line);
    tk_.call("grid", status_line, "-row", 12, "-column", 0, "-columnspan", 2, "-sticky", "ew");
    const std::string buttons = std::string(content) + ".buttons";
    tk_.call("ttk::frame", buttons);
    tk_.call("grid", buttons, "-row", 11, "-column", 0, "-columnspan", 2, "-sticky", "e", "-pady",
             tk::list({15, 10}));
    tk_.call("ttk::button", cancel_button, "-text", "Cancel", "-width", 6, "-style", tk::danger_button,
             "-command", command([this] { on_cancel(); }));
    tk_.call("ttk::button", go_button, "-text", "Go", "-width", 6, "-style", tk::success_button, "-command",
             action([this] { on_go(); }));
    tk_.call("grid", cancel_button, "-row", 0, "-column", 0, "-padx", tk::list({0, 10}));
    tk_.call("grid", go_button, "-row", 0, "-column", 1);
}

StartInputs FilePathEntry::inputs() const {
    StartInputs in;
    in.folder = path_.get();
    for (std::size_t i = 0; i < channels_.size(); ++i) in.channels[i] = channels_[i].get();
    in.color_mode = color_mode_.get();
    in.svg = svg_.get_bool();
    return in;
}

void FilePathEntry::on_go() {
    StartInputs in = inputs();
    if (go_handler_) go_handler_(in);
}

void FilePathEntry::on_browse() {
    const std::string start = initial_folder(path_.get());
    std::string chosen;
    if (folder_chooser_)
        chosen = folder_chooser_(chooser_title, start);
    else if (start.empty())
        chosen = tk_.call("tk_chooseDirectory", "-title", chooser_title, "-parent", ".");
    else
        chosen = tk_.call("tk_chooseDirectory", "-title", chooser_title, "-parent", ".", "-initialdir", start);
    // An empty answer is a cancelled chooser: the field stays as it was.
    if (!chosen.empty()) path_.set(chosen);
}

void FilePathEntry::on_cancel() { tk_.quit(); }

}  // namespace vesiq::app
