#include "ui/sample_order_window.hpp"

#include <algorithm>
#include <tuple>

#include "ui/whole_number.hpp"

namespace vesiq::ui {

namespace {

constexpr int heading_width = 30;  // characters, each column heading
constexpr int sample_columns = 2;  // sample name, order number
constexpr int name_label_padding[2] = {4, 8};  // pixels left and right of a sample name

// Characters of a UTF-8 text (what a label's width counts), not bytes.
int characters(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

int to_int(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

std::vector<std::string> distinct_samples(const table::Table& samples) {
    const table::Column& names = samples.col("Sample Name");
    std::vector<std::string> out;
    out.reserve(samples.rows());
    for (std::size_t r = 0; r < samples.rows(); ++r) out.push_back(names.format(r));
    // std::string compares its bytes as unsigned char: character-code order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::string> make_order_list(std::vector<NumberedSample> rows) {
    std::sort(rows.begin(), rows.end(), [](const NumberedSample& a, const NumberedSample& b) {
        return std::tie(a.number, a.name) < std::tie(b.number, b.name);
    });
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (NumberedSample& r : rows) out.push_back(std::move(r.name));
    return out;
}

SampleOrderWindow::SampleOrderWindow(tk::Interp& tk, OrderParams params)
    : tk_(tk), params_(std::move(params)), frame_(tk, ".order"), samples_(distinct_samples(params_.samples)) {
    try {
        frame_.open(title, [this] { on_close(); });
        build_heading();
        build_sample_list();
        // 3.-4. The logo and Go at the right edge.
        frame_.add_logo_and_go(params_.logo, 2, [this] { on_go(); });
        frame_.set_keys(go_button());
        frame_.show();
        tk_.call("focus", go_button());
    } catch (...) {
        // No half-built window, and no command left pointing at this object.
        tear_down();
        throw;
    }
}

SampleOrderWindow::~SampleOrderWindow() { tear_down(); }

void SampleOrderWindow::tear_down() noexcept {
    frame_.destroy_window();
    list_.reset();
    frame_.delete_commands();
}

std::string SampleOrderWindow::heading_label(int column) const {
    return heading_group() + (column == 1 ? ".order" : ".sample");
}
std::string SampleOrderWindow::sample_label(std::size_t row) const {
    return list_->rows() + ".sample" + std::to_string(row);
}
std::string SampleOrderWindow::order_entry(std::size_t row) const {
    return list_->rows() + ".order" + std::to_string(row);
}

// 1. The framed column headings: "Sample Name" at the left, "Order: 1-{n}"
// at the right.
void SampleOrderWindow::build_heading() {
    tk_.call("ttk::labelframe", heading_group(), "-text", "Number samples in plotting order:", "-padding", 15);
    tk_.call("grid", heading_group(), "-row", 0, "-column", 0, "-sticky", "ew");
    tk_.call("grid", "columnconfigure", heading_group(), 1, "-weight", 1);
    const std::string texts[] = {"Sample Name", "Order: 1-" + std::to_string(samples_.size())};
    for (int i = 0; i < 2; ++i) {
        tk_.call("ttk::label", heading_label(i), "-text", texts[i], "-width", heading_width);
        tk_.call("grid", heading_label(i), "-row", 0, "-column", i == 0 ? 0 : 2, "-sticky", "w");
    }
}

// 2. The list of samples, each numbered by its place in character-code order.
void SampleOrderWindow::build_sample_list() {
    list_ = std::make_unique<ScrollList>(tk_, content() + ".list", sample_columns);
    tk_.call("grid", list_->path(), "-row", 1, "-column", 0, "-sticky", "nsew", "-pady", tk::list({10, 10}));
    tk_.call("grid", "rowconfigure", content(), 1, "-weight", 1);

    int widest = 0;
    for (const std::string& name : samples_) widest = std::max(widest, characters(name));

    numbers_.reserve(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const tk::Var& number = numbers_.emplace_back(tk_, std::to_string(i + 1));
        // As wide as the longest name, so that the fields line up (a negative
        // width is a minimum: a name of wide letters is not cut).
        tk_.call("ttk::label", sample_label(i), "-text", samples_[i], "-width", -widest);
        tk_.call("ttk::entry", order_entry(i), "-textvariable", number.name(), "-width", 6);
        list_->add_row({sample_label(i), order_entry(i)});
        tk_.call("grid", "configure", sample_label(i), "-padx",
                 tk::list({name_label_padding[0], name_label_padding[1]}));
    }
    list_->set_stretch_columns({1});
    // The headings move with the window's width; the fields follow them.
    tk_.call("bind", heading_label(1), "<Configure>", frame_.command([this] { align_fields(); }));
    list_->set_resize_handler([this] { align_fields(); });
}

// Starts the order fields below the "Order" heading when the names leave room
// for that; otherwise they start right after the longest name.
void SampleOrderWindow::align_fields() {
    const std::string& rows = list_->rows();
    if (tk_.call("winfo", "ismapped", rows) != "1" || tk_.call("winfo", "ismapped", heading_label(1)) != "1") return;
    const int order_x = to_int(tk_.call("winfo", "rootx", heading_label(1))) - to_int(tk_.call("winfo", "rootx", rows));
    int needed = 0;
    for (std::size_t i = 0; i < samples_.size(); ++i)
        needed = std::max(needed, to_int(tk_.call("winfo", "reqwidth", sample_label(i))));
    needed += name_label_padding[0] + name_label_padding[1];
    const int minsize = order_x >= needed ? order_x : 0;
    if (minsize == aligned_) return;  // nothing changed: no new layout round
    aligned_ = minsize;
    tk_.call("grid", "columnconfigure", rows, 0, "-minsize", minsize);
}

std::vector<std::string> SampleOrderWindow::order_list() const {
    std::vector<NumberedSample> rows;
    rows.reserve(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i)
        rows.push_back({read_whole_number(numbers_[i].get(), "the order number of sample '" + samples_[i] + "'"),
                        samples_[i]});
    return make_order_list(std::move(rows));
}

void SampleOrderWindow::on_go() {
    if (!open_) return;
    if (samples_.empty()) throw EntryError("there is no sample to order");
    // 1.-2. The order list; a field without a number stops here.
    std::vector<std::string> order = order_list();
    // 3. The run, on a copy of the context as it was when the window opened,
    // so that a later Go starts from the same context.
    if (!run_handler_) return;
    analysis::RunInputs inputs = params_;
    inputs.output.order = std::move(order);
    run_handler_(std::move(inputs));
}

void SampleOrderWindow::on_close() {
    if (!open_) return;
    open_ = false;
    frame_.close();
    params_ = OrderParams();
}

}  // namespace vesiq::ui
