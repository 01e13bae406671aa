/*
 * Supplies the built-in figure palettes and reads a palette file into the same shape.
 * read_palette_file reads the file under a byte cap and hands its text to parse_palettes, which
 * checks the nesting depth before parsing, requires a JSON object and fills both lists through
 * colour_list. colour_list accepts only entries that pass is_colour_text. Every failure becomes a
 * LoadError naming the file.
 */
#include "data/palettes.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/json_depth.hpp"
#include "base/read_file.hpp"

#include "data/load_error.hpp"

namespace vesiq::data {

Palettes builtin_palettes() {
    // The first list fills sample and the second trendline, following the member order of
    // Palettes.
    return Palettes{
        {"#f6a971", "#a48ad3", "#e995eb", "#bade86", "#2c8aaf", "#624794", "#de757a"},
        {"#c57e48", "#4f2c8a", "#951891", "#519024", "#0c415b", "#32254f", "#91181b"},
    };
}

bool is_colour_text(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (char c : text.substr(1))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

namespace {

// A rejected entry as messages quote it: its JSON text, cut to 60 characters.
std::string quoted_entry(const nlohmann::json& v) {
    // Compact dump; the replace handler keeps invalid UTF-8 in a string from throwing, so any
    // rejected entry can be quoted.
    std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > 60) {
        // 57 bytes plus "..." gives the 60-character limit. If byte 57 is a UTF-8 continuation
        // byte, the cut steps back to that character's lead byte, which substr then leaves out.
        std::size_t cut = 57;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
        text = text.substr(0, cut) + "...";
    }
    return text;
}

std::vector<std::string> colour_list(const nlohmann::json& doc, const char* member, std::string_view source) {
    const std::string where = "palette file '" + std::string(source) + "'";
    auto it = doc.find(member);
    if (it == doc.end()) throw LoadError(where + " lacks the member \"" + member + "\"");
    if (!it->is_array())
        throw LoadError(where + ": \"" + member + "\" is not a list of colours");
    if (it->empty()) throw LoadError(where + ": \"" + member + "\" holds no colour");
    std::vector<std::string> out;
    // Entries are numbered from 1 in messages, and the first bad entry stops the read.
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& v = (*it)[i];
        if (!v.is_string() || !is_colour_text(v.get_ref<const std::string&>()))
            throw LoadError(where + ": \"" + member + "\" entry " + std::to_string(i + 1) + " (" +
                            quoted_entry(v) + ") is not a colour text such as \"#f6a971\"");
        out.push_back(v.get<std::string>());
    }
    return out;
}

}  // namespace

Palettes parse_palettes(std::string_view json, std::string_view source) {
    // The parser and the document's destructor recurse once per level: a palette needs two.
    if (base::json_nesting_depth(json, max_palette_depth) > max_palette_depth)
        throw LoadError("palette file '" + std::string(source) + "' nests lists or objects more than " +
                        std::to_string(max_palette_depth) + " deep");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json.begin(), json.end());
    } catch (const nlohmann::json::exception& e) {
        std::string msg = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto p = msg.find("] "); p != std::string::npos && msg.front() == '[') msg = msg.substr(p + 2);
        throw LoadError("palette file '" + std::string(source) + "' is not valid JSON: " + msg);
    }
    if (!doc.is_object())
        throw LoadError("palette file '" + std::string(source) + "' does not hold a JSON object");
    Palettes p;
    p.sample = colour_list(doc, "sample_palette", source);
    p.trendline = colour_list(doc, "sample_trendline_palette", source);
    return p;
}

Palettes read_palette_file(const std::filesystem::path& file) {
    std::string text;
    try {
        text = base::read_regular_file(file, max_palette_bytes);
    } catch (const base::FileReadError& e) {
        throw LoadError(std::string("palette file: ") + e.what() + " (a palette file holds two short lists of colours)");
    }
    return parse_palettes(text, file.string());
}

}  // namespace vesiq::data
