// Row lookups in a text column through its codes: each distinct text is looked at once, each
// row only by its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "table/column.hpp"

namespace vesiq::table {

// The code of a row's text (TextCells::missing_code when missing), checked against the size:
// throws std::out_of_range past the end.
inline std::uint32_t checked_code(const TextCells& cells, std::size_t row) {
  if (row >= cells.size())
    throw std::out_of_range("row " + std::to_string(row) + " of " + std::to_string(cells.size()));
  return cells.code(row);
}

// The dictionary texts that the cells of `rows` use, in code order; all cells when no rows are
// given.
template <std::ranges::input_range Rows>
std::vector<std::string> texts_used(const TextCells& cells, Rows&& rows) {
  std::vector<bool> used(cells.dictionary().size(), false);
  for (std::size_t r : rows)
    if (const std::uint32_t k = checked_code(cells, r); k != TextCells::missing_code) used[k] = true;
  std::vector<std::string> out;
  for (std::size_t k = 0; k < used.size(); ++k)
    if (used[k]) out.push_back(cells.dictionary()[k]);
  return out;
}

inline std::vector<std::string> texts_used(const TextCells& cells) {
  return texts_used(cells, std::views::iota(std::size_t{0}, cells.size()));
}

// A row-to-value lookup built once per distinct text: `of(text)` gives each dictionary text's
// value, and a missing cell gets `if_missing`.
template <class T>
class ByCode {
public:
  template <class F>
  ByCode(const TextCells& cells, F&& of, T if_missing) : cells_(cells), if_missing_(std::move(if_missing)) {
    values_.reserve(cells.dictionary().size());
    for (const std::string& text : cells.dictionary()) values_.push_back(of(text));
  }
  // The value of row r's text; throws std::out_of_range past the end.
  const T& operator()(std::size_t r) const {
    const std::uint32_t k = checked_code(cells_, r);
    return k == TextCells::missing_code ? if_missing_ : values_[k];
  }

private:
  TextCells cells_;
  std::vector<T> values_;
  T if_missing_;
};

}  // namespace vesiq::table
