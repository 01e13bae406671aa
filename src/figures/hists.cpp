#include "figures/hists.hpp"

namespace vesiq::figures {

HistStat parse_hist_stat(std::string_view text) { return text == "Percentage" ? HistStat::percentage : HistStat::count; }

}  // namespace vesiq::figures
