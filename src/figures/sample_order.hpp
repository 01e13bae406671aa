#pragma once
// The order of samples along a figure's sample axis.
//
//   OrderList order = std::nullopt;                       // the user gave no order
//   std::vector<std::string> s = sample_order(means, order);   // S1, S2, S10
//   order = std::vector<std::string>{"S10", "S1"};
//   sample_order(means, order);                               // S10, S1 (as given)
//
// Without an order list (or with an empty one) the samples are the distinct
// values of the table's "Sample Name" column, sorted by character code and
// then stably into natural order, so that names equal in natural order
// ("a007", "a7") keep their character-code order. Missing cells are left out.

#include <optional>
#include <string>
#include <vector>

#include "table/table.hpp"

namespace vesiq::figures {

// The user's sample order from the Sample Order window, or none.
using OrderList = std::optional<std::vector<std::string>>;

inline constexpr const char* sample_name_column = "Sample Name";

std::vector<std::string> sample_order(const table::Table& table, const OrderList& order);

// The cells of a column as texts (numbers as written in CSV), nullopt where
// missing: sample names are texts, but a column read from a file may hold
// numbers when every name is one.
std::vector<std::optional<std::string>> cell_texts(const table::Column& column);

}  // namespace vesiq::figures
