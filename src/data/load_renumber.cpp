#include "data/load_renumber.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "table/ranking.hpp"

namespace vesiq::data {

namespace {

// One acquisition: the rows that share a dataset name and a "dataset id".
struct Acquisition {
    std::string name;
    std::optional<std::string> fov;
    std::string lane;
    std::uint32_t id = table::Ranks::missing;  // rank of the id; ascending ranks = ascending ids
    std::size_t first_row = 0;
    bool renamed = false;
};

// The text without its last character (a whole UTF-8 sequence).
std::string without_last_char(const std::string& s) {
    std::size_t end = s.size();
    if (end == 0) return s;
    --end;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

int last_digit(const std::string& fov) {
    if (fov.empty()) return -1;
    char c = fov.back();
    return (c >= '0' && c <= '9') ? c - '0' : -1;
}

}  // namespace

Renumbering renumber_datasets(table::Table& clusters) {
    return renumber_datasets(clusters, table::rank_cells(clusters.col("dataset")));
}

Renumbering renumber_datasets(table::Table& clusters, const table::Ranks& names) {
    table::Column& dataset = clusters.col("dataset");
    const table::Column& id_col = clusters.col("dataset id");
    table::Column& fov_col = clusters.col("FOV");
    const table::Column& lane_col = clusters.col("Lane");
    const std::size_t n = clusters.rows();

    table::Ranks ids = table::rank_cells(id_col);

    // Acquisitions, found by (name rank, id rank).
    std::vector<Acquisition> acqs;
    std::unordered_map<std::uint64_t, std::size_t> index;
    std::uint64_t prev_key = ~std::uint64_t(0);
    std::size_t prev = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (names.codes[i] == table::Ranks::missing) continue;
        const std::uint64_t key = (std::uint64_t(names.codes[i]) << 32) | ids.codes[i];
        if (key == prev_key) continue;  // rows of one acquisition mostly come together
        auto [it, added] = index.emplace(key, acqs.size());
        if (added) {
            Acquisition a;
            a.first_row = i;
            a.name = dataset.text(i);
            if (!fov_col.is_missing(i)) a.fov = fov_col.text(i);
            a.lane = lane_col.text(i);
            a.id = ids.codes[i];
            acqs.push_back(std::move(a));
        }
        prev_key = key;
        prev = it->second;
    }

    Renumbering result;
    // Distinct names as they stand before renumbering, ascending.
    std::vector<std::string> original;
    for (std::uint32_t k = 0; k < names.distinct; ++k) original.push_back(dataset.text(names.first_row[k]));

    // The acquisitions of each name as it stands now (ascending), kept up to date as names change,
    // and per lane what the search for a free field-of-view number asks: how many of the lane's
    // "FOV" texts end in each digit, and which names and "FOV" texts the lane uses. Each renaming
    // then costs the size of its acquisition group, not of the whole folder (a folder with 100,000
    // repeated acquisitions used to take minutes here).
    std::unordered_map<std::string, std::vector<std::size_t>> by_name;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> by_id;
    struct LaneIndex {
        std::array<std::size_t, 10> last_digits{};
        std::unordered_map<std::string, std::size_t> names;
        std::unordered_map<std::string, std::size_t> fovs;
        void add(const Acquisition& a) {
            ++names[a.name];
            if (!a.fov) return;
            ++fovs[*a.fov];
            if (int d = last_digit(*a.fov); d >= 0) ++last_digits[std::size_t(d)];
        }
        void remove(const Acquisition& a) {
            if (--names[a.name] == 0) names.erase(a.name);
            if (!a.fov) return;
            if (--fovs[*a.fov] == 0) fovs.erase(*a.fov);
            if (int d = last_digit(*a.fov); d >= 0) --last_digits[std::size_t(d)];
        }
        int largest_digit() const {
            for (int d = 9; d >= 0; --d)
                if (last_digits[std::size_t(d)] > 0) return d;
            return -1;
        }
        bool uses(const std::string& name, const std::string& fov) const {
            return names.contains(name) || fovs.contains(fov);
        }
    };
    std::unordered_map<std::string, LaneIndex> lanes;
    for (std::size_t a = 0; a < acqs.size(); ++a) {
        by_name[acqs[a].name].push_back(a);
        by_id[acqs[a].id].push_back(a);
        lanes[acqs[a].lane].add(acqs[a]);
    }
    const auto rename = [&](std::size_t a, std::string name, std::optional<std::string> fov) {
        LaneIndex& lane = lanes[acqs[a].lane];
        lane.remove(acqs[a]);
        std::vector<std::size_t>& from = by_name[acqs[a].name];
        from.erase(std::find(from.begin(), from.end(), a));
        std::vector<std::size_t>& to = by_name[name];
        to.insert(std::lower_bound(to.begin(), to.end(), a), a);
        acqs[a].name = std::move(name);
        acqs[a].fov = std::move(fov);
        lane.add(acqs[a]);
    };
    for (const std::string& N : original) {
        std::vector<std::size_t> of_name;
        if (auto it = by_name.find(N); it != by_name.end())
            for (std::size_t a : it->second)
                if (acqs[a].id != table::Ranks::missing) of_name.push_back(a);
        std::sort(of_name.begin(), of_name.end(), [&](std::size_t x, std::size_t y) { return acqs[x].id < acqs[y].id; });
        if (of_name.size() < 2) continue;
        for (std::size_t f = 1; f < of_name.size(); ++f) {
            const Acquisition& target = acqs[of_name[f]];
            if (!target.fov) {
                if (result.unresolved.empty() || result.unresolved.back() != N) result.unresolved.push_back(N);
                continue;
            }
            const LaneIndex& lane = lanes[target.lane];
            const std::uint32_t id = target.id;
            int k = lane.largest_digit() + 1;
            const std::string name_stem = without_last_char(target.name);
            const std::string fov_stem = without_last_char(*target.fov);
            while (lane.uses(name_stem + std::to_string(k), fov_stem + std::to_string(k))) ++k;
            const std::string kt = std::to_string(k);
            std::string id_text = id_col.format(target.first_row);
            for (std::size_t x : by_id[id]) {
                Acquisition& a = acqs[x];
                std::optional<std::string> fov;
                if (a.fov) fov = without_last_char(*a.fov) + kt;
                rename(x, without_last_char(a.name) + kt, std::move(fov));
                a.renamed = true;
            }
            result.renamed.push_back(Renaming{N, std::move(id_text), acqs[of_name[f]].name, k});
        }
    }

    // The renamed rows, found again by their (name, id) ranks. Row by row, a text new to a column
    // first comes at the first row of its acquisition, as acquisition by acquisition.
    if (std::none_of(acqs.begin(), acqs.end(), [](const Acquisition& a) { return a.renamed; })) return result;
    prev_key = ~std::uint64_t(0);
    for (std::size_t i = 0; i < n; ++i) {
        if (names.codes[i] == table::Ranks::missing) continue;
        const std::uint64_t key = (std::uint64_t(names.codes[i]) << 32) | ids.codes[i];
        if (key != prev_key) {
            prev = index.at(key);
            prev_key = key;
        }
        const Acquisition& a = acqs[prev];
        if (!a.renamed) continue;
        dataset.set_text(i, a.name);
        if (a.fov) fov_col.set_text(i, *a.fov);
    }
    return result;
}

}  // namespace vesiq::data
