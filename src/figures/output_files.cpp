/*
 * Builds output paths by plain text joining and saves a figure as PNG, with an optional SVG copy
 * first.
 */
#include "figures/output_files.hpp"

namespace vesiq::figures {

std::string figure_path(std::string_view folder, std::string_view name, std::string_view extension) {
  std::string out;
  out.reserve(folder.size() + name.size() + extension.size() + 1);
  // The folder is not normalised, so a folder ending in "/" produces "//" in the path.
  out.append(folder).append("/").append(name).append(extension);
  return out;
}

std::string save_figure(const plot::Figure& figure, std::string_view folder, std::string_view name, bool svg,
                        const plot::SaveOptions& options) {
  // The SVG is written before the PNG, and only the PNG path is returned.
  if (svg) figure.save_svg(figure_path(folder, name, ".svg"), options);
  std::string png = figure_path(folder, name, ".png");
  figure.save_png(png, options);
  return png;
}

}  // namespace vesiq::figures
