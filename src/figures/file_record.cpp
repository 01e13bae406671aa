/*
 * Turns files into JSON records of name, size and SHA-256, keeps a hexadecimal copy of any name
 * that is not UTF-8 so record_name() can rebuild it, and writes JSON documents through an atomic
 * file.
 */
#include "figures/file_record.hpp"

#include "base/utf8.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/atomic_file.hpp"
#include "base/sha256.hpp"

namespace vesiq::figures {

std::string hex_bytes(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (unsigned char c : bytes) {
        // High nibble first: byte 0xA7 becomes "a7".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string bytes_from_hex(std::string_view hex) {
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("'" + std::string(hex) + "' is not hexadecimal");
    };
    // The length is checked before any digit, so "abc" fails as odd; upper-case digits are
    // accepted, so "A7" and "a7" give the same byte.
    if (hex.size() % 2) throw std::invalid_argument("'" + std::string(hex) + "' has an odd number of digits");
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return out;
}

nlohmann::ordered_json file_record(const std::filesystem::path& folder, const std::string& name) {
    const base::FileDigest d = base::sha256_file(folder / name);
    nlohmann::ordered_json r = {{"name", name}, {"size", d.size}, {"sha256", d.sha256}};
    // A UTF-8 name needs no extra field, since "name" already holds its exact bytes.
    if (!base::is_utf8(name)) r["name_bytes"] = hex_bytes(name);
    return r;
}

std::string record_name(const nlohmann::ordered_json& record) {
    if (const auto it = record.find("name_bytes"); it != record.end() && it->is_string())
        return bytes_from_hex(it->get<std::string>());
    return record.at("name").get<std::string>();
}

std::string dump_json(const nlohmann::ordered_json& doc) {
    // Indent of 2 spaces, non-ASCII left as UTF-8 rather than escaped, and invalid UTF-8 replaced
    // by U+FFFD instead of throwing.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void write_json(const nlohmann::ordered_json& doc, const std::filesystem::path& file) {
    const std::string text = dump_json(doc);
    base::AtomicFile out(file);
    // A short write throws before commit(), so the target file is not replaced.
    if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
        throw std::runtime_error("cannot write '" + file.string() + "': " + std::strerror(errno));
    out.commit();
}

}  // namespace vesiq::figures
