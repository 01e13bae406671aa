#include "ui/sample_name_window.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "base/diagnostics.hpp"
#include "data/load_prefill.hpp"
#include "figures/figure_size.hpp"
#include "plot/figure.hpp"

#include "ui/whole_number.hpp"

namespace vesiq::ui {

namespace {

constexpr int heading_width = 30;  // characters, each column heading and the resolution label
constexpr int lane_columns = 4;    // include box, lane name, sample name, chip number
constexpr int lane_label_padding[2] = {4, 8};  // pixels left and right of a lane name

// Characters of a UTF-8 text (what a label's width counts), not bytes.
int characters(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

SampleNameWindow::SampleNameWindow(tk::Interp& tk, data::LoadedResults loaded, const tk::Photo& logo)
    : tk_(tk),
      logo_(logo.name()),
      frame_(tk, ".details"),
      lanes_(std::move(loaded.lanes)),
      source_(analysis::RunSource::of(loaded)),
      clusters_(std::move(loaded.clusters)),
      inputs_as_read_(std::move(loaded.inputs)),
      show_graphs_(tk, "1"),
      keep_lane_names_(tk, "0"),
      choose_order_(tk, "1"),
      resolution_(tk, std::to_string(resolution_default)),
      sample_statistics_(tk, "1") {
    if (!loaded.prefill_problem.empty()) {
        base::report(loaded.prefill_problem + "; the sample names start empty, and Go keeps the old file as " +
                     data::sample_file_name + ".bak");
        unreadable_sample_file_ = source_.folder + "/" + data::sample_file_name;
    }
    try {
        frame_.open(title, [this] { on_close(); });
        build_heading();
        build_lane_list(loaded.prefill);
        build_options();
        // 7.-8. The logo and Go at the right edge.
        frame_.add_logo_and_go(logo_, 7, [this] { on_go(); });
        frame_.set_keys(go_button());
        frame_.show();
        tk_.call("focus", go_button());
    } catch (...) {
        // No half-built window, and no command left pointing at this object.
        tear_down();
        throw;
    }
}

SampleNameWindow::~SampleNameWindow() { tear_down(); }

void SampleNameWindow::tear_down() noexcept {
    frame_.destroy_window();
    list_.reset();
    frame_.delete_commands();
}

std::string SampleNameWindow::heading_label(int column) const {
    static constexpr const char* names[] = {".lane", ".name", ".chip"};
    return heading_group() + names[column < 0 || column > 2 ? 0 : column];
}
std::string SampleNameWindow::include_box(std::size_t lane) const {
    return list_->rows() + ".include" + std::to_string(lane);
}
std::string SampleNameWindow::lane_label(std::size_t lane) const {
    return list_->rows() + ".lane" + std::to_string(lane);
}
std::string SampleNameWindow::name_entry(std::size_t lane) const {
    return list_->rows() + ".name" + std::to_string(lane);
}
std::string SampleNameWindow::chip_entry(std::size_t lane) const {
    return list_->rows() + ".chip" + std::to_string(lane);
}

// 1. The framed column headings: "Lane" at the left, "Sample Name" and
// "Chip #" at the right.
void SampleNameWindow::build_heading() {
    tk_.call("ttk::labelframe", heading_group(), "-text", "Enter Sample Name and Chip #:", "-padding", 15);
    tk_.call("grid", heading_group(), "-row", 0, "-column", 0, "-sticky", "ew");
    tk_.call("grid", "columnconfigure", heading_group(), 1, "-weight", 1);
    const char* texts[] = {"Lane", "Sample Name", "Chip #"};
    const int columns[] = {0, 2, 3};
    for (int i = 0; i < 3; ++i) {
        tk_.call("ttk::label", heading_label(i), "-text", texts[i], "-width", heading_width);
        tk_.call("grid", heading_label(i), "-row", 0, "-column", columns[i], "-sticky", "w");
    }
}

// 2. The lane list. Each lane starts from the first prefill row of its name
// when the prefill has rows; otherwise, and for lanes it lacks, with an empty
// name and chip 1.
void SampleNameWindow::build_lane_list(const table::Table& prefill) {
    list_ = std::make_unique<ScrollList>(tk_, content() + ".list", lane_columns);
    tk_.call("grid", list_->path(), "-row", 1, "-column", 0, "-sticky", "nsew", "-pady", tk::list({10, 10}));
    tk_.call("grid", "rowconfigure", content(), 1, "-weight", 1);

    const std::vector<LaneEntry> initial = prefilled_entries(lanes_, prefill);

    int widest = 0;
    for (const std::string& lane : lanes_) widest = std::max(widest, characters(lane));

    rows_.reserve(lanes_.size());
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const LaneEntry& e = initial[i];
        LaneFields& f = rows_.emplace_back(
            LaneFields{tk::Var(tk_, "1"), tk::Var(tk_, e.sample_name), tk::Var(tk_, e.chip)});
        tk_.call("ttk::checkbutton", include_box(i), "-variable", f.include.name(), "-onvalue", 1, "-offvalue", 0);
        // As wide as the longest lane name, so that every row's fields line up
        // (a negative width is a minimum: a name of wide letters is not cut).
        tk_.call("ttk::label", lane_label(i), "-text", lanes_[i], "-width", -widest);
        tk_.call("ttk::entry", name_entry(i), "-textvariable", f.name.name(), "-width", 12);
        tk_.call("ttk::entry", chip_entry(i), "-textvariable", f.chip.name(), "-width", 6);
        list_->add_row({include_box(i), lane_label(i), name_entry(i), chip_entry(i)});
        tk_.call("grid", "configure", lane_label(i), "-padx",
                 tk::list({lane_label_padding[0], lane_label_padding[1]}));
        tk_.call("grid", "configure", name_entry(i), "-padx", tk::list({0, 8}));
    }
    list_->set_stretch_columns({2, 3});
    // The headings move with the window's width; the fields follow them.
    tk_.call("bind", heading_label(2), "<Configure>", frame_.command([this] { align_fields(); }));
    list_->set_resize_handler([this] { align_fields(); });
}

// Puts each field under its heading: the sample name fields start below
// "Sample Name" and the chip fields below "Chip #". When the lane names are
// too long for that, the two fields simply share the width left over.
void SampleNameWindow::align_fields() {
    const std::string& rows = list_->rows();
    // Positions mean something only once both are on the screen.
    if (tk_.call("winfo", "ismapped", rows) != "1" || tk_.call("winfo", "ismapped", heading_label(2)) != "1") return;
    auto number = [this](const std::string& text) {
        try {
            return std::stoi(text);
        } catch (const std::exception&) {
            return 0;
        }
    };
    const int origin = number(tk_.call("winfo", "rootx", rows));
    const int name_x = number(tk_.call("winfo", "rootx", heading_label(1))) - origin;
    const int chip_x = number(tk_.call("winfo", "rootx", heading_label(2))) - origin;
    // Where the lane name column starts, and how wide its labels need it.
    const std::vector<std::string> lane_box = tk_.split_list(tk_.call("grid", "bbox", rows, 1, 0));
    const int lane_x = lane_box.size() == 4 ? number(lane_box[0]) : 0;
    if (lane_column_width_ < 0) {
        lane_column_width_ = 0;
        for (std::size_t i = 0; i < lanes_.size(); ++i)
            lane_column_width_ = std::max(lane_column_width_, number(tk_.call("winfo", "reqwidth", lane_label(i))));
        lane_column_width_ += lane_label_padding[0] + lane_label_padding[1];
    }
    const int lane_needed = lane_column_width_;

    const bool fits = name_x - lane_x >= lane_needed && chip_x > name_x;
    const int lane_min = fits ? name_x - lane_x : 0;
    const int name_min = fits ? chip_x - name_x : 0;
    const std::string applied = std::to_string(lane_min) + " " + std::to_string(name_min);
    if (applied == aligned_) return;  // nothing changed: no new layout round
    aligned_ = applied;
    tk_.call("grid", "columnconfigure", rows, 1, "-minsize", lane_min);
    if (fits) {
        tk_.call("grid", "columnconfigure", rows, 2, "-minsize", name_min, "-weight", 0, "-uniform", "");
        tk_.call("grid", "columnconfigure", rows, 3, "-weight", 1, "-uniform", "");
    } else {
        tk_.call("grid", "columnconfigure", rows, 2, "-minsize", 0);
        list_->set_stretch_columns({2, 3});
    }
}

// 3.-6. The run options.
void SampleNameWindow::build_options() {
    struct Box {
        std::string path;
        const char* text;
        const tk::Var& var;
    };
    const Box boxes[] = {
        {show_graphs_box(), "Show Graphs?", show_graphs_},
        {keep_lane_names_box(), "Keep Lane Names as Sample Names", keep_lane_names_},
        {choose_order_box(), "Choose Sample Order: (Alphabetical otherwise)", choose_order_},
        {sample_statistics_box(), "Sample statistics", sample_statistics_},
    };
    int row = 2;
    for (const Box& b : boxes) {
        tk_.call("ttk::checkbutton", b.path, "-text", b.text, "-variable", b.var.name(), "-onvalue", 1, "-offvalue",
                 0);
        tk_.call("grid", b.path, "-row", row++, "-column", 0, "-sticky", "w", "-pady", 2);
    }
    const std::string resolution = content() + ".resolution";
    tk_.call("ttk::frame", resolution);
    tk_.call("grid", resolution, "-row", row, "-column", 0, "-sticky", "w", "-pady", tk::list({8, 0}));
    tk_.call("ttk::label", resolution_label(), "-text", "Resolution (DPI)", "-width", heading_width);
    tk_.call("ttk::entry", resolution_entry(), "-textvariable", resolution_.name());
    tk_.call("grid", resolution_label(), "-row", 0, "-column", 0, "-sticky", "w");
    tk_.call("grid", resolution_entry(), "-row", 0, "-column", 1, "-sticky", "w");
}

std::vector<LaneEntry> SampleNameWindow::entries() const {
    std::vector<LaneEntry> out;
    out.reserve(lanes_.size());
    for (std::size_t i = 0; i < lanes_.size(); ++i)
        out.push_back({lanes_[i], rows_[i].include.get_bool(), rows_[i].name.get(), rows_[i].chip.get()});
    return out;
}

int SampleNameWindow::read_resolution() const {
    const std::string text = resolution_.get();
    const std::int64_t dpi = read_whole_number(text, "\"Resolution (DPI)\"");
    // The same bound as the headless command's --dpi: the highest resolution
    // at which every standard figure still fits the largest image side.
    const int most = figures::max_standard_dpi();
    if (dpi < 1 || dpi > most)
        throw EntryError("\"Resolution (DPI)\" needs a whole number from 1 to " + std::to_string(most) +
                         " (no figure can be larger than " + std::to_string(plot::kMaxPixels) +
                         " pixels a side), not '" + text + "'");
    return static_cast<int>(dpi);
}

void SampleNameWindow::on_go() {
    // 1. The sample table; a chip field without a number stops here.
    analysis::RunPlan plan(source_, {.lanes = entries(),
                                     .keep_lane_names = keep_lane_names_.get_bool(),
                                     .show_graphs = show_graphs_.get_bool(),
                                     .sample_statistics = sample_statistics_.get_bool(),
                                     .logo = logo_});

    // 2. "sample_name.csv", every lane included, in the folder loaded.
    const std::string file = plan.folder() + "/" + data::sample_file_name;
    if (!unreadable_sample_file_.empty() && file == unreadable_sample_file_) {
        // The file could not be read: kept beside the new one, never overwritten.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
            std::filesystem::rename(file, file + ".bak", ec);
        if (ec) throw EntryError("cannot keep the unreadable '" + file + "' as '" + file + ".bak': " + ec.message());
        unreadable_sample_file_.clear();
    }
    plan.write_sample_file();

    // 3. The exclusions, from the cluster table as loaded.
    plan.announce_exclusions();
    const int resolution = read_resolution();
    plan.check_included();  // before the window's table is handed over
    // The table of the first load, whose input files were stamped as they were read.
    const bool as_loaded = holds_clusters_ || !table_source_;
    OrderParams params = plan.inputs(clusters_for_go());
    params.output.resolution_dpi = resolution;
    if (as_loaded) params.inputs_as_read = inputs_as_read_;

    // 4./5. The Sample Order window, or the run without a sample order.
    if (choose_order_.get_bool()) {
        if (sample_order_handler_) sample_order_handler_(std::move(params));
    } else if (run_handler_) {
        run_handler_(std::move(params));
    }
}

table::Table SampleNameWindow::clusters_for_go() {
    if (!table_source_) return clusters_;
    // Handed over, not shared: the run may then change the columns in place,
    // and the window keeps no second copy while it works.
    table::Table clusters = holds_clusters_ ? std::move(clusters_) : table_source_();
    clusters_ = table::Table();
    holds_clusters_ = false;
    return clusters;
}

void SampleNameWindow::on_close() {
    if (!open_) return;
    open_ = false;
    frame_.close();
    clusters_ = table::Table();
    holds_clusters_ = false;
}

}  // namespace vesiq::ui
