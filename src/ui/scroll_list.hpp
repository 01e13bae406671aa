#pragma once
// A scrolling list of rows: a canvas showing a frame of rows, with a vertical
// scroll bar at its right and the labels "Start" above and "Stop" below the
// rows. The Experiment Details and Sample Order windows list their lanes and
// samples in one.
//
//   ui::ScrollList list(tk, ".w.content.list", 4);     // rows of four columns
//   tk.call("grid", list.path(), "-row", 1, "-sticky", "nsew");
//   std::string box = list.rows() + ".include0";       // row widgets are children of rows()
//   tk.call("ttk::checkbutton", box, ...);
//   ...
//   list.add_row({box, label, name_entry, chip_entry});  // 5 pixels below the previous row
//   list.set_stretch_columns({2, 3});                     // the two fields share the rest
//
// The visible part keeps the canvas's default size (10 cm x 7 cm) however many
// rows there are; the scroll region follows the content whenever its size
// changes. The mouse wheel scrolls the list only while the pointer is over
// it: entering the list binds the wheel application-wide ("all") to it, and
// leaving removes that binding. Each wheel event scrolls by -delta / 120
// units, cut toward zero, a unit being a tenth of the visible height.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tk/commands.hpp"
#include "tk/interp.hpp"

namespace vesiq::ui {

class ScrollList {
public:
    // The style of the list's scroll bar: three grip lines on a black trough.
    static constexpr const char* scrollbar_style = "List.Vertical.TScrollbar";
    static constexpr const char* start_text = "Start";
    static constexpr const char* stop_text = "Stop";
    static constexpr int label_width = 30;  // characters, "Start" and "Stop"
    static constexpr int row_spacing = 5;   // pixels between rows

    // Builds the list as the widget `path` (a frame; its parent must exist).
    // `columns` is the number of widgets per row, which the "Start" and
    // "Stop" labels span.
    ScrollList(tk::Interp& tk, std::string path, int columns);
    // Removes the wheel binding if it is this list's, the widgets and the
    // commands.
    ~ScrollList();
    ScrollList(const ScrollList&) = delete;
    ScrollList& operator=(const ScrollList&) = delete;

    const std::string& path() const { return path_; }  // the outer frame, to be placed
    const std::string& canvas() const { return canvas_; }
    const std::string& scrollbar() const { return scrollbar_; }
    const std::string& rows() const { return rows_; }  // parent of every row widget
    const std::string& start_label() const { return start_; }
    const std::string& stop_label() const { return stop_; }
    int row_count() const { return row_count_; }

    // Places one row of widgets, children of rows(), left to right from
    // column 0, below the previous row; "Stop" moves below it.
    void add_row(const std::vector<std::string>& widgets);
    // Scrolls just enough to show the row widget `widget` whole; done
    // whenever a row widget takes the keyboard focus (Tab).
    void scroll_into_view(const std::string& widget);
    // Columns that share the width left over by the others, equally.
    void set_stretch_columns(std::initializer_list<int> columns);

    // Runs fn whenever the rows change size, after the scroll region is set
    // (e.g. to line the row fields up with headings outside the list).
    void set_resize_handler(std::function<void()> fn) { resize_handler_ = std::move(fn); }

    // What a wheel event does: scrolls by -delta / 120 units, cut toward zero.
    void on_wheel(int delta);
    // True while the wheel is bound application-wide to this list.
    bool wheel_bound() const;
    // Binds the wheel application-wide to this list (the pointer entered it),
    // and removes that binding (the pointer left it). release_wheel leaves a
    // binding that another list has made alone.
    void bind_wheel();
    void release_wheel();

private:
    void update_scroll_region();
    void tear_down() noexcept;
    std::string command(std::function<void(const tk::Args&)> fn);

    tk::Interp& tk_;
    std::string path_, canvas_, scrollbar_, rows_, start_, stop_;
    int columns_;
    int row_count_ = 0;
    bool created_ = false;  // the frame at path_ is ours to destroy
    std::string wheel_command_;
    std::string focus_command_;
    std::function<void()> resize_handler_;
    tk::Commands commands_;
};

}  // namespace vesiq::ui
