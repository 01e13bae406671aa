/*
 * Draws the SuperPlots: one panel per quantity in a grid, each showing every sample's
 * field-of-view values as a swarm coloured by lane, the lane means beside the sample's centre, and
 * the sample mean with its confidence interval. Pairs with stars get brackets, stacked by
 * stack_brackets and drawn by BracketArtist in display points above the panel's values; their
 * heights are found first, since they set each row's height. After layout each panel's y limit is
 * raised so the fixed bracket room fits. DrawnSuperPlots records every mark; stage_superplots
 * stages figure and table, superplots also commits them.
 */
#include "figures/superplots.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>

#include "figures/colours.hpp"
#include "figures/figure_error.hpp"
#include "figures/figure_size.hpp"
#include "figures/sample_order.hpp"
#include "plot/axes.hpp"
#include "plot/renderer.hpp"
#include "plot/text.hpp"

namespace vesiq::figures {

namespace {

// Fills the columns a row does not use, such as the interval of a point or the p of a non-bracket
// row.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Bracket geometry, in points: the legs hang down from the bar; the stars
// stand on it; one height of brackets takes `bracket_step`.
constexpr double bracket_leg = 3;
constexpr double bracket_text_gap = 1;
constexpr double bracket_font = 10;
constexpr double bracket_step = 17;     // leg + gap + the stars' box (about 10 pt) + air
constexpr double bracket_base_gap = 8;  // between the highest value and the first bracket's legs
constexpr double bracket_inset = 0.06;  // category units the ends keep from the sample's centre

// Marker sizes of the swarm points and of the lane means.
constexpr double fov_size = 4;
constexpr double lane_mean_size = 10;
constexpr double panel_height_in = 2.6;  // without brackets

// Ends in category units, already inset; level is the height index from stack_brackets; stars is
// the text above the bar.
struct Bracket {
    double x0, x1;
    std::size_t level;
    std::string stars;
};

// The brackets, drawn in display points above a value line (the highest value
// of the panel and its margin): level L has its bar L steps above the first.
class BracketArtist final : public plot::Artist {
public:
    BracketArtist(std::vector<Bracket> brackets, double base, plot::Color color)
        : Artist(6), brackets_(std::move(brackets)), base_(base), color_(color) {}

    // Adds no data bounds, so brackets never stretch the y axis; their room comes from raising the
    // y limit after layout.
    void add_bounds(plot::DataBounds&) const override {}

    void draw(plot::Renderer& renderer, const plot::DataTransform& t) const override {
        const plot::Stroke stroke{.color = color_, .width = 1, .cap = plot::Cap::butt, .join = plot::Join::miter};
        // Level 0's bar lies the gap plus one leg above the value line, so its legs end
        // bracket_base_gap points above it.
        const double first = t.y(base_) - bracket_base_gap - bracket_leg;  // display y grows downwards
        for (const Bracket& b : brackets_) {
            // Each level is one step higher: level 2 sits 34 points above level 0.
            const double y = first - static_cast<double>(b.level) * bracket_step;
            const double x0 = t.x(b.x0), x1 = t.x(b.x1);
            // An upside-down U: down to the left leg's end, across, down to the right leg's end.
            const plot::Point leg[] = {{x0, y + bracket_leg}, {x0, y}, {x1, y}, {x1, y + bracket_leg}};
            renderer.stroke_polyline(leg, stroke);
            // The stars are centred over the bar, their bottom 1 point above it.
            renderer.draw_text(plot::place_text(b.stars, {.size = bracket_font, .color = color_},
                                                {(x0 + x1) / 2, y - bracket_text_gap}, plot::HAlign::center,
                                                plot::VAlign::bottom));
        }
    }

    // Each bracket's box runs from its leg ends up one full step, covering bar and stars, so the
    // layout can account for them.
    void add_obstacles(const plot::DataTransform& t, plot::Obstacles& out) const override {
        const double first = t.y(base_) - bracket_base_gap - bracket_leg;
        for (const Bracket& b : brackets_) {
            const double y = first - static_cast<double>(b.level) * bracket_step;
            out.boxes.push_back({t.x(b.x0), y - bracket_step + bracket_leg, t.x(b.x1), y + bracket_leg});
        }
    }

private:
    std::vector<Bracket> brackets_;
    double base_;
    plot::Color color_;
};

// Records every drawn mark column by column; with `on` false every call returns at once and
// table() gives empty columns.
class DrawnSuperPlots {
public:
    explicit DrawnSuperPlots(bool on) : on_(on) {}
    // low and high stay NaN for marks without an interval; the pair columns are padded too, so all
    // eleven columns keep the same length.
    void add(const std::string& quantity, const std::string& sample, const char* mark, const std::string& lane,
             double value, double low = nan, double high = nan) {
        if (!on_) return;
        quantity_.push_back(quantity);
        sample_.push_back(sample);
        mark_.push_back(mark);
        lane_.push_back(lane);
        value_.push_back(value);
        low_.push_back(low);
        high_.push_back(high);
        other_.push_back("");
        p_.push_back(nan);
        stars_.push_back("");
        level_.push_back(nan);
    }
    // Adds an ordinary row with mark "Bracket" and a NaN value, then overwrites that last row's
    // pair fields.
    void bracket(const std::string& quantity, const std::string& a, const std::string& b, double p,
                 const std::string& stars, std::size_t level) {
        if (!on_) return;
        add(quantity, a, "Bracket", "", nan);
        other_.back() = b;
        p_.back() = p;
        stars_.back() = stars;
        level_.back() = static_cast<double>(level);
    }
    table::Table table() {
        std::vector<table::Column> c;
        c.push_back(table::Column::text("Quantity", std::move(quantity_)));
        c.push_back(table::Column::text(sample_name_column, std::move(sample_)));
        c.push_back(table::Column::text("Mark", std::move(mark_)));
        c.push_back(table::Column::text("Lane", std::move(lane_)));
        c.push_back(table::Column::real("Value", std::move(value_)));
        c.push_back(table::Column::real("CI Low", std::move(low_)));
        c.push_back(table::Column::real("CI High", std::move(high_)));
        c.push_back(table::Column::text("Sample B", std::move(other_)));
        c.push_back(table::Column::real("Welch p Holm", std::move(p_)));
        c.push_back(table::Column::text("Stars", std::move(stars_)));
        c.push_back(table::Column::real("Bracket Height", std::move(level_)));
        return table::Table(std::move(c));
    }

private:
    bool on_;
    std::vector<std::string> quantity_, sample_, mark_, lane_, other_, stars_;
    std::vector<double> value_, low_, high_, p_, level_;
};

// Lane j of m within its sample: a place beside the sample's centre.
double lane_offset(std::size_t j, std::size_t m) {
    // One lane sits at the centre. Three lanes: spread min(0.5, 0.24) = 0.24, offsets -0.12, 0,
    // 0.12; six or more lanes share a spread of 0.5.
    if (m < 2) return 0;
    const double spread = std::min(0.5, 0.12 * static_cast<double>(m - 1));
    return -spread / 2 + spread * static_cast<double>(j) / static_cast<double>(m - 1);
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace

std::string significance_stars(double p) {
    // Written as !(p < 0.05) so a NaN p also gives no stars. Examples: 0.0004 gives "***", 0.004
    // "**", 0.02 "*".
    if (!(p < 0.05)) return "";
    if (p < 0.001) return "***";
    if (p < 0.01) return "**";
    return "*";
}

// Greedy stacking: narrowest spans first, ties by left end, each at the lowest height where it
// overlaps no bracket already there. Spans meeting at one sample share a height, as the overlap
// test is strict: pairs 0-1, 1-2, 0-2 get levels 0, 0, 1. Levels are returned in input order.
std::vector<std::size_t> stack_brackets(std::span<const SuperPlotPair> brackets) {
    std::vector<std::size_t> order(brackets.size());
    std::iota(order.begin(), order.end(), 0);
    const auto lo = [&](std::size_t i) { return std::min(brackets[i].a, brackets[i].b); };
    const auto hi = [&](std::size_t i) { return std::max(brackets[i].a, brackets[i].b); };
    // Stable, so equal spans keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
        const std::size_t wi = hi(i) - lo(i), wj = hi(j) - lo(j);
        return wi != wj ? wi < wj : lo(i) < lo(j);
    });
    std::vector<std::size_t> level(brackets.size(), 0);
    std::vector<std::vector<std::size_t>> at;  // the brackets placed at each height
    for (std::size_t i : order) {
        std::size_t h = 0;
        // Always ends: a newly added, empty height is free.
        for (;; ++h) {
            if (h == at.size()) at.emplace_back();
            const bool free = std::none_of(at[h].begin(), at[h].end(),
                                           [&](std::size_t k) { return lo(i) < hi(k) && lo(k) < hi(i); });
            if (free) break;
        }
        at[h].push_back(i);
        level[i] = h;
    }
    return level;
}

plot::Figure superplots_figure(const SuperPlotRequest& request, table::Table* drawn) {
    const std::size_t n = request.samples.size();
    if (n == 0 || request.panels.empty()) throw FigureError("the SuperPlots have no sample to show");
    // Past superplot_bracket_samples samples no bracket is drawn and the x label points to the
    // workbook instead.
    const bool with_brackets = n <= superplot_bracket_samples;

    // Brackets of every panel first: their heights decide the panels' sizes.
    const double panel_width_in = std::max(3.0, 0.6 * static_cast<double>(n) + 1.5);
    const std::size_t panels = request.panels.size();
    // Narrow panels side by side, up to a row about 16 inches wide.
    const std::size_t cols = std::clamp<std::size_t>(static_cast<std::size_t>(16 / panel_width_in), 1,
                                                     std::min<std::size_t>(panels, 4));
    // Example: 5 samples make 4.5-inch panels, 16 / 4.5 gives 3 columns, and 7 panels then need 3
    // rows.
    const std::size_t rows = (panels + cols - 1) / cols;

    // Brackets of every panel first: their heights decide the rows' heights.
    std::vector<std::vector<SuperPlotPair>> shown(panels);
    std::vector<std::vector<std::size_t>> levels(panels);
    // Each row starts at the bare panel height and takes its tallest panel's need.
    std::vector<double> ratios(rows, panel_height_in);
    for (std::size_t q = 0; q < panels; ++q) {
        if (with_brackets)
            for (const SuperPlotPair& p : request.panels[q].pairs)
                if (!significance_stars(p.p).empty()) shown[q].push_back(p);
        levels[q] = stack_brackets(shown[q]);
        const std::size_t heights = levels[q].empty() ? 0 : *std::max_element(levels[q].begin(), levels[q].end()) + 1;
        // Example: brackets up to level 1 are two heights, 2 × 17 + 8 = 42 points, about 0.58
        // inch, so the row ratio is about 3.18.
        ratios[q / cols] = std::max(ratios[q / cols], panel_height_in + (static_cast<double>(heights) * bracket_step +
                                                                         bracket_base_gap) / 72);
    }

    std::size_t longest = 0;
    for (const std::string& s : request.samples) longest = std::max(longest, s.size());
    // Names longer than long_name_limit turn to 90 degrees and get 2 inches; the workbook note
    // line adds 0.3 inch.
    const bool tall = longest > long_name_limit;
    const double rotation = tall ? 90 : 45;
    const double label_room_in = (tall ? 2.0 : 1.0) + (with_brackets ? 0 : 0.3);  // names, the note line
    double height_in = 0.2;
    // Each row adds its ratio, its label room and 0.4 inch, on top of a 0.2-inch margin.
    for (double r : ratios) height_in += r + label_room_in + 0.4;
    const double width_in = panel_width_in * static_cast<double>(cols) + 0.3;

    const plot::Style style = figure_style(request.color_mode);
    plot::Figure fig({.width_in = width_in,
                      .height_in = height_in,
                      .dpi = static_cast<double>(request.resolution_dpi),
                      .style = &style});
    fig.set_grid({.rows = static_cast<int>(rows), .cols = static_cast<int>(cols), .height_ratios = ratios});
    const plot::Color contrast(contrast_colour(request.color_mode));
    DrawnSuperPlots record(drawn != nullptr);

    std::size_t most_lanes = 0;
    for (const SuperPlotPanel& panel : request.panels)
        for (const SuperPlotSample& s : panel.samples) most_lanes = std::max(most_lanes, s.lanes.size());
    // Colours go by lane index, so lane 0 of every sample and panel shares one colour; at least
    // one colour is asked for even when no sample has lanes.
    const std::vector<std::string> lane_hex = cycled_colours(std::max<std::size_t>(most_lanes, 1), request.palettes.sample);
    std::vector<plot::Color> lane_colour(lane_hex.begin(), lane_hex.end());

    std::vector<plot::Axes*> axes;
    // NaN marks a panel with no finite value: it gets no y limit, no brackets, and the fitting
    // passes skip it.
    std::vector<double> value_top(request.panels.size(), nan);
    for (std::size_t q = 0; q < request.panels.size(); ++q) {
        const SuperPlotPanel& panel = request.panels[q];
        // Each panel must list the samples in the order of request.samples, since index s also
        // picks the sample's name.
        if (panel.samples.size() != n) throw FigureError("the SuperPlots panel '" + panel.quantity + "' lacks samples");
        plot::Axes& ax = fig.add_axes({.row = static_cast<int>(q / cols), .col = static_cast<int>(q % cols)});
        axes.push_back(&ax);

        std::vector<double> fx, fy, lx, ly, cx, cy, below, above;
        std::vector<plot::Color> fc, lc;
        std::vector<plot::Segment> mean_lines;
        // Only finite values reach the range, the interval ends included.
        double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
        const auto seen = [&](double v) {
            if (!finite(v)) return;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        };
        for (std::size_t s = 0; s < n; ++s) {
            const SuperPlotSample& sample = panel.samples[s];
            const double x = static_cast<double>(s);
            for (std::size_t j = 0; j < sample.lanes.size(); ++j) {
                const SuperPlotLane& lane = sample.lanes[j];
                for (double v : lane.fov_values) {
                    fx.push_back(x);
                    fy.push_back(v);
                    fc.push_back(lane_colour[j]);
                    seen(v);
                    record.add(panel.quantity, request.samples[s], "FOV", lane.lane, v);
                }
                // Lane means are spread beside the centre; the FOV points stay at the centre and
                // the swarm spreads them.
                lx.push_back(x + lane_offset(j, sample.lanes.size()));
                ly.push_back(lane.mean);
                lc.push_back(lane_colour[j]);
                seen(lane.mean);
                record.add(panel.quantity, request.samples[s], "Lane Mean", lane.lane, lane.mean);
            }
            record.add(panel.quantity, request.samples[s], "Sample Mean", "", sample.mean, sample.ci_low,
                       sample.ci_high);
            // The mean line spans 0.25 category units each side and is drawn even without an
            // interval.
            if (finite(sample.mean)) mean_lines.push_back({x - 0.25, sample.mean, x + 0.25, sample.mean});
            // The interval needs all three values finite; the error bars take distances from the
            // mean, so they may be uneven.
            if (finite(sample.mean) && finite(sample.ci_low) && finite(sample.ci_high)) {
                cx.push_back(x);
                cy.push_back(sample.mean);
                below.push_back(sample.mean - sample.ci_low);
                above.push_back(sample.ci_high - sample.mean);
                seen(sample.ci_low);
                seen(sample.ci_high);
            }
        }
        ax.swarm(fx, fy, {.colors = fc, .size = fov_size, .alpha = 0.75, .edge_width = 0, .width = 0.8, .zorder = 3});
        ax.scatter(lx, ly,
                   {.colors = lc, .size = lane_mean_size, .edge_color = contrast, .edge_width = 1, .zorder = 4});
        ax.error_bars(cx, cy, below, above, {.color = contrast, .line_width = 1, .cap_size = 5, .zorder = 5});
        ax.segments(mean_lines, {.color = contrast, .width = 2, .zorder = 5});

        std::vector<Bracket> brackets;
        for (std::size_t k = 0; k < shown[q].size(); ++k) {
            const SuperPlotPair& p = shown[q][k];
            // Ordered for drawing only; the record keeps p.a and p.b as given.
            const std::size_t a = std::min(p.a, p.b), b = std::max(p.a, p.b);
            brackets.push_back({static_cast<double>(a) + bracket_inset, static_cast<double>(b) - bracket_inset,
                                levels[q][k], significance_stars(p.p)});
            record.bracket(panel.quantity, request.samples[p.a], request.samples[p.b], p.p, brackets.back().stars,
                           levels[q][k]);
        }

        ax.set_title(panel.quantity);
        ax.set_x_categories(request.samples, {.half_unit_limits = true});
        ax.set_xtick_rotation(rotation);
        if (!with_brackets)
            ax.set_xlabel("Pairs of samples: see the \"Pairwise\" sheet of the Sample Statistics workbook");
        // Values that never go below 0 (counts, percentages) are shown from 0.
        if (finite(lowest)) {
            // Examples: values 2 to 12 give 0 to 12.6; values -4 to 6 give -4.5 to 6.525; a single
            // value 5 gives 0 to 5.25.
            const double range = highest > lowest ? highest - lowest : std::max(std::abs(highest), 1.0);
            const double bottom = lowest >= 0 ? 0 : lowest - 0.05 * range;
            value_top[q] = highest + 0.05 * (highest - bottom > 0 ? highest - bottom : range);
            ax.set_ylim(bottom, value_top[q]);
        }
        // Brackets need a value line to stand on.
        if (!brackets.empty() && finite(value_top[q]))
            ax.add(std::make_unique<BracketArtist>(std::move(brackets), value_top[q], contrast));
    }
    // Taken before the layout, which changes no recorded value.
    if (drawn) *drawn = record.table();

    // The room above the values for the brackets is fixed in points, so the
    // top of each panel follows from the panel's height once laid out.
    fig.tight_layout();
    // Two passes, since each tight_layout can change the panel heights the scaling used; each pass
    // starts again from value_top, so the raise does not compound.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<plot::AxesLayout> layouts = fig.layouts();
        for (std::size_t q = 0; q < axes.size(); ++q) {
            if (!finite(value_top[q])) continue;
            std::size_t heights = 0;
            for (std::size_t l : levels[q]) heights = std::max(heights, l + 1);
            if (heights == 0) continue;
            // The bracket room in points: base gap, one step per height and 2 points more.
            const double room = bracket_base_gap + static_cast<double>(heights) * bracket_step + 2;
            const double h = layouts.at(q).area.height();
            const double bottom = axes[q]->ylim().min;
            // A panel not over 20 points taller than the room keeps its limits and its brackets
            // may overrun the top.
            if (!(h > room + 20)) continue;
            // Example: values 0 to 10, a panel 200 points high and 44 of room give 10 / 156 ≈
            // 0.064 per point and a top near 12.82, so the top 44 points lie above the values.
            const double per_point = (value_top[q] - bottom) / (h - room);
            axes[q]->set_ylim(bottom, value_top[q] + room * per_point);
        }
        fig.tight_layout();
    }
    return fig;
}

void stage_superplots(StagedFiles& out, const SuperPlotRequest& request, const std::string& folder) {
    table::Table drawn;
    const plot::Figure fig = superplots_figure(request, &drawn);
    // Figure first, then its table, so commit puts the image files before the CSV.
    out.add_figure(fig, folder, superplots_name, request.svg, {});
    out.add_data(std::move(drawn), folder, superplots_name);
}

std::string superplots(const SuperPlotRequest& request, const std::string& folder) {
    StagedFiles files;
    // The files staged before a failure are still put in place before it goes on.
    return files.commit_after([&] { stage_superplots(files, request, folder); });
}

}  // namespace vesiq::figures
