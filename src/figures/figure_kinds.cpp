/*
 * Builds a description of each custom figure kind once, from constant parameter tables, and uses
 * it to turn entered texts into requests, to check them and to write manifest parameters. A kind's
 * ParamInfo table gives the order and the rules, and its Binding table ties each key to a request
 * member by pointer-to-member. std::visit on that member picks how a value becomes window text, is
 * read back, or becomes JSON. Default texts come from a request built on an empty table. The kinds
 * are stored in the enum's order because figure_kind indexes them by the enum's value.
 */
#include "figures/figure_kinds.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "data/color_mode.hpp"
#include "data/whole_number.hpp"
#include "figures/figure_error.hpp"

namespace vesiq::figures {

namespace {

using json = nlohmann::ordered_json;

// The most trend-line bins: about one per pixel of the widest scatter figure
// (5 inches at the highest resolution a figure may have) is more than any
// trend line can show, and far below what exhausts memory.
constexpr double most_trendline_bins = 10000;

// Each request field a table row stands for, by its type.
template <class R>
using Member = std::variant<std::string R::*, Split R::*, HistStat R::*, bool R::*, int R::*, double R::*,
                            std::optional<std::array<double, 2>> R::*, std::optional<std::array<double, 4>> R::*>;

// Every key in a kind's ParamInfo table needs one Binding row, or binding<R> throws logic_error
// the first time that key is used.
template <class R>
struct Binding {
    std::string_view key;
    Member<R> member;
};

// ---- the tables ----------------------------------------------------------------------------

const Range opacity{.low = 0, .high = 1};

// Shared by all three kinds; with no option of its own, like the metrics.
const ParamInfo split_param{.key = "split",
                            .type = ParamType::split,
                            .label = "Split Parameter:",
                            .option = "--split",
                            .metavar = "S",
                            .help = "split parameter"};
// The after_run mark here places the run's settings just before "legend" in each kind's manifest,
// since no parameter before it carries the mark.
const ParamInfo legend_param{.key = "legend",
                             .type = ParamType::check,
                             .label = "Include Legend",
                             .option = "--no-legend",
                             .help = "no legend",
                             .option_clears = true,
                             .after_run = true};
// above_low and unbounded stay false, so both 0 and 1 are accepted.
const ParamInfo alpha_param{.key = "alpha",
                            .type = ParamType::real,
                            .label = "Transparency:",
                            .option = "--alpha",
                            .metavar = "A",
                            .help = "opacity of the points or bars",
                            .range = opacity};
const ParamInfo log_param{.key = "log_scale",
                          .type = ParamType::check,
                          .label = "Log Scale?",
                          .option = "--log",
                          .help = "logarithmic scale; only values above 0"};
const ParamInfo metric_param{.key = "plotting_Stat",
                             .type = ParamType::metric,
                             .label = "Plotting Parameter:",
                             .metavar = "P",
                             .help = "plotting parameter"};

// This order is the manifest's order and the order read_request reads in, so the first bad value
// in this order is the one reported.
const ParamInfo scatter_params[] = {
    {.key = "xAx", .type = ParamType::metric, .label = "X Axis Parameter:", .metavar = "X", .help = "X axis parameter"},
    split_param,
    {.key = "yAx", .type = ParamType::metric, .label = "Y Axis Parameter:", .metavar = "Y", .help = "Y axis parameter"},
    {.key = "axes",
     .type = ParamType::limits,
     .label = "Auto-Scale Axes",
     .option = "--limits",
     .metavar = "XMIN XMAX YMIN YMAX",
     .help = "manual axis limits",
     .limit_labels = {"X Axis Min:", "X Axis Max:", "Y Axis Min:", "Y Axis Max:"},
     .auto_option = "--auto-scale"},
    alpha_param,
    legend_param,
    {.key = "trendline",
     .type = ParamType::check,
     .label = "Add Trendline",
     .option = "--trendline",
     .help = "add trend lines (mean +/- SEM per bin of X)",
     .after_run = true},
    {.key = "bins",
     .type = ParamType::whole,
     .label = "Trendline Bins:",
     .option = "--bins",
     .metavar = "N",
     .help = "trend-line bins",
     .range = Range{.low = 1, .high = most_trendline_bins},
     .after_run = true},
};
// The window's order differs from the table's; "axes" stands twice, once as its check and once as
// its entries.
const FormRow scatter_form[] = {{"xAx"},      {"split"}, {"yAx"},  {"trendline"}, {"axes", FormPart::auto_scale},
                                {"legend"},   {"bins"},  {"axes", FormPart::limit_entries}, {"alpha"}};
const Binding<ScatterRequest> scatter_bindings[] = {
    {"xAx", &ScatterRequest::xAx},         {"split", &ScatterRequest::split},   {"yAx", &ScatterRequest::yAx},
    {"axes", &ScatterRequest::axes},       {"alpha", &ScatterRequest::alpha},   {"legend", &ScatterRequest::legend},
    {"trendline", &ScatterRequest::trendline}, {"bins", &ScatterRequest::bins}};

const ParamInfo violin_params[] = {metric_param, split_param, log_param, legend_param};
const FormRow violin_form[] = {{"plotting_Stat"}, {"split"}, {"log_scale"}, {"legend"}};
const Binding<ViolinRequest> violin_bindings[] = {{"plotting_Stat", &ViolinRequest::plotting_Stat},
                                                  {"split", &ViolinRequest::split},
                                                  {"log_scale", &ViolinRequest::log_scale},
                                                  {"legend", &ViolinRequest::legend}};

// "" also maps to count, so an empty entry reads as count; choice_text writes count as "Count",
// the first text listed for it.
const ParamInfo hist_params[] = {
    metric_param,
    {.key = "stat_Type",
     .type = ParamType::choice,
     .label = "Stat Type: ",
     .option = "--stat",
     .metavar = "T",
     .help = "\"Percentage\" of each panel's clusters or \"Count\"",
     .choices = {{"Percentage", static_cast<int>(HistStat::percentage)},
                 {"Count", static_cast<int>(HistStat::count)},
                 {"", static_cast<int>(HistStat::count)}}},
    split_param,
    log_param,
    {.key = "bin_size",
     .type = ParamType::real,
     .label = "Bin Size:",
     .option = "--bin-size",
     .metavar = "B",
     .help = "histogram bin width; 30 log bins on --log",
     .range = Range{.low = 0, .above_low = true, .unbounded = true}},
    {.key = "axes",
     .type = ParamType::limits,
     .label = "Auto-Scale Axes",
     .option = "--limits",
     .metavar = "XMIN XMAX",
     .help = "manual axis limits",
     .limit_labels = {"X Axis Min:", "X Axis Max:"},
     .auto_option = "--auto-scale"},
    alpha_param,
    legend_param,
};
// Like scatter_form, "axes" appears twice; the other keys appear once each.
const FormRow hist_form[] = {{"plotting_Stat"}, {"split"},    {"stat_Type"}, {"axes", FormPart::auto_scale},
                             {"log_scale"},     {"legend"},   {"bin_size"},  {"axes", FormPart::limit_entries},
                             {"alpha"}};
const Binding<HistRequest> hist_bindings[] = {
    {"plotting_Stat", &HistRequest::plotting_Stat}, {"stat_Type", &HistRequest::stat_Type},
    {"split", &HistRequest::split},                 {"log_scale", &HistRequest::log_scale},
    {"bin_size", &HistRequest::bin_size},           {"axes", &HistRequest::axes},
    {"alpha", &HistRequest::alpha},                 {"legend", &HistRequest::legend}};

// Picked at compile time; any request type other than scatter or violin falls through to the
// histogram table.
template <class R>
std::span<const Binding<R>> bindings() {
    if constexpr (std::is_same_v<R, ScatterRequest>) return scatter_bindings;
    else if constexpr (std::is_same_v<R, ViolinRequest>) return violin_bindings;
    else return hist_bindings;
}

// ---- values as text ------------------------------------------------------------------------

// The shortest text that reads back as the same number: 100, 0.5, 10000.
std::string number_text(double v) {
    // The shortest round-trip text of any double fits well within 32 characters, so to_chars
    // cannot run out of room here.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// The choice's text for a value: the first listed for it.
std::string_view choice_text(const ParamInfo& p, int value) {
    // Returns an empty view when no text is listed for the value.
    for (const ChoiceText& c : p.choices)
        if (c.value == value) return c.text;
    return {};
}

// A request of kind R with nothing but its defaults: the run it names is empty.
template <class R>
const R& defaults() {
    // Static so the reference in the default run stays valid for the program's life.
    static const table::Table no_table;
    static const R r{.run = {.data = no_table}};
    return r;
}

template <class R>
const Binding<R>& binding(std::string_view key) {
    for (const Binding<R>& b : bindings<R>())
        if (b.key == key) return b;
    // A key without a binding is a mismatch between the tables, not bad input, hence logic_error
    // rather than ParamError.
    throw std::logic_error("no request field '" + std::string(key) + "'");
}

// The window's text of a field's value (a check: "1" or "0").
template <class R>
std::string value_text(const ParamInfo& p, const R& r) {
    return std::visit(
        [&](auto member) -> std::string {
            const auto& v = r.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) return v;
            else if constexpr (std::is_same_v<V, Split>) return v.text;
            else if constexpr (std::is_same_v<V, HistStat>) {
                // The window's default of a choice may be the empty text.
                for (const ChoiceText& c : p.choices)
                    if (c.value == static_cast<int>(v) && c.text.empty()) return "";
                return std::string(choice_text(p, static_cast<int>(v)));
            } else if constexpr (std::is_same_v<V, bool>) return v ? "1" : "0";
            else if constexpr (std::is_same_v<V, int> || std::is_same_v<V, double>) return number_text(v);
            else return v ? "0" : "1";  // limits: whether the axes scale automatically
        },
        binding<R>(p.key).member);
}

template <class R>
FigureKindInfo make_kind(FigureKindInfo k) {
    const R& d = defaults<R>();
    for (const ParamInfo& p : k.params) {
        k.default_texts.push_back(value_text(p, d));
        // The requires-expression compiles this block only for requests with an axes field:
        // scatter and histogram, not violin.
        if constexpr (requires { d.axes; })
            if (p.type == ParamType::limits) {
                // With default limits, their numbers become the entries' defaults; without, one
                // empty text per label: four for scatter, two for histogram.
                if (d.axes)
                    for (double v : *d.axes) k.limit_default_texts.push_back(number_text(v));
                else
                    k.limit_default_texts.resize(p.limit_labels.size());
            }
    }
    return k;
}

const std::vector<FigureKindInfo>& all_kinds() {
    static const std::vector<FigureKindInfo> kinds = [] {
        std::vector<FigureKindInfo> k;
        // Pushed in the enum's order scatter, violin, histogram; figure_kind indexes this vector
        // by the enum value, so reordering breaks lookups.
        k.push_back(make_kind<ScatterRequest>({.kind = FigureKind::scatter,
                                               .word = "--scatter",
                                               .routine = "scatters",
                                               .operands = "two plotting parameters, X and Y",
                                               .title = "Scatter Plot Generator",
                                               .caption = "Enter parameters to generate scatterplot",
                                               .viewer_title = "Custom Scatter Plot",
                                               .summary = "one scatter plot per sample, Y against X",
                                               .splits = SplitListKind::scatter,
                                               .params = scatter_params,
                                               .form = scatter_form}));
        k.push_back(make_kind<ViolinRequest>({.kind = FigureKind::violin,
                                              .word = "--violin",
                                              .routine = "violin",
                                              .operands = "a plotting parameter",
                                              .title = "Violin Plot Generator",
                                              .caption = "Enter parameters to generate violin plot",
                                              .viewer_title = "Custom Violin Plot",
                                              .summary = "violins of P per sample",
                                              .splits = SplitListKind::violin_or_histogram,
                                              .params = violin_params,
                                              .form = violin_form}));
        k.push_back(make_kind<HistRequest>({.kind = FigureKind::histogram,
                                            .word = "--hist",
                                            .routine = "hists",
                                            .operands = "a plotting parameter",
                                            .title = "Histogram Generator",
                                            .caption = "Enter parameters to generate histograms",
                                            .viewer_title = "Custom Histogram",
                                            .summary = "histogram panels of P per sample",
                                            .splits = SplitListKind::violin_or_histogram,
                                            .params = hist_params,
                                            .form = hist_form}));
        return k;
    }();
    return kinds;
}

// ---- reading entered values ----------------------------------------------------------------

std::string range_rule(const Range& r, bool whole) {
    const std::string what = whole ? "a whole number" : "a number";
    // Worked wordings: bins gives "a whole number from 1 to 10000", alpha "a number from 0 to 1",
    // bin_size "a number above 0".
    if (r.unbounded) return what + (r.above_low ? " above " : " of at least ") + number_text(r.low);
    return what + " from " + number_text(r.low) + " to " + number_text(r.high);
}

bool in_range(const Range& r, double v) {
    // Written as negated comparisons so a NaN fails both tests and is refused.
    if (r.above_low ? !(v > r.low) : !(v >= r.low)) return false;
    // The high end is inclusive: alpha 1 passes, 1.01 fails.
    return r.unbounded || v <= r.high;
}

// entry is the limit's index, carried into the error so the window can name the right entry; it is
// 0 elsewhere.
double read_number(const ParamInfo& p, std::size_t entry, std::string_view text, bool whole) {
    double value = 0;
    if (whole) {
        const std::optional<std::int64_t> n = data::parse_whole_number(text);
        // An unreadable text is reported with the full range rule, e.g. "bins needs a whole number
        // from 1 to 10000, not 'abc'".
        if (!n) throw ParamError(p, entry, p.range ? range_rule(*p.range, true) : "a whole number", text);
        value = static_cast<double>(*n);
    } else {
        const std::optional<double> x = data::parse_real_number(text);
        if (!x) throw ParamError(p, entry, p.range ? range_rule(*p.range, false) : "a number", text);
        value = *x;
    }
    // The range is checked after parsing, so bins "0" parses but fails here as below 1.
    if (p.range && !in_range(*p.range, value)) throw ParamError(p, entry, range_rule(*p.range, whole), text);
    return value;
}

}  // namespace

std::string accepted_values(const ParamInfo& p) {
    switch (p.type) {
        case ParamType::whole: return p.range ? range_rule(*p.range, true) : "a whole number";
        case ParamType::real: return p.range ? range_rule(*p.range, false) : "a number";
        // Limits carry no range, so any number is accepted for them.
        case ParamType::limits: return "a number";
        case ParamType::choice: {
            std::string listed;
            for (const ChoiceText& c : p.choices)
                if (!c.text.empty()) listed += (listed.empty() ? "'" : " or '") + std::string(c.text) + "'";
            return listed;
        }
        // Metrics, splits and checks have no wording of their own and give "".
        default: return "";
    }
}

namespace {

template <class R>
void read_into(R& r, const ParamInfo& p, const Entered& e) {
    std::visit(
        [&](auto member) {
            auto& v = r.*member;
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                v = e.text;
            } else if constexpr (std::is_same_v<V, Split>) {
                v = parse_split(e.text);
            } else if constexpr (std::is_same_v<V, HistStat>) {
                // Exact, case-sensitive match against every listed text, "" included.
                for (const ChoiceText& c : p.choices)
                    if (c.text == e.text) {
                        v = static_cast<HistStat>(c.value);
                        return;
                    }
                throw ParamError(p, 0, accepted_values(p), e.text);
            } else if constexpr (std::is_same_v<V, bool>) {
                v = e.on;
            } else if constexpr (std::is_same_v<V, int>) {
                // Only bins reads as int; its range 1 to 10000 is checked inside read_number
                // before the cast, so the value fits.
                v = static_cast<int>(read_number(p, 0, e.text, true));
            } else if constexpr (std::is_same_v<V, double>) {
                v = read_number(p, 0, e.text, false);
            } else {
                // Axis limits: none when they scale from the data; the entries are not read then.
                if (e.on) {
                    // With auto-scale on, the limit entries are ignored even if filled.
                    v.reset();
                    return;
                }
                typename V::value_type limits{};
                // A wrong count comes from the front end, not the user, so it is a logic_error
                // rather than a ParamError.
                if (e.limits.size() != limits.size())
                    throw std::logic_error("limits of '" + std::string(p.key) + "': wrong count");
                // Each entry is checked in order; the first bad one throws, carrying its index i.
                for (std::size_t i = 0; i < limits.size(); ++i) limits[i] = read_number(p, i, e.limits[i], false);
                v = limits;
            }
        },
        binding<R>(p.key).member);
}

template <class R>
FigureKind kind_of() {
    if constexpr (std::is_same_v<R, ScatterRequest>) return FigureKind::scatter;
    else if constexpr (std::is_same_v<R, ViolinRequest>) return FigureKind::violin;
    else return FigureKind::histogram;
}

// ---- the manifest --------------------------------------------------------------------------

template <class R>
json manifest_of(const R& r) {
    // The run's fields go in once: just before the first after_run parameter, or at the end if
    // none has the mark. Scatter comes out as xAx, split, yAx, axes, alpha, the run's fields,
    // legend, trendline, bins.
    const FigureKindInfo& kind = figure_kind(kind_of<R>());
    json out = json::object();
    bool run_written = false;
    const auto write_run = [&] {
        out["resolution_dpi"] = r.run.output.resolution_dpi;
        out["path"] = r.run.output.folder;
        out["color_mode"] = data::color_mode_text(r.run.output.color_mode);
        out["svg"] = r.run.output.svg;
        // No sample order is written as null, not omitted.
        out["order"] = r.run.output.order ? json(*r.run.output.order) : json(nullptr);
        run_written = true;
    };
    for (const ParamInfo& p : kind.params) {
        if (p.after_run && !run_written) write_run();
        std::visit(
            [&](auto member) {
                const auto& v = r.*member;
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Split>) out[std::string(p.key)] = v.text;
                else if constexpr (std::is_same_v<V, HistStat>) out[std::string(p.key)] = choice_text(p, static_cast<int>(v));
                else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, bool> ||
                                   std::is_same_v<V, int> || std::is_same_v<V, double>)
                    out[std::string(p.key)] = v;
                else out[std::string(p.key)] = v ? json(*v) : json(nullptr);
            },
            binding<R>(p.key).member);
    }
    if (!run_written) write_run();
    return out;
}

}  // namespace

// Linear search over the kind's parameters; an unknown key is a programming error and names the
// kind's word in the message.
std::size_t FigureKindInfo::index(std::string_view key) const {
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].key == key) return i;
    throw std::logic_error("no parameter '" + std::string(key) + "' of " + std::string(word));
}

// Correct only while all_kinds keeps the enum's order.
const FigureKindInfo& figure_kind(FigureKind kind) { return all_kinds()[static_cast<std::size_t>(kind)]; }

std::optional<FigureKind> figure_kind_of_word(std::string_view word) {
    for (const FigureKindInfo& k : all_kinds())
        if (k.word == word) return k.kind;
    return std::nullopt;
}

// most counts bytes; text[cut] exists because the text is longer than most. A byte of the form
// 10xxxxxx continues a UTF-8 character, so stepping back over such bytes cuts before a character,
// never inside one. With most 40 and a three-byte character starting at byte 39, cut becomes 39.
std::string shortened(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    std::size_t cut = most;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    return std::string(text.substr(0, cut)) + "\u2026";
}

// what() names the parameter by its key; message_for lets a front end substitute its label or
// option with the same wording.
ParamError::ParamError(const ParamInfo& param, std::size_t entry, std::string rule, std::string_view text)
    : std::runtime_error(std::string(param.key) + " needs " + rule + ", not '" + shortened(text) + "'"),
      param_(&param),
      entry_(entry),
      rule_(std::move(rule)),
      text_(shortened(text)) {}

std::string ParamError::message_for(std::string_view name) const {
    return std::string(name) + " needs " + rule_ + ", not '" + text_ + "'";
}

std::string ParamError::label_name() const {
    // at throws out_of_range if entry is past the limit labels.
    std::string_view label = param_->type == ParamType::limits ? param_->limit_labels.at(entry_) : param_->label;
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.remove_suffix(1);
    return "\"" + std::string(label) + "\"";
}

template <class R>
R read_request(const EnteredValues& entered, const CustomRun& run) {
    // The run is copied into the request: the table by reference, the settings by value.
    R out{.run = run};  // every other field at its default
    for (const ParamInfo& p : figure_kind(kind_of<R>()).params)
        if (const auto it = entered.find(p.key); it != entered.end()) read_into(out, p, it->second);
    return out;
}

// Explicitly instantiated here because the template's body lives in this file; only these three
// request types can be read.
template ScatterRequest read_request<ScatterRequest>(const EnteredValues&, const CustomRun&);
template ViolinRequest read_request<ViolinRequest>(const EnteredValues&, const CustomRun&);
template HistRequest read_request<HistRequest>(const EnteredValues&, const CustomRun&);

void check_values(FigureKind kind, const EnteredValues& all) {
    // The metrics and the split are the run's to check: they name its columns.
    EnteredValues entered = all;
    for (const ParamInfo& p : figure_kind(kind).params)
        if (p.type == ParamType::metric || p.type == ParamType::split) entered.erase(std::string(p.key));
    switch (kind) {
        // Read against the default run with its empty table and the result discarded; only a
        // thrown ParamError matters.
        case FigureKind::scatter: read_request<ScatterRequest>(entered, defaults<ScatterRequest>().run); return;
        case FigureKind::violin: read_request<ViolinRequest>(entered, defaults<ViolinRequest>().run); return;
        case FigureKind::histogram: read_request<HistRequest>(entered, defaults<HistRequest>().run); return;
    }
}

// One overload per request type, each forwarding to the template so the manifest's order follows
// that kind's table.
json manifest_parameters(const ScatterRequest& request) { return manifest_of(request); }
json manifest_parameters(const ViolinRequest& request) { return manifest_of(request); }
json manifest_parameters(const HistRequest& request) { return manifest_of(request); }

}  // namespace vesiq::figures
