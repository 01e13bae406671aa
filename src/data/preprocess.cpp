#include "data/preprocess.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <numeric>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "stats/compensated_sum.hpp"
#include "stats/number_format.hpp"

namespace vesiq::data {
namespace {

using table::Column;
using table::ColumnType;
using table::Mask;
using table::Table;
using table::Truth;

struct ShapeColumn {
  std::string_view input;   // as the result files name it
  std::string_view output;  // as the classified tables name it
};

// The eight shape metrics of the result files, in the order of the dataset means table.
constexpr std::array<ShapeColumn, 8> kShapes = {{
    {"Number of localisations", "Number of localizations"},
    {"Skew", "Skew"},
    {"Circularity", "Circularity"},
    {"Density (nm^-2)", "Density (nm^-2)"},
    {"Area (nm^2)", "Area (nm^2)"},
    {"Discretised area (nm^2)", "Discretized area (nm^2)"},
    {"Radius of gyration (nm)", "Radius of gyration (nm)"},
    {"Length (nm)", "Length (nm)"},
}};

constexpr std::string_view kArea = "Area (nm^2)";
constexpr std::string_view kDiameter = "Diameter (nm)";
constexpr std::string_view kDataset = "dataset";
constexpr std::string_view kDatasetId = "dataset id";
constexpr std::string_view kLane = "Lane";
constexpr std::string_view kFov = "FOV";
constexpr std::string_view kSampleName = "Sample Name";
constexpr std::string_view kChip = "Chip #";
constexpr std::string_view kBiotype = "Biotype";
constexpr std::string_view kEvs = "EVs";
constexpr std::string_view kPositive = "Positive";
constexpr std::string_view kNegative = "Negative";

std::string counts_input(const Channel& c) { return "Counts in Channel " + c.key; }
std::string counts_output(const Channel& c) {
  return "Counts in Channel " + c.key + " (" + c.name + ")";
}
std::string positivity_input(const Channel& c) { return "Positivity in Channel " + c.key; }
std::string positivity_text(const Channel& c) { return c.name + " Positivity"; }
std::string merge_count(const Channel& c) { return c.name + " Merge"; }
std::string merge_percent(const Channel& c) { return c.name + " Merge %"; }

[[noreturn]] void fail(const std::string& what) { throw PreProcessError("classification: " + what); }

std::string quoted(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('\'');
  out.append(s);
  out.push_back('\'');
  return out;
}

// ---------------------------------------------------------------- checks

void check_channels(const ChannelMap& channels) {
  if (channels.empty()) fail("no channel is named; name one to three channels");
  if (channels.size() > 3) {
    fail(std::to_string(channels.size()) + " channels given; a run takes one to three");
  }
  int previous = -1;
  for (const Channel& c : channels) {
    const bool valid = c.key.size() == 1 && c.key[0] >= '0' && c.key[0] <= '2' &&
                       c.key[0] - '0' > previous;
    if (!valid) fail("channel key " + quoted(c.key) + " is not one of 0, 1, 2 in ascending order");
    previous = c.key[0] - '0';
    if (c.name.empty()) fail("channel " + c.key + " has an empty name");
  }
  for (std::size_t i = 0; i < channels.size(); ++i) {
    for (std::size_t j = i + 1; j < channels.size(); ++j) {
      if (channels[i].name == channels[j].name) {
        fail("channels " + channels[i].key + " and " + channels[j].key + " are both named " +
             quoted(channels[i].name) + "; every channel needs a name of its own");
      }
    }
  }
}

const Column& require(const Table& t, std::string_view name, std::string_view table_name) {
  if (const Column* c = t.find(name)) return *c;
  fail("the " + std::string(table_name) + " has no column " + quoted(name));
}

void require_numbers(const Column& c) {
  if (c.type() == ColumnType::text) {
    fail("column " + quoted(c.name()) + " holds text, but it is averaged per dataset");
  }
}

// "channel 0 ('CD81')", "channels 0 ('A') and 1 ('B')", "channels 0 ('A'), 1 ('B') and 2 ('C')"
std::string describe_channels(const ChannelMap& channels, std::uint8_t members) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    if ((members >> i) & 1U) parts.push_back(channels[i].key + " (" + quoted(channels[i].name) + ")");
  }
  std::string out = parts.size() == 1 ? "channel " : "channels ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// Every column that a channel name goes into must get a name of its own: refuse names that
// would collide with a column of the input tables, a column that classification adds, or
// another column made from a channel name.
void check_name_collisions(const Table& clusters, const std::vector<std::string>& carried,
                           const ChannelMap& channels, const PopulationMap& populations) {
  std::unordered_set<std::string> taken;
  for (const Column& c : clusters) taken.insert(c.name());
  taken.insert(carried.begin(), carried.end());
  for (const ShapeColumn& s : kShapes) taken.insert(std::string(s.output));
  for (std::string_view fixed : {kDiameter, kSampleName, kChip, kBiotype, kEvs, kDataset}) {
    taken.insert(std::string(fixed));
  }

  struct Made {
    std::string name;
    std::uint8_t members;  // channel positions whose names are in it
  };
  std::vector<Made> made;
  for (const Population& p : populations) made.push_back({p.name, p.members});
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const auto bit = static_cast<std::uint8_t>(1U << i);
    made.push_back({positivity_text(channels[i]), bit});
    made.push_back({counts_output(channels[i]), bit});
    if (channels.size() > 1) {
      made.push_back({merge_count(channels[i]), bit});
      made.push_back({merge_percent(channels[i]), bit});
    }
  }

  std::unordered_map<std::string, std::uint8_t> seen;
  for (const Made& m : made) {
    if (taken.contains(m.name)) {
      fail("the name of " + describe_channels(channels, m.members) + " would make the column " +
           quoted(m.name) + ", a name already in use; choose another channel name");
    }
    const auto [it, inserted] = seen.try_emplace(m.name, m.members);
    if (!inserted) {
      fail("the names of " + describe_channels(channels, m.members) + " and of " +
           describe_channels(channels, it->second) + " would both make the column " +
           quoted(m.name) + "; choose other channel names");
    }
  }
}

// ---------------------------------------------------------------- cell helpers

// A positivity cell: booleans as they are; numbers 1 true, other numbers false, NaN missing.
Truth truth_at(const Column& c, std::size_t row) {
  switch (c.type()) {
    case ColumnType::boolean:
      return c.bools()[row];
    case ColumnType::real: {
      const double v = c.reals()[row];
      return std::isnan(v) ? Truth::missing : (v == 1.0 ? Truth::yes : Truth::no);
    }
    case ColumnType::whole:
    {
      const table::WholeCells cells = c.wholes();
      if (cells.missing(row)) return Truth::missing;
      return cells[row] == 1 ? Truth::yes : Truth::no;
    }
    case ColumnType::text:
      break;
  }
  fail("column " + quoted(c.name()) + " holds text, not True/False");
}

// ---------------------------------------------------------------- join

struct JoinedRows {
  std::vector<std::size_t> cluster_rows;
  std::vector<std::size_t> sample_rows;
};

// Key of a row over the join columns. Each cell is written with its length, so that no two
// different cell sequences give the same key. Numbers are written in shortest form, so the
// whole number 3 and the real 3.0 match, and so do the text "3" and the number 3.
void row_key(const std::vector<const Column*>& columns, std::size_t row, std::string& key) {
  key.clear();
  for (const Column* c : columns) {
    if (c->is_missing(row)) {
      key += "-;";
      continue;
    }
    const std::string number = c->type() == ColumnType::text ? std::string{}
                                                             : stats::format_number(c->number(row));
    const std::string_view cell = c->type() == ColumnType::text ? std::string_view(c->text(row))
                                                                : std::string_view(number);
    key += std::to_string(cell.size());
    key += ':';
    key += cell;
  }
}

// Inner join on the named columns: for every cluster row in order, one row per matching sample
// row in order; cluster rows without a match are left out. Missing matches missing.
JoinedRows join_rows(const Table& clusters, const Table& samples,
                     const std::vector<std::string>& keys) {
  std::vector<const Column*> left;
  std::vector<const Column*> right;
  for (const std::string& k : keys) {
    left.push_back(&clusters.col(k));
    right.push_back(&samples.col(k));
  }
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  std::string key;
  for (std::size_t r = 0; r < samples.rows(); ++r) {
    row_key(right, r, key);
    by_key[key].push_back(r);
  }

  JoinedRows out;
  out.cluster_rows.reserve(clusters.rows());
  out.sample_rows.reserve(clusters.rows());
  std::string previous_key;
  const std::vector<std::size_t>* matches = nullptr;
  bool have_previous = false;
  for (std::size_t r = 0; r < clusters.rows(); ++r) {
    row_key(left, r, key);
    // Clusters of one lane stand together, so most rows repeat the previous key.
    if (!have_previous || key != previous_key) {
      const auto it = by_key.find(key);
      matches = it == by_key.end() ? nullptr : &it->second;
      previous_key = key;
      have_previous = true;
    }
    if (matches == nullptr) continue;
    for (std::size_t s : *matches) {
      out.cluster_rows.push_back(r);
      out.sample_rows.push_back(s);
    }
  }
  return out;
}

// ---------------------------------------------------------------- datasets

struct DatasetGroups {
  std::vector<std::int32_t> of_row;  // group of each row, -1 when the dataset name is missing
  std::vector<std::string> names;    // group names in character-code order
};

DatasetGroups group_datasets(const Column& dataset) {
  const std::size_t n = dataset.size();
  // Non-text names (a number column) are grouped by their written form.
  std::vector<std::string> written;
  if (dataset.type() != ColumnType::text) {
    written.resize(n);
    for (std::size_t r = 0; r < n; ++r) written[r] = dataset.format(r);
  }
  const bool text = dataset.type() == ColumnType::text;
  // A text column is read through its cells; an empty view stands in otherwise.
  const table::TextCells cells = text ? dataset.texts() : table::TextCells(nullptr, nullptr, 1, 0);
  const auto name_at = [&](std::size_t r) -> std::optional<std::string_view> {
    if (dataset.is_missing(r)) return std::nullopt;
    return text ? std::string_view(cells[r]) : std::string_view(written[r]);
  };

  DatasetGroups g;
  g.of_row.assign(n, -1);
  std::unordered_map<std::string_view, std::int32_t> ids;
  std::vector<std::string_view> first_seen;
  std::string_view previous;
  std::int32_t previous_id = -1;
  for (std::size_t r = 0; r < n; ++r) {
    const auto name = name_at(r);
    if (!name) continue;
    if (previous_id < 0 || *name != previous) {
      const auto [it, inserted] =
          ids.try_emplace(*name, static_cast<std::int32_t>(first_seen.size()));
      if (inserted) first_seen.push_back(*name);
      previous_id = it->second;
      previous = *name;
    }
    g.of_row[r] = previous_id;
  }

  std::vector<std::int32_t> by_name(first_seen.size());
  std::iota(by_name.begin(), by_name.end(), 0);
  std::sort(by_name.begin(), by_name.end(),
            [&](std::int32_t a, std::int32_t b) { return first_seen[a] < first_seen[b]; });
  std::vector<std::int32_t> rank(first_seen.size());
  g.names.reserve(first_seen.size());
  for (std::size_t i = 0; i < by_name.size(); ++i) {
    rank[by_name[i]] = static_cast<std::int32_t>(i);
    g.names.emplace_back(first_seen[by_name[i]]);
  }
  for (std::int32_t& id : g.of_row) {
    if (id >= 0) id = rank[id];
  }
  return g;
}

// Mean of the non-missing values of each group.
std::vector<double> group_means(const Column& c, const std::vector<std::int32_t>& group,
                                std::size_t groups) {
  std::vector<stats::CompensatedSum> sums(groups);
  std::vector<std::size_t> counts(groups, 0);
  const auto add = [&](std::size_t r, double v) {
    const std::int32_t g = group[r];
    if (g < 0) return;
    sums[g].add(v);
    ++counts[g];
  };
  switch (c.type()) {
    case ColumnType::real: {
      const auto& v = c.reals();
      for (std::size_t r = 0; r < v.size(); ++r) {
        if (!std::isnan(v[r])) add(r, v[r]);
      }
      break;
    }
    case ColumnType::whole: {
      const table::WholeCells v = c.wholes();
      for (std::size_t r = 0; r < v.size(); ++r) {
        if (!v.missing(r)) add(r, static_cast<double>(v[r]));
      }
      break;
    }
    case ColumnType::boolean: {
      const auto& v = c.bools();
      for (std::size_t r = 0; r < v.size(); ++r) {
        if (v[r] != Truth::missing) add(r, v[r] == Truth::yes ? 1.0 : 0.0);
      }
      break;
    }
    case ColumnType::text:
      require_numbers(c);
  }
  std::vector<double> means(groups, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t g = 0; g < groups; ++g) {
    if (counts[g] > 0) means[g] = sums[g].value() / static_cast<double>(counts[g]);
  }
  return means;
}

// The first non-missing cell of each group (in row order), same type as the column.
Column group_first(const Column& c, const std::vector<std::int32_t>& group, std::size_t groups) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> first(groups, none);
  std::vector<std::size_t> any(groups, none);
  std::size_t open = groups;
  for (std::size_t r = 0; r < group.size() && open > 0; ++r) {
    const std::int32_t g = group[r];
    if (g < 0 || first[g] != none) continue;
    if (any[g] == none) any[g] = r;
    if (!c.is_missing(r)) {
      first[g] = r;
      --open;
    }
  }
  std::vector<std::size_t> rows(groups);
  for (std::size_t g = 0; g < groups; ++g) rows[g] = first[g] != none ? first[g] : any[g];
  Column out = c.take(rows);
  for (std::size_t g = 0; g < groups; ++g) {
    if (first[g] == none) out.set_missing(g);
  }
  return out;
}

// The row of each cluster in a per-dataset column (group_column): its dataset's, or the last
// one (a missing cell) for a cluster without a dataset.
std::vector<std::size_t> rows_of_groups(const std::vector<std::int32_t>& group, std::size_t groups) {
  std::vector<std::size_t> rows(group.size());
  for (std::size_t r = 0; r < group.size(); ++r) {
    rows[r] = group[r] < 0 ? groups : static_cast<std::size_t>(group[r]);
  }
  return rows;
}

// A per-cluster column of a value per dataset: made per dataset first, then taken row by row,
// so that its cells are written once in their own width (no cluster-long list of 8-byte values).
Column whole_per_row(std::string name, const std::vector<std::int64_t>& per_group,
                     const std::vector<std::size_t>& group_rows) {
  std::vector<std::int64_t> values = per_group;
  values.push_back(0);
  Mask missing(values.size(), 0);
  missing.back() = 1;
  Column per_dataset = Column::whole(std::move(name), std::move(values), std::move(missing));
  return per_dataset.take(group_rows);
}

// The rows of `t` at `rows`. With `release`, the table that `t` is, each of its columns is
// dropped as soon as its rows are taken, so that the two tables are never whole at the same
// time (a column still shared with another table stays alive there). The memory of a real
// column dropped so is written into by the next real column taken, rather than handed back
// to the system and asked for afresh (fresh pages cost as much as the copying: their clearing
// and faulting), and what is left over comes back in `spare`.
Table take_rows(const Table& t, const std::vector<std::size_t>& rows, Table* release,
                std::vector<double>& spare, const std::function<bool(const Column&)>& skip) {
  bool identity = rows.size() == t.rows();
  for (std::size_t i = 0; identity && i < rows.size(); ++i) identity = rows[i] == i;
  if (identity) {
    Table out = release ? std::move(*release) : t;  // the columns are shared, not copied
    if (skip) out.drop_if(skip);
    return out;
  }
  std::vector<Column> columns;
  columns.reserve(t.column_count());
  for (std::size_t c = 0; c < t.column_count(); ++c) {
    const Column& from = t.at(c);
    if (skip && skip(from)) {
      // not copied; let go at once when the table is being handed over
    } else if (release && from.type() == ColumnType::real) {
      std::vector<double> cells = std::move(spare);
      cells.clear();
      cells.reserve(rows.size());
      const std::vector<double>& values = from.reals();
      for (std::size_t r : rows) cells.push_back(values[r]);
      columns.push_back(Column::real(from.name(), std::move(cells)));
      if (!from.shares_cells()) spare = std::move(release->at(c).reals());
    } else {
      columns.push_back(from.take(rows));
    }
    if (release) {
      std::string name = release->at(c).name();
      release->at(c) = Column(std::move(name), ColumnType::real, 0);
    }
  }
  if (release) *release = Table();
  return Table(std::move(columns));
}

PreProcessResult classify(const Table& clusters, const Table& samples, const ChannelMap& channels,
                          Table* release, const ClassifiedColumns* wanted);

}  // namespace

PreProcessResult preProcess(const Table& clusters, const Table& samples,
                            const ChannelMap& channels) {
  return classify(clusters, samples, channels, nullptr, nullptr);
}

PreProcessResult preProcess(Table&& clusters, const Table& samples, const ChannelMap& channels) {
  return classify(clusters, samples, channels, &clusters, nullptr);
}

PreProcessResult preProcess(Table&& clusters, const Table& samples, const ChannelMap& channels,
                            const ClassifiedColumns& wanted) {
  return classify(clusters, samples, channels, &clusters, &wanted);
}

namespace {

PreProcessResult classify(const Table& clusters, const Table& samples, const ChannelMap& channels,
                          Table* release, const ClassifiedColumns* wanted) {
  // ---- Everything is checked before anything is computed.
  check_channels(channels);
  for (const ShapeColumn& s : kShapes) require_numbers(require(clusters, s.input, "cluster table"));
  for (std::string_view name : {kDataset, kDatasetId, kLane, kFov}) {
    require(clusters, name, "cluster table");
  }
  for (const Channel& c : channels) {
    require_numbers(require(clusters, counts_input(c), "cluster table"));
    const Column& positivity = require(clusters, positivity_input(c), "cluster table");
    if (positivity.type() == ColumnType::text) {
      fail("column " + quoted(positivity.name()) + " holds text, not True/False");
    }
  }
  for (const ShapeColumn& s : kShapes) {
    if (s.input != s.output && clusters.has(s.output)) {
      fail("the cluster table has both " + quoted(s.input) + " and " + quoted(s.output));
    }
  }

  std::vector<std::string> join_keys;
  std::vector<std::string> carried;  // sample columns that the clusters receive
  for (const Column& c : samples) {
    if (c.name().empty()) continue;  // row labels
    (clusters.has(c.name()) ? join_keys : carried).push_back(c.name());
  }
  if (join_keys.empty()) {
    fail("the sample table shares no column with the cluster table (it needs " + quoted(kLane) +
         ")");
  }
  for (std::string_view name : {kSampleName, kChip}) {
    if (!clusters.has(name) && !samples.has(name)) require(samples, name, "sample table");
  }

  PreProcessResult result;
  result.key_list = key_list(channels);
  result.populations = make_population_map(channels);
  const PopulationMap& populations = result.populations;
  check_name_collisions(clusters, carried, channels, populations);

  // With `wanted`, the columns nobody reads: those of the cluster table that classification
  // does not read either are not copied, the per-cluster columns only it would read are not
  // built, and the rest are let go once the dataset means are made.
  const auto is_wanted = [&](std::string_view name) {
    return !wanted || std::find(wanted->names.begin(), wanted->names.end(), name) != wanted->names.end();
  };
  std::function<bool(const Column&)> unread;
  if (wanted) {
    std::vector<std::string> read = join_keys;
    for (const ShapeColumn& s : kShapes) read.emplace_back(s.input);
    for (std::string_view name : {kDataset, kDatasetId, kLane, kFov, kSampleName, kChip}) read.emplace_back(name);
    for (const Channel& c : channels) {
      read.push_back(counts_input(c));
      read.push_back(positivity_input(c));
    }
    unread = [read = std::move(read), &is_wanted](const Column& c) {
      return !is_wanted(c.name()) && std::find(read.begin(), read.end(), c.name()) == read.end();
    };
  }

  if (release && unread) {
    // A table handed over lets them go before the join's row lists take their memory.
    release->drop_if(unread);
  }

  // ---- Join with the sample table, then group the rows by the last channel's positivity:
  // "Negative", "Positive", missing; each group keeps the cluster order.
  JoinedRows joined = join_rows(clusters, samples, join_keys);
  {
    // (Counted first, then placed: one byte a row beside the two row lists.)
    const Column& last = clusters.col(positivity_input(channels.back()));
    const std::size_t joined_rows = joined.cluster_rows.size();
    std::vector<std::uint8_t> part(joined_rows);  // 0 no, 1 yes, 2 missing
    std::array<std::size_t, 3> start{};
    for (std::size_t i = 0; i < joined_rows; ++i) {
      part[i] = static_cast<std::uint8_t>(truth_at(last, joined.cluster_rows[i]));
      ++start[part[i]];
    }
    start = {0, start[0], start[0] + start[1]};
    // (One list at a time, the old one let go before the next is placed.)
    const auto place = [&](std::vector<std::size_t>& rows) {
      std::array<std::size_t, 3> to = start;
      std::vector<std::size_t> placed(joined_rows);
      for (std::size_t i = 0; i < joined_rows; ++i) placed[to[part[i]]++] = rows[i];
      rows = std::move(placed);
    };
    place(joined.cluster_rows);
    place(joined.sample_rows);
  }

  Table& data = result.data;
  std::vector<double> spare;
  data = take_rows(clusters, joined.cluster_rows, release, spare, unread);  // `clusters` is not read again
  const std::size_t n = data.rows();
  std::vector<Column> carried_columns;
  for (const std::string& name : carried) carried_columns.push_back(samples.col(name).take(joined.sample_rows));
  joined = JoinedRows();  // the row lists are let go before the new columns are made

  // ---- Diameter of the circle of the cluster's area.
  {
    const Column& area = data.col(kArea);
    std::vector<double> diameter = std::move(spare);
    diameter.clear();
    diameter.reserve(n);
    const auto add = [&](double a) { diameter.push_back(2.0 * std::sqrt(a / std::numbers::pi)); };  // NaN stays NaN
    if (area.type() == ColumnType::real) {
      for (double a : area.reals()) add(a);
    } else {
      for (std::size_t r = 0; r < n; ++r) add(area.number(r));
    }
    data.set(Column::real(std::string(kDiameter), std::move(diameter)));
  }
  for (Column& c : carried_columns) data.add(std::move(c));

  // ---- Biotype of every cluster: the population of the channels it is positive for.
  std::vector<std::vector<Truth>> truths(channels.size());
  std::vector<std::uint8_t> positive(n, 0);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const Column& c = data.col(positivity_input(channels[i]));
    truths[i].resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      truths[i][r] = truth_at(c, r);
      if (truths[i][r] == Truth::yes) positive[r] |= static_cast<std::uint8_t>(1U << i);
    }
  }
  std::array<std::int32_t, 8> population_of{};
  population_of.fill(-1);
  for (std::size_t p = 0; p < populations.size(); ++p) {
    population_of[populations[p].members] = static_cast<std::int32_t>(p);
  }

  // ---- Counts per dataset: clusters ("EVs") and clusters of each biotype.
  const DatasetGroups groups = group_datasets(data.col(kDataset));
  const std::size_t group_count = groups.names.size();
  const std::size_t pop_count = populations.size();
  std::vector<std::int64_t> evs(group_count, 0);
  std::vector<std::vector<std::int64_t>> per_population(pop_count,
                                                        std::vector<std::int64_t>(group_count, 0));
  for (std::size_t r = 0; r < n; ++r) {
    const std::int32_t g = groups.of_row[r];
    if (g < 0) continue;
    ++evs[g];
    const std::int32_t p = population_of[positive[r]];
    if (p >= 0) ++per_population[p][g];
  }

  // ---- Columns of the classified cluster table.
  std::vector<std::size_t> group_rows = rows_of_groups(groups.of_row, group_count);
  for (std::size_t p = 0; p < pop_count; ++p) {
    if (is_wanted(populations[p].name)) data.add(whole_per_row(populations[p].name, per_population[p], group_rows));
  }
  // (Text columns of a few distinct texts, built as codes of their dictionary.)
  for (std::size_t i = 0; i < channels.size(); ++i) {
    data.rename(counts_input(channels[i]), counts_output(channels[i]));
    if (!is_wanted(positivity_text(channels[i]))) continue;
    std::vector<std::uint8_t> codes(n);
    for (std::size_t r = 0; r < n; ++r) {
      switch (truths[i][r]) {
        case Truth::yes: codes[r] = 1; break;
        case Truth::no: codes[r] = 2; break;
        case Truth::missing: codes[r] = UINT8_MAX; break;
      }
    }
    data.add(Column::text_byte_codes(positivity_text(channels[i]),
                                     {std::string(), std::string(kPositive), std::string(kNegative)},
                                     std::move(codes)));
  }
  if (is_wanted(kBiotype)) {
    std::vector<std::string> names{std::string()};
    for (const Population& p : populations) names.push_back(p.name);
    std::vector<std::uint8_t> codes(n, 0);  // (at most 8 populations)
    for (std::size_t r = 0; r < n; ++r) {
      const std::int32_t p = population_of[positive[r]];
      if (p >= 0) codes[r] = static_cast<std::uint8_t>(p + 1);
    }
    data.set(Column::text_byte_codes(std::string(kBiotype), std::move(names), std::move(codes)));
  }
  if (is_wanted(kEvs)) data.set(whole_per_row(std::string(kEvs), evs, group_rows));
  group_rows = {};
  for (const ShapeColumn& s : kShapes) data.rename(s.input, std::string(s.output));

  // ---- Dataset means table.
  Table& means = result.data_mean_by_dataset;
  means.add(Column::text(std::string(kDataset), groups.names));
  const auto add_mean = [&](std::string_view name) {
    means.add(Column::real(std::string(name), group_means(data.col(name), groups.of_row,
                                                          group_count)));
  };
  for (const ShapeColumn& s : kShapes) add_mean(s.output);
  for (const Channel& c : channels) add_mean(counts_output(c));
  for (std::size_t p = 0; p < pop_count; ++p) {
    means.add(Column::whole(populations[p].name, per_population[p]));
  }
  add_mean(kDiameter);
  for (std::string_view name : {kFov, kLane, kChip, kSampleName}) {
    means.add(group_first(data.col(name), groups.of_row, group_count));
  }
  means.add(Column::whole(std::string(kEvs), evs));
  means.add(group_first(data.col(kDatasetId), groups.of_row, group_count));

  // ---- Merge columns: clusters positive for a channel, whatever the others.
  if (channels.size() > 1) {
    std::vector<std::vector<std::int64_t>> merge(channels.size(),
                                                 std::vector<std::int64_t>(group_count, 0));
    for (std::size_t i = 0; i < channels.size(); ++i) {
      for (std::size_t p = 0; p < pop_count; ++p) {
        if (!((populations[p].members >> i) & 1U)) continue;
        for (std::size_t g = 0; g < group_count; ++g) merge[i][g] += per_population[p][g];
      }
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
      means.add(Column::whole(merge_count(channels[i]), merge[i]));
    }
    for (std::size_t i = 0; i < channels.size(); ++i) {
      std::vector<double> percent(group_count);
      for (std::size_t g = 0; g < group_count; ++g) {
        percent[g] = 100.0 * static_cast<double>(merge[i][g]) / static_cast<double>(evs[g]);
      }
      means.add(Column::real(merge_percent(channels[i]), std::move(percent)));
    }
  }
  if (wanted) data.drop_if([&](const Column& c) { return !is_wanted(c.name()); });
  return result;
}

}  // namespace
}  // namespace vesiq::data
