#include "table/csv_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/atomic_file.hpp"

namespace vesiq::table {

std::string csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string to_csv_text(const Table& table) {
    std::string out;
    for (std::size_t c = 0; c < table.column_count(); ++c) {
        if (c) out += ',';
        out += csv_field(table.at(c).name());
    }
    out += '\n';
    for (std::size_t r = 0; r < table.rows(); ++r) {
        for (std::size_t c = 0; c < table.column_count(); ++c) {
            if (c) out += ',';
            out += csv_field(table.at(c).format(r));
        }
        out += '\n';
    }
    return out;
}

void write_csv(const Table& table, const std::filesystem::path& file) {
    const std::string text = to_csv_text(table);
    try {
        base::AtomicFile out(file);
        if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
            throw TableError("cannot write '" + file.string() + "': " + std::strerror(errno));
        out.commit();
    } catch (const TableError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw TableError(e.what());
    }
}

}  // namespace vesiq::table
