/*
 * Joins tables row-wise under the union of their column names, in order of first appearance. For
 * each name, the tables that hold rows decide one type, and clashing kinds throw a TableError. The
 * merged column is then built by moving each table's column onto it, with missing cells for tables
 * that lack the name. kind_of, kind_text and source_name only serve this type check and its
 * message.
 */
#include "table/concat.hpp"

#include <unordered_map>

namespace vesiq::table {

namespace {

// The kind that must agree across tables: numbers (whole or real), booleans or text.
enum class Kind { none, number, boolean, text };

Kind kind_of(const Column& c) {
    // A real column of only missing cells counts as no kind, so it can join a column of any type.
    if (c.type() == ColumnType::real && c.all_missing()) return Kind::none;
    switch (c.type()) {
        case ColumnType::real:
        case ColumnType::whole: return Kind::number;
        case ColumnType::boolean: return Kind::boolean;
        case ColumnType::text: return Kind::text;
    }
    return Kind::none;
}

std::string_view kind_text(Kind k) {
    switch (k) {
        case Kind::number: return "numbers";
        case Kind::boolean: return "booleans";
        case Kind::text: return "text";
        case Kind::none: break;
    }
    return "nothing";
}

std::string source_name(const std::vector<std::string>& sources, std::size_t i) {
    // Without a name, the table is counted from 1: i = 2 gives "table 3".
    if (i < sources.size()) return "'" + sources[i] + "'";
    return "table " + std::to_string(i + 1);
}

}  // namespace

Table concat(std::vector<Table> tables, const std::vector<std::string>& sources) {
    std::vector<std::string> names;
    std::unordered_map<std::string, std::size_t> seen;
    std::size_t total = 0;
    for (const auto& t : tables) {
        total += t.rows();
        for (const auto& c : t)
            if (seen.emplace(c.name(), names.size()).second) names.push_back(c.name());
    }

    Table out;
    for (const auto& name : names) {
        // Decide the column type from the tables that hold rows.
        Kind kind = Kind::none;
        std::size_t kind_source = 0;
        // Stays true only if every table with rows has a whole column here. An all-missing real
        // column or an absent column makes the result real.
        bool all_whole = true;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            const Table& t = tables[i];
            // Tables without rows neither decide the kind nor break all_whole.
            if (t.rows() == 0) continue;
            const Column* c = t.find(name);
            if (!c || c->type() != ColumnType::whole) all_whole = false;
            if (!c) continue;
            Kind k = kind_of(*c);
            if (k == Kind::none) continue;
            if (kind == Kind::none) {
                kind = k;
                kind_source = i;
            } else if (k != kind) {
                throw TableError("column '" + name + "' holds " + std::string(kind_text(kind)) +
                                 " in " + source_name(sources, kind_source) + " but " +
                                 std::string(kind_text(k)) + " in " + source_name(sources, i));
            }
        }
        ColumnType type = ColumnType::real;
        // A name with no decided kind becomes a real column of missing cells.
        if (kind == Kind::number && all_whole) type = ColumnType::whole;
        if (kind == Kind::boolean) type = ColumnType::boolean;
        if (kind == Kind::text) type = ColumnType::text;

        Column merged(name, type, 0);
        merged.reserve(total);
        for (auto& t : tables) {
            Column* c = t.find(name);
            if (!c) {
                // The table lacks the column, so it gets that many missing cells.
                merged.resize(merged.size() + t.rows());
                continue;
            }
            if (t.rows() == 0) continue;
            merged.append(std::move(*c));
            *c = Column(name, ColumnType::real, 0);  // release the source's storage now
        }
        out.add(std::move(merged));
    }
    return out;
}

}  // namespace vesiq::table
