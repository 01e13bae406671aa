#pragma once
// Output files of the figures: the results folder text + "/" + name + extension,
// an SVG copy first when asked for, then the PNG, whose path is returned.
//
//   std::string png = save_figure(fig, "/data/run1", "Cluster Counts by FOV", svg, {});
//   // writes ".../Cluster Counts by FOV.svg" (when svg), then ".../Cluster Counts by FOV.png";
//   // png == "/data/run1/Cluster Counts by FOV.png"
//
// Existing files are replaced (each is written to a temporary file and renamed).

#include <string>
#include <string_view>

#include "plot/figure.hpp"

namespace vesiq::figures {

// The folder text exactly as given, "/", the name and the extension (".png").
std::string figure_path(std::string_view folder, std::string_view name, std::string_view extension);

std::string save_figure(const plot::Figure& figure, std::string_view folder, std::string_view name, bool svg,
                        const plot::SaveOptions& options);

}  // namespace vesiq::figures
