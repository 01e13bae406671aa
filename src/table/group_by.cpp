/*
 * Groups rows by key columns and computes one aggregate per group. group_rows ranks each key
 * column with rank_cells and folds the per-key ranks into one order-keeping 64-bit code per row.
 * It then sorts the kept rows by that code and cuts each run of equal codes into a group, whose
 * first row supplies that group's key cells. aggregate walks each group's row list; the numeric
 * aggregates go through for_each_number, which skips missing cells and reads booleans as 0 or 1.
 * group_by runs the two in turn: the keys table first, then one column per Aggregate.
 */
#include "table/group_by.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "table/ranking.hpp"

namespace vesiq::table {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calls f(value) for each non-missing cell of the group, as double.
template <class F>
void for_each_number(const Column& c, std::span<const std::size_t> rows, F&& f) {
    // Booleans count 1.0 for yes and 0.0 for no. A text column reaches the throw below whatever
    // the rows, so it throws even for an empty group.
    switch (c.type()) {
        case ColumnType::real: {
            const auto& v = c.reals();
            for (auto r : rows)
                if (!std::isnan(v[r])) f(v[r]);
            return;
        }
        case ColumnType::whole: {
            const WholeCells v = c.wholes();
            for (auto r : rows)
                if (!v.missing(r)) f(static_cast<double>(v[r]));
            return;
        }
        case ColumnType::boolean: {
            const auto& v = c.bools();
            for (auto r : rows)
                if (v[r] != Truth::missing) f(v[r] == Truth::yes ? 1.0 : 0.0);
            return;
        }
        case ColumnType::text: break;
    }
    throw TableError("column '" + c.name() + "' holds text, not numbers");
}

double mean_of(const Column& c, std::span<const std::size_t> rows) {
    double sum = 0;
    std::size_t n = 0;
    for_each_number(c, rows, [&](double x) { sum += x; ++n; });
    // NaN when the group has no non-missing cell, for instance when every cell is missing.
    return n ? sum / static_cast<double>(n) : kNaN;
}

double std_of(const Column& c, std::span<const std::size_t> rows, bool sample) {
    // Two passes: the mean first, then the squared deviations from it. For 1, 2, 3 the mean is 2
    // and ss is 2, so the population std is sqrt(2/3) and the sample std is 1.
    double mean = mean_of(c, rows);
    double ss = 0;
    std::size_t n = 0;
    for_each_number(c, rows, [&](double x) { ss += (x - mean) * (x - mean); ++n; });
    // The return on the next line comes before div is used, so an empty or single-value group
    // never reaches the division.
    std::size_t div = sample ? n - 1 : n;
    if (n == 0 || (sample && n < 2)) return kNaN;
    return std::sqrt(ss / static_cast<double>(div));
}

// The caller passes in buf and reuses it for every group, so its capacity carries over from one
// group to the next.
double median_of(const Column& c, std::span<const std::size_t> rows, std::vector<double>& buf) {
    buf.clear();
    for_each_number(c, rows, [&](double x) { buf.push_back(x); });
    if (buf.empty()) return kNaN;
    std::size_t mid = buf.size() / 2;
    // nth_element puts the mid-th smallest value at mid and only values not above it before mid.
    // For an even count, the lower middle is therefore the largest of the front half. For 4, 1, 3,
    // 2: mid is 2, hi is 3, lo is 2, and the result is 2.5.
    std::nth_element(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(mid), buf.end());
    double hi = buf[mid];
    if (buf.size() % 2) return hi;
    double lo = *std::max_element(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lo + hi) / 2;
}

}  // namespace

Groups group_rows(const Table& table, const std::vector<std::string>& keys) {
    if (keys.empty()) throw TableError("grouping needs at least one key column");
    const std::size_t n = table.rows();
    // Combined, order-preserving code per row; missing in any key drops the row.
    std::vector<std::uint64_t> code(n, 0);
    std::vector<std::uint8_t> dropped(n, 0);
    // The product of the key widths so far; every code stays below it.
    std::uint64_t width_total = 1;
    for (const auto& key : keys) {
        Ranks r = rank_cells(table.col(key));
        // At least 1, so that a key whose cells are all missing cannot zero the product. Its rows
        // are dropped anyway.
        const std::uint64_t width = std::max<std::uint64_t>(r.distinct, 1);
        // Before the product would overflow, each code is replaced by its position among the
        // distinct codes so far. Order is kept, and width_total shrinks to the number of distinct
        // codes.
        if (width_total > std::numeric_limits<std::uint64_t>::max() / width) {
            // Re-densify the codes so far (keeps their order).
            std::vector<std::uint64_t> sorted(code);
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            for (auto& c : code) c = static_cast<std::uint64_t>(std::lower_bound(sorted.begin(), sorted.end(), c) - sorted.begin());
            width_total = sorted.size();
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (r.codes[i] == Ranks::missing) dropped[i] = 1;
            // Mixed radix with the earlier key more significant. With a first key of width 2 and a
            // second of width 3, ranks (1, 2) give 5 and ranks (0, 2) give 2, so codes sort as the
            // keys do.
            code[i] = code[i] * width + (r.codes[i] == Ranks::missing ? 0 : r.codes[i]);
        }
        width_total *= width;
    }
    // Order rows by code (stable), then cut into groups.
    std::vector<std::size_t> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (!dropped[i]) rows.push_back(i);
    // A counting sort when the code range is small next to the row count, and a stable sort
    // otherwise. Both keep equal codes in ascending row order, because rows is ascending. start[k
    // + 1] first counts code k; the prefix sums then turn the counts into bucket starts.
    if (width_total <= 4 * n + 16) {
        std::vector<std::size_t> start(width_total + 1, 0);
        for (auto i : rows) ++start[code[i] + 1];
        for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
        std::vector<std::size_t> ordered(rows.size());
        for (auto i : rows) ordered[start[code[i]]++] = i;
        rows = std::move(ordered);
    } else {
        std::stable_sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) { return code[a] < code[b]; });
    }
    Groups g;
    std::vector<std::size_t> firsts;
    // A group starts wherever the code changes. firsts keeps each group's lowest row, and those
    // rows supply the key cells.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (k == 0 || code[rows[k]] != code[rows[k - 1]]) {
            g.rows.emplace_back();
            firsts.push_back(rows[k]);
        }
        g.rows.back().push_back(rows[k]);
    }
    for (const auto& key : keys) g.keys.add(table.col(key).take(firsts));
    return g;
}

Column aggregate(const Groups& groups, const Column& source, Agg agg, std::string name) {
    const std::size_t ng = groups.size();
    switch (agg) {
        case Agg::mean:
        case Agg::median:
        case Agg::std_population:
        case Agg::std_sample: {
            std::vector<double> out(ng);
            std::vector<double> buf;
            for (std::size_t g = 0; g < ng; ++g) {
                const auto& rows = groups.rows[g];
                if (agg == Agg::mean) out[g] = mean_of(source, rows);
                else if (agg == Agg::median) out[g] = median_of(source, rows, buf);
                else out[g] = std_of(source, rows, agg == Agg::std_sample);
            }
            return Column::real(std::move(name), std::move(out));
        }
        case Agg::sum: {
            // A real sum skips NaN cells, so a group whose cells are all missing sums to 0.
            if (source.type() == ColumnType::real) {
                std::vector<double> out(ng, 0.0);
                for (std::size_t g = 0; g < ng; ++g)
                    for_each_number(source, groups.rows[g], [&](double x) { out[g] += x; });
                return Column::real(std::move(name), std::move(out));
            }
            // Whole and boolean sums add up in int64. A boolean adds 1 only for yes; no and
            // missing add nothing.
            std::vector<std::int64_t> out(ng, 0);
            if (source.type() == ColumnType::whole) {
                const WholeCells v = source.wholes();
                for (std::size_t g = 0; g < ng; ++g)
                    for (auto r : groups.rows[g])
                        if (!v.missing(r)) out[g] += v[r];
            } else if (source.type() == ColumnType::boolean) {
                const auto& v = source.bools();
                for (std::size_t g = 0; g < ng; ++g)
                    for (auto r : groups.rows[g]) out[g] += v[r] == Truth::yes;
            } else {
                throw TableError("column '" + source.name() + "' holds text, not numbers");
            }
            return Column::whole(std::move(name), std::move(out));
        }
        case Agg::first: {
            std::vector<std::size_t> pick(ng);
            for (std::size_t g = 0; g < ng; ++g) {
                const auto& rows = groups.rows[g];
                // When every cell of the group is missing, the pick stays on the group's first
                // row, so the output cell is missing too.
                pick[g] = rows.empty() ? 0 : rows.front();
                for (auto r : rows)
                    if (!source.is_missing(r)) {
                        pick[g] = r;
                        break;
                    }
            }
            Column out = source.take(pick);
            out.set_name(std::move(name));
            return out;
        }
        case Agg::count_distinct: {
            // The whole column is ranked once. Each group then sorts its non-missing codes and
            // counts the unique ones; codes 2, 0, 2 count 2.
            Ranks r = rank_cells(source);
            std::vector<std::int64_t> out(ng, 0);
            std::vector<std::uint32_t> buf;
            for (std::size_t g = 0; g < ng; ++g) {
                buf.clear();
                for (auto row : groups.rows[g])
                    if (r.codes[row] != Ranks::missing) buf.push_back(r.codes[row]);
                std::sort(buf.begin(), buf.end());
                out[g] = std::unique(buf.begin(), buf.end()) - buf.begin();
            }
            return Column::whole(std::move(name), std::move(out));
        }
    }
    // Reached only for an Agg value outside the listed members.
    throw TableError("unknown aggregate");
}

Table group_by(const Table& table, const std::vector<std::string>& keys,
               const std::vector<Aggregate>& aggregates) {
    Groups g = group_rows(table, keys);
    // The key columns are moved in as the output's first columns.
    Table out = std::move(g.keys);
    for (const auto& a : aggregates)
        out.add(aggregate(g, table.col(a.column), a.agg, a.output.empty() ? a.column : a.output));
    return out;
}

}  // namespace vesiq::table
