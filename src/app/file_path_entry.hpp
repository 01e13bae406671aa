#pragma once
// The start window: the results folder, the channel names, the color mode
// and the SVG option, built in the main window ".".

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tk/image.hpp"
#include "tk/interp.hpp"
#include "tk/photo.hpp"
#include "tk/var.hpp"
#include "ui/status_line.hpp"

namespace vesiq::app {

// What the start window hands on at Go.
struct StartInputs {
    std::string folder;                  // the path field's text
    std::array<std::string, 3> channels; // "Channel 0:" .. "Channel 2:"; empty = unused
    std::string color_mode;              // the drop-down's text, typed or chosen
    bool svg = false;                    // "Save .SVGs as well as .PNGs"
};

class FilePathEntry {
public:
    using GoHandler = std::function<void(const StartInputs&)>;
    // Asks the user for a folder; returns "" when the user cancels.
    using FolderChooser = std::function<std::string(std::string_view title, std::string_view initial_folder)>;

    // Paths of the widgets that tests and later windows look at.
    static constexpr const char* content = ".content";
    static constexpr const char* source_group = ".content.source";
    static constexpr const char* path_label = ".content.source.label";
    static constexpr const char* path_entry = ".content.source.path";
    static constexpr const char* browse_button = ".content.source.browse";
    static constexpr const char* channels_heading = ".content.channels";
    static constexpr std::array<const char*, 3> channel_labels = {
        ".content.label0", ".content.label1", ".content.label2"};
    static constexpr std::array<const char*, 3> channel_entries = {
        ".content.channel0", ".content.channel1", ".content.channel2"};
    static constexpr const char* examples_heading = ".content.examples_label";
    static constexpr const char* examples_table = ".content.examples";
    static constexpr const char* color_mode_label = ".content.color_label";
    static constexpr const char* color_mode_box = ".content.color_mode";
    static constexpr const char* svg_box = ".content.svg";
    static constexpr const char* logo_label = ".content.logo";
    static constexpr const char* notice_label = ".content.notice";
    static constexpr const char* cancel_button = ".content.buttons.cancel";
    static constexpr const char* go_button = ".content.buttons.go";
    static constexpr const char* status_line = ".content.status";

    // The example table's columns: heading, anchor, width at 96 dpi.
    struct ExampleColumn {
        const char* heading;
        const char* anchor;
        int width_96dpi;
    };
    static constexpr std::array<ExampleColumn, 4> example_columns = {{
        {"Assay", "w", 400},
        {"Channel 0", "e", 150},
        {"Channel 1", "e", 150},
        {"Channel 2", "e", 150},
    }};
    static constexpr std::array<std::array<const char*, 4>, 6> example_rows = {{
        {"Tetraspanin Profiling, Halden", "CD81", "CD63", "CD9"},
        {"Tetraspanin Profiling, Brisa", "CD63", "CD81", "CD9"},
        {"Pan-EV + Tetraspanin Trio, Halden", "", "TetTrio", "Pan-EV"},
        {"Pan-EV + Tetraspanin Trio, Brisa", "TetTrio", "", "Pan-EV"},
        {"Pan-EV + Tetraspanin Trio + Custom, Halden", "Custom", "TetTrio", "Pan-EV"},
        {"Pan-EV + Tetraspanin Trio + Custom, Brisa", "TetTrio", "Custom", "Pan-EV"},
    }};

    // Builds the window in "." of a themed interpreter. `logo` is the
    // full-size picture; the window keeps it scaled by 0.05.
    FilePathEntry(tk::Interp& tk, const tk::Image& logo);
    // Removes the window's widgets and commands.
    ~FilePathEntry();
    FilePathEntry(const FilePathEntry&) = delete;
    FilePathEntry& operator=(const FilePathEntry&) = delete;

    void on_go();
    void on_browse();
    void on_cancel();

    // What Go does with the inputs; set by main (nothing until set).
    void set_go_handler(GoHandler handler) { go_handler_ = std::move(handler); }
    // Replaces the toolkit's folder chooser (tests).
    void set_folder_chooser(FolderChooser chooser) { folder_chooser_ = std::move(chooser); }

    // The current inputs, as Go reads them.
    StartInputs inputs() const;

    // The path field itself: later windows read it when they act.
    tk::Var& path_field() { return path_; }
    tk::Var& channel_field(int index) { return channels_.at(static_cast<std::size_t>(index)); }
    tk::Var& color_mode_field() { return color_mode_; }
    tk::Var& svg_field() { return svg_; }
    // The line under the buttons: what Go is doing, and its failure.
    ui::StatusLine& status() { return *status_; }
    // The scaled logo, shown by later windows too.
    const tk::Photo& logo() const { return logo_; }

private:
    void build_source_group();
    void build_channel_rows();
    void build_example_table();
    void build_color_mode();
    void build_logo();
    void build_buttons();
    void press(const char* button);  // a key's press of a button, unless work runs
    std::string command(std::function<void()> fn);
    // A button's command that runs fn as an action of the status line.
    std::string action(std::function<void()> fn);

    tk::Interp& tk_;
    tk::Var path_;
    std::array<tk::Var, 3> channels_;
    tk::Var color_mode_;
    tk::Var svg_;
    tk::Photo logo_;
    GoHandler go_handler_;
    FolderChooser folder_chooser_;
    std::vector<std::string> commands_;
    std::unique_ptr<ui::StatusLine> status_;
};

}  // namespace vesiq::app
