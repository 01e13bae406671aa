#pragma once
// The choices the plot parameter windows offer: the vocabulary lives in the
// analysis layer, which the headless command shares; the windows use it
// under these names.

#include "analysis/plot_vocabulary.hpp"

namespace vesiq::ui {

using analysis::plotting_parameters;
using analysis::split_parameters;
using analysis::SplitListKind;

}  // namespace vesiq::ui
