// The CSV reader with typing: any bytes either read as a table or give a
// TableError; nothing else may happen. The first byte chooses the options.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/csv_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> warnings;
    vesiq::table::CsvOptions options;
    options.empty_as_text = mode & 1;
    options.all_text = mode & 2;
    options.warnings = &warnings;
    try {
        const vesiq::table::Table t = vesiq::table::read_csv_text(text, "fuzz.csv", options);
        // Every cell can be written out again.
        for (std::size_t c = 0; c < t.column_count(); ++c)
            for (std::size_t r = 0; r < t.rows(); ++r) (void)t.at(c).format(r);
    } catch (const vesiq::table::TableError&) {
    }
    return 0;
}
