#pragma once
// The Experiment Details window: one row per lane (include box, lane name,
// sample name, chip number) in a scrolling list, the four run options, and Go.
//
//   ui::SampleNameWindow w(tk, std::move(loaded), start.logo());
//   w.set_sample_order_handler([](ui::OrderParams p) { ... });  // "Choose Sample Order" ticked
//   w.set_run_handler([](ui::OrderParams p) { ... });           // not ticked: no sample order
//
// Go, in order: (1) the sample table from the rows, (2) "sample_name.csv" in
// the folder the results were loaded from (analysis::RunPlan), (3) for each
// unticked lane "deleting lane <lane>" on standard output and its clusters
// and its row removed, then the order context goes to one of the two handlers
// (nothing happens after step 3 while that handler is unset). A failing step
// throws; the dispatcher reports it on standard error and the window stays
// usable:
//   - a chip field that holds no number stops at step 1 (nothing written);
//   - a folder that cannot be written stops at step 2;
//   - a resolution field that holds no number, and a Go with every lane
//     excluded ("no lane is included"), stop after step 3.
// Every Go starts again from the cluster table as loaded, so a lane ticked
// again comes back with its clusters. Given a table source (the program
// gives one: the folder loaded again as at first), Go hands the window's
// table over to the run instead of sharing it, so that the run holds the
// only copy and a large table is not kept twice; a later Go asks the source
// for the table afresh.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/run_plan.hpp"
#include "data/load_results.hpp"
#include "tk/interp.hpp"
#include "tk/photo.hpp"
#include "tk/var.hpp"
#include "ui/order_params.hpp"
#include "ui/sample_table.hpp"
#include "ui/scroll_list.hpp"
#include "ui/window_frame.hpp"

namespace vesiq::ui {

class SampleNameWindow {
public:
    using OrderHandler = std::function<void(OrderParams)>;

    static constexpr const char* title = "Experiment Details";
    static constexpr int resolution_default = 300;

    // Opens the window as a new toplevel. `loaded` supplies the lane list,
    // channel map, cluster table, color mode, SVG option, palettes and the
    // prefill table and the folder they came from, where every Go writes;
    // `logo` belongs to the start window and must outlive this window. When
    // loading could not read an existing "sample_name.csv", the reason goes
    // to standard error and the window starts without prefill.
    SampleNameWindow(tk::Interp& tk, data::LoadedResults loaded, const tk::Photo& logo);
    // Destroys the toplevel if it is still open, and the window's commands.
    ~SampleNameWindow();
    SampleNameWindow(const SampleNameWindow&) = delete;
    SampleNameWindow& operator=(const SampleNameWindow&) = delete;

    void on_go();
    // The title bar's close: destroys the toplevel and lets go of the tables.
    void on_close();
    bool is_open() const { return open_; }

    void set_sample_order_handler(OrderHandler handler) { sample_order_handler_ = std::move(handler); }
    void set_run_handler(OrderHandler handler) { run_handler_ = std::move(handler); }
    // The cluster table as loaded, made again: with it set, Go moves the
    // window's table into the hand-over and a later Go calls it.
    using TableSource = std::function<table::Table()>;
    void set_table_source(TableSource source) { table_source_ = std::move(source); }
    // Whether the window still holds the cluster table as loaded.
    bool holds_clusters() const { return holds_clusters_; }

    // The rows as they stand now.
    std::vector<LaneEntry> entries() const;
    const std::vector<std::string>& lanes() const { return lanes_; }

    // Widget paths, for tests and for a look at the layout.
    const std::string& toplevel() const { return frame_.toplevel(); }
    std::string content() const { return frame_.content(); }
    std::string heading_group() const { return content() + ".heading"; }
    std::string heading_label(int column) const;  // 0 "Lane", 1 "Sample Name", 2 "Chip #"
    std::string include_box(std::size_t lane) const;
    std::string lane_label(std::size_t lane) const;
    std::string name_entry(std::size_t lane) const;
    std::string chip_entry(std::size_t lane) const;
    std::string show_graphs_box() const { return content() + ".show_graphs"; }
    std::string keep_lane_names_box() const { return content() + ".keep_lane_names"; }
    std::string choose_order_box() const { return content() + ".choose_order"; }
    std::string sample_statistics_box() const { return content() + ".sample_statistics"; }
    std::string resolution_label() const { return content() + ".resolution.label"; }
    std::string resolution_entry() const { return content() + ".resolution.entry"; }
    std::string logo_label() const { return frame_.logo_label(); }
    std::string go_button() const { return frame_.go_button(); }
    // The line under Go: the run's steps and the failure of the last Go.
    StatusLine& status() { return frame_.status(); }
    const StatusLine& status() const { return frame_.status(); }
    const ScrollList& lane_list() const { return *list_; }
    ScrollList& lane_list() { return *list_; }

    // The values behind the widgets.
    tk::Var& include_field(std::size_t lane) { return rows_.at(lane).include; }
    tk::Var& name_field(std::size_t lane) { return rows_.at(lane).name; }
    tk::Var& chip_field(std::size_t lane) { return rows_.at(lane).chip; }
    tk::Var& show_graphs_field() { return show_graphs_; }
    tk::Var& keep_lane_names_field() { return keep_lane_names_; }
    tk::Var& choose_order_field() { return choose_order_; }
    tk::Var& sample_statistics_field() { return sample_statistics_; }
    tk::Var& resolution_field() { return resolution_; }

private:
    struct LaneFields {
        tk::Var include, name, chip;
    };

    void build_heading();
    void build_lane_list(const table::Table& prefill);
    void build_options();
    void align_fields();
    void tear_down() noexcept;
    int read_resolution() const;
    // The cluster table as loaded, for a Go.
    table::Table clusters_for_go();

    tk::Interp& tk_;
    std::string logo_;
    WindowFrame frame_;
    bool open_ = true;

    std::vector<std::string> lanes_;
    analysis::RunSource source_;  // the folder loaded, its channels, palettes and figure settings
    table::Table clusters_;  // as loaded; every Go starts from it
    bool holds_clusters_ = true;  // false once handed over to a run
    TableSource table_source_;
    std::vector<data::FileStamp> inputs_as_read_;  // of the table as loaded, not of a later load
    // The "sample_name.csv" that loading could not read; the first Go into
    // its folder keeps it as "sample_name.csv.bak" before writing a new one.
    std::string unreadable_sample_file_;

    std::vector<LaneFields> rows_;
    tk::Var show_graphs_, keep_lane_names_, choose_order_, resolution_;
    tk::Var sample_statistics_;  // "Sample statistics": the tests between samples
    std::unique_ptr<ScrollList> list_;
    std::string aligned_;  // the column sizes align_fields() set last
    int lane_column_width_ = -1;  // the lane names' column as they need it, once known

    OrderHandler sample_order_handler_, run_handler_;
};

}  // namespace vesiq::ui
