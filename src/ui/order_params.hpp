#pragma once
// What the Experiment Details window hands on at Go: the order context, ten
// items in their fixed order. The Sample Order window receives it whole; the
// analysis run receives the same items with no sample order.
//
//   window.set_sample_order_handler([&](ui::OrderParams p) { open_sample_order(std::move(p)); });
//   window.set_run_handler([&](ui::OrderParams p) { start_run(std::move(p), {}); });
//
// The items are those of the analysis run's inputs, which the computing layer
// defines; `order` stays empty here (no sample order yet) until the Sample
// Order window fills it.

#include "analysis/run_inputs.hpp"

namespace vesiq::ui {

using OrderParams = analysis::RunInputs;

}  // namespace vesiq::ui
