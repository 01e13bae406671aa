#include "table/csv_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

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
    std::filesystem::path tmp = file;
    tmp += ".tmp" + std::to_string(std::random_device{}());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw TableError("cannot write '" + file.string() + "': " + std::strerror(errno));
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(tmp.c_str());
        throw TableError("cannot write '" + file.string() + "': write error");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw TableError("cannot write '" + file.string() + "': " + ec.message());
    }
}

}  // namespace vesiq::table
