#pragma once
// The custom figure kinds as data. Each kind (scatter, violin, histogram) has
// one parameter table: every parameter's request field, its label in the plot
// parameter window, its vesiq-batch option, its kind of value and the values
// it accepts. The request struct's member initialisers are the defaults. From
// the table come the windows' forms, vesiq-batch's options and help, the
// validation with its wording, and the figure manifest's parameters.
//
//   const FigureKindInfo& k = figure_kind(FigureKind::scatter);
//   Entered typed = {{"xAx", {.text = "Diameter (nm)"}}, {"bins", {.text = "1e9"}}};
//   read_request<ScatterRequest>(typed, run);   // ParamError: "bins" ... from 1 to 10000
//
// Adding a parameter to a figure: a field in its request struct, one row in
// its table (figure_kinds.cpp), and the drawing code that reads the field.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "figures/hists.hpp"
#include "figures/scatters.hpp"
#include "figures/split.hpp"
#include "figures/violin.hpp"

#include <nlohmann/json.hpp>

namespace vesiq::figures {

enum class FigureKind { scatter, violin, histogram };
inline constexpr FigureKind figure_kinds[] = {FigureKind::scatter, FigureKind::violin, FigureKind::histogram};

enum class ParamType {
    metric,  // a plotting parameter: a column of the cluster table
    split,   // the split parameter
    choice,  // one of a listed set of texts
    check,   // on or off
    whole,   // a whole number; a decimal is cut toward zero
    real,    // a real number
    limits,  // axis limits: an "Auto-Scale Axes" check and one real entry per limit
};

// The values a number accepts.
struct Range {
    double low = 0;
    double high = 0;
    bool above_low = false;    // low itself is refused ("above 0")
    bool unbounded = false;    // no high end
};

// One text of a choice and the value it stands for. The first text listed
// for a value is the one written for it; "" may stand for a value too.
struct ChoiceText {
    std::string_view text;
    int value;
};

// What every parameter of every kind tells, whatever its request.
struct ParamInfo {
    std::string_view key = {};     // the request field; the parameter's name in the figure manifest
    ParamType type = ParamType::check;
    std::string_view label = {};   // the window's row label or check box text; limits: the auto-scale check
    std::string_view option = {};  // vesiq-batch's option; "" for a PLOT's operand (the metrics)
    std::string_view metavar = {}; // the option's value in the help ("N"); limits: their names
    std::string_view help = {};    // the option's line in the help, without the default
    std::optional<Range> range = std::nullopt;           // whole and real
    std::vector<ChoiceText> choices = {};                 // choice
    std::vector<std::string_view> limit_labels = {};      // limits: one entry label per limit
    std::string_view auto_option = {};                    // limits: the option that scales from the data
    bool option_clears = false;  // check: the option turns it off ("--no-legend")
    bool after_run = false;      // in the manifest, written after what the run gives every figure
};

// Where each parameter stands in the window, top to bottom: a limits
// parameter stands twice, its check with the check boxes and its entries with
// the entries.
enum class FormPart { whole, auto_scale, limit_entries };
struct FormRow {
    std::string_view key;
    FormPart part = FormPart::whole;
};

struct FigureKindInfo {
    FigureKind kind;
    std::string_view word;      // vesiq-batch's PLOT word: "--scatter"
    std::string_view routine;   // the figure routine: "scatters"
    std::string_view operands;  // what the word needs: "two plotting parameters, X and Y"
    std::string_view title;     // the window's title
    std::string_view caption;   // the window's caption
    std::string_view viewer_title;  // the title of the viewer its Plot opens
    std::string_view summary;   // what one PLOT of it draws, for the help
    SplitListKind splits;       // which split list it offers
    std::span<const ParamInfo> params;  // in the request's (and the manifest's) order
    std::span<const FormRow> form;      // in the window's order
    // Per parameter, the window's text of its default (a check, and the
    // auto-scale check of limits: "1" or "0"), from the request's defaults.
    std::vector<std::string> default_texts = {};
    std::vector<std::string> limit_default_texts = {};  // the limit entries' defaults

    std::size_t index(std::string_view key) const;
};

const FigureKindInfo& figure_kind(FigureKind kind);
// The kind of a PLOT word ("--violin"), or none.
std::optional<FigureKind> figure_kind_of_word(std::string_view word);

// What a front end collected for one parameter: the text typed or given,
// a check's state (limits: whether the axes scale automatically), the limit
// entries. A parameter that is absent from Entered takes its default.
struct Entered {
    std::string text = {};
    bool on = false;
    std::vector<std::string> limits = {};
};
using EnteredValues = std::map<std::string, Entered, std::less<>>;

// A value a parameter does not accept. The wording is the same in the window
// and in vesiq-batch; each names the parameter its own way (the label, the
// option): message_for(name).
class ParamError : public std::runtime_error {
public:
    ParamError(const ParamInfo& param, std::size_t entry, std::string rule, std::string_view text);
    const ParamInfo& param() const { return *param_; }
    std::size_t entry() const { return entry_; }  // limits: which entry
    const std::string& rule() const { return rule_; }
    // "{name} needs {rule}, not '{text}'": a long text is cut with "…".
    std::string message_for(std::string_view name) const;
    // The window's name of the parameter: its label (the limit entry's label)
    // in quotes, without the closing colon.
    std::string label_name() const;

private:
    const ParamInfo* param_;
    std::size_t entry_;
    std::string rule_;
    std::string text_;
};

// What a number or choice parameter accepts, in words: "a whole number from
// 1 to 10000", "a number above 0", "'Percentage' or 'Count'"; "" for others.
std::string accepted_values(const ParamInfo& param);

// A front end's text cut to one short line for a message: "abc…".
std::string shortened(std::string_view text, std::size_t most = 40);

// The request with every entered value read and checked, the others at
// their defaults. Metrics and splits are checked against the run's choices
// elsewhere (analysis::check_choices), as they need the run. Throws
// ParamError.
template <class Request>
Request read_request(const EnteredValues& entered, const CustomRun& run);

// The same checks without a run, of every value but the metrics and the
// split (they name the run's columns): what vesiq-batch does before any file
// is touched, and every Plot before it looks at the run. Throws ParamError.
void check_values(FigureKind kind, const EnteredValues& entered);

// The figure manifest's "parameters": the request's fields in table order,
// with what the run gives every custom figure written before the first field
// marked after_run.
nlohmann::ordered_json manifest_parameters(const ScatterRequest& request);
nlohmann::ordered_json manifest_parameters(const ViolinRequest& request);
nlohmann::ordered_json manifest_parameters(const HistRequest& request);

}  // namespace vesiq::figures
