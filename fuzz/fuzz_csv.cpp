// The CSV reader with typing: any bytes either read as a table or give a
// TableError; nothing else may happen. The first byte chooses the options.
//
// With bit 2 of the first byte set, the text is also written to a file and read
// as a large file cut into chunks of a few bytes on two threads: the table, the
// rows' lines, the warnings and the error must be the same as when the file is
// read in one piece.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "table/csv_reader.hpp"
#include "table/csv_writer.hpp"

namespace fs = std::filesystem;
using vesiq::table::CsvOptions;

namespace {

const fs::path& file() {
    static const fs::path f = fs::temp_directory_path() / ("vesiq_fuzz_csv_" + std::to_string(::getpid()) + ".csv");
    return f;
}

// Everything a read tells: cells, types, row origins, warnings, or the error.
std::string describe_read(CsvOptions options, unsigned threads, std::size_t chunk_bytes) {
    std::vector<std::string> warnings;
    std::vector<vesiq::table::FileRows> origins;
    options.warnings = &warnings;
    options.threads = threads;
    options.chunk_bytes = chunk_bytes;
    try {
        const fs::path files[] = {file()};
        const vesiq::table::Table t = vesiq::table::read_csv_files(files, options, &origins);
        std::string out = vesiq::table::to_csv_text(t);
        for (const vesiq::table::Column& c : t) out += std::string(vesiq::table::type_name(c.type())) + ";";
        for (const auto& f : origins) {
            out += "\n" + std::to_string(f.first_row) + "+" + std::to_string(f.rows) + ":";
            for (const auto& [row, line] : f.steps) out += " " + std::to_string(row) + "@" + std::to_string(line);
        }
        for (const std::string& w : warnings) out += "\nwarning: " + w;
        return out;
    } catch (const vesiq::table::TableError& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> warnings;
    CsvOptions options;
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
    if (mode & 4) {
        std::ofstream(file(), std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
        options.warnings = nullptr;
        const std::size_t chunk_bytes = text.size() / (3 + (mode >> 3)) + 1;  // 3 .. 34 chunks
        if (describe_read(options, 1, 0) != describe_read(options, 2, chunk_bytes)) __builtin_trap();
    }
    return 0;
}
