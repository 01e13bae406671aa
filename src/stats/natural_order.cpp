#include "stats/natural_order.hpp"

#include <algorithm>
#include <cstddef>

namespace vesiq::stats {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes the next run of digits (or non-digits) from `text` starting at `pos`.
std::string_view take_run(std::string_view text, std::size_t& pos, bool digits) {
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos]) == digits) ++pos;
  return text.substr(start, pos - start);
}

std::weak_ordering compare_numbers(std::string_view a, std::string_view b) {
  const auto strip = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size()) return a.size() <=> b.size();
  // Equal lengths of plain digits: character order is numeric order.
  const int c = a.compare(b);
  return c < 0 ? std::weak_ordering::less
               : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

std::weak_ordering compare_text(std::string_view a, std::string_view b) {
  // std::string_view compares chars as unsigned, i.e. by UTF-8 byte, which is
  // code point order.
  const int c = a.compare(b);
  return c < 0 ? std::weak_ordering::less
               : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

}  // namespace

std::weak_ordering natural_compare(std::string_view a, std::string_view b) {
  std::size_t pa = 0;
  std::size_t pb = 0;
  // Run 0 (non-digits, maybe empty) exists in every text; later runs exist
  // while characters are left.
  for (bool digits = false, first = true;; digits = !digits, first = false) {
    const bool has_a = first || pa < a.size();
    const bool has_b = first || pb < b.size();
    if (!has_a || !has_b) {
      if (has_a == has_b) return std::weak_ordering::equivalent;
      return has_a ? std::weak_ordering::greater : std::weak_ordering::less;
    }
    const std::string_view ra = take_run(a, pa, digits);
    const std::string_view rb = take_run(b, pb, digits);
    const std::weak_ordering c = digits ? compare_numbers(ra, rb) : compare_text(ra, rb);
    if (c != 0) return c;
  }
}

void sort_natural(std::vector<std::string>& texts) {
  std::sort(texts.begin(), texts.end());
  std::stable_sort(texts.begin(), texts.end(), NaturalLess{});
}

}  // namespace vesiq::stats
