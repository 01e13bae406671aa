#include "data/load_prefill.hpp"

#include <charconv>

#include "data/load_error.hpp"
#include "table/csv_reader.hpp"

namespace vesiq::data {

table::Table read_prefill(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / sample_file_name;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    table::Table t;
    try {
        t = table::read_csv(file, {.empty_as_text = true, .all_text = true});
    } catch (const table::TableError& e) {
        throw LoadError(std::string("cannot read the sample names: ") + e.what());
    }
    for (const char* name : {"Lane", "Sample Name", "Chip #"})
        if (!t.has(name))
            throw LoadError("'" + file.string() + "' has no column \"" + name + "\"");
    // Chip numbers as whole numbers when every cell is one.
    const auto& chips = t.col("Chip #").texts();
    std::vector<std::int64_t> numbers(chips.size());
    for (std::size_t i = 0; i < chips.size(); ++i) {
        const std::string& s = chips[i];
        auto res = std::from_chars(s.data(), s.data() + s.size(), numbers[i]);
        if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return t;
    }
    t.set(table::Column::whole("Chip #", std::move(numbers)));
    return t;
}

}  // namespace vesiq::data
