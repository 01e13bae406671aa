#pragma once
// The Sample Order window: every sample of the order context once, in
// character-code order, each with an order number field, and Go.
//
//   ui::SampleOrderWindow w(tk, std::move(order_params));   // from Experiment Details
//   w.set_run_handler([&](analysis::RunInputs in) { runs.run(std::move(in)); });
//
// Go reads every order number (a decimal is cut toward zero), sorts the
// samples by number and then by name into the order list, and hands the run
// inputs on: the order context exactly as it was when the window opened
// (folder, resolution and "Show Graphs?" included) with that order list. A
// field that holds no number stops Go before anything is handed on: the
// dispatcher reports the EntryError, which names the sample, on standard
// error, and the window stays as it was. Go may be pressed again; each press
// hands on a fresh copy of the context with the numbers as they then stand.
//
// The order list on its own, without a window:
//   make_order_list({{2, "A"}, {1, "B"}, {1, "C"}})   // {"B", "C", "A"}

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/run_inputs.hpp"
#include "table/table.hpp"
#include "tk/interp.hpp"
#include "tk/var.hpp"
#include "ui/order_params.hpp"
#include "ui/scroll_list.hpp"
#include "ui/window_frame.hpp"

namespace vesiq::ui {

// The samples of a sample table: its distinct "Sample Name"s, ascending by
// character code (bytes compared unsigned, so UTF-8 sorts by code point).
std::vector<std::string> distinct_samples(const table::Table& samples);

// One row of the window as read at Go.
struct NumberedSample {
    std::int64_t number = 0;
    std::string name;
};

// The order list: the names sorted by number, ascending, and equal numbers
// by name in character-code order. Gaps, repeats, zero and negative numbers
// are all fine.
std::vector<std::string> make_order_list(std::vector<NumberedSample> rows);

class SampleOrderWindow {
public:
    using RunHandler = std::function<void(analysis::RunInputs)>;

    static constexpr const char* title = "Select Sample Order";

    // Opens the window as a new toplevel. The logo named in the context must
    // outlive the window.
    SampleOrderWindow(tk::Interp& tk, OrderParams params);
    // Destroys the toplevel if it is still open, and the window's commands.
    ~SampleOrderWindow();
    SampleOrderWindow(const SampleOrderWindow&) = delete;
    SampleOrderWindow& operator=(const SampleOrderWindow&) = delete;

    void on_go();
    // The title bar's close: destroys the toplevel and lets go of the context.
    void on_close();
    bool is_open() const { return open_; }

    // Receives the run inputs at every Go (nothing is handed on while unset).
    void set_run_handler(RunHandler handler) { run_handler_ = std::move(handler); }

    // The samples, one per row, in row order.
    const std::vector<std::string>& samples() const { return samples_; }
    // The order list from the fields as they stand now. Throws EntryError
    // "the order number of sample '<name>' is not a number: '<text>'".
    std::vector<std::string> order_list() const;
    // The order context as taken when the window opened (its order empty).
    const OrderParams& context() const { return params_; }

    // Widget paths, for tests and for a look at the layout.
    const std::string& toplevel() const { return frame_.toplevel(); }
    std::string content() const { return frame_.content(); }
    std::string heading_group() const { return content() + ".heading"; }
    std::string heading_label(int column) const;  // 0 "Sample Name", 1 "Order: 1-{}"
    std::string sample_label(std::size_t row) const;
    std::string order_entry(std::size_t row) const;
    std::string logo_label() const { return frame_.logo_label(); }
    std::string go_button() const { return frame_.go_button(); }
    // The line under Go: the run's steps and the failure of the last Go.
    StatusLine& status() { return frame_.status(); }
    const StatusLine& status() const { return frame_.status(); }
    const ScrollList& sample_list() const { return *list_; }
    ScrollList& sample_list() { return *list_; }

    // The value behind a row's order number field.
    tk::Var& order_field(std::size_t row) { return numbers_.at(row); }

private:
    void build_heading();
    void build_sample_list();
    void align_fields();
    void tear_down() noexcept;

    tk::Interp& tk_;
    OrderParams params_;
    WindowFrame frame_;
    bool open_ = true;

    std::vector<std::string> samples_;
    std::vector<tk::Var> numbers_;
    std::unique_ptr<ScrollList> list_;
    int aligned_ = -1;  // the name column's minimum size align_fields() set last

    RunHandler run_handler_;
};

}  // namespace vesiq::ui
