/*
 * Names the files a custom figure writes and records them in a JSON manifest beside it, with the
 * program version, routine, parameters, palettes and a size-and-hash record of each output.
 * write_custom_figure() sets the order: images, then the data table, then the manifest, which must
 * come last because file_record() hashes files that already exist.
 */
#include "figures/figure_manifest.hpp"

#include "base/version.hpp"
#include "data/color_mode.hpp"
#include "figures/figure_data.hpp"
#include "figures/file_record.hpp"
#include "figures/output_files.hpp"

namespace vesiq::figures {

using json = nlohmann::ordered_json;

std::string figure_manifest_name(std::string_view stem) { return std::string(stem) + " Manifest.json"; }

std::vector<std::string> figure_outputs(std::string_view stem, bool svg) {
  std::vector<std::string> out;
  if (svg) out.push_back(std::string(stem) + ".svg");
  // The manifest itself is not listed; for stem "X" with svg set the list is X.svg, X.png, then
  // data_csv_name("X").
  out.push_back(std::string(stem) + ".png");
  out.push_back(data_csv_name(stem));
  return out;
}

std::string write_figure_manifest(const FigureManifest& m) {
  json outputs = json::array();
  // Each output is hashed here, so an output that cannot be read makes file_record() throw before
  // write_json() runs, and no manifest is written.
  for (const std::string& name : m.outputs) outputs.push_back(file_record(m.folder, name));
  const json doc = {{"vesiq_version", base::version},
                    {"figure", m.figure},
                    {"parameters", m.parameters},
                    {"sample_palette", m.palettes.sample},
                    {"sample_trendline_palette", m.palettes.trendline},
                    {"outputs", std::move(outputs)}};
  std::string path = figure_path(m.folder, figure_manifest_name(m.stem), "");
  write_json(doc, path);
  return path;
}

std::string write_custom_figure(const CustomFigureFiles& f) {
  std::string png = save_figure(f.figure, f.folder, f.stem, f.svg, f.save);
  write_figure_data(f.data, f.folder, f.stem);
  write_figure_manifest({.folder = f.folder,
                         .stem = f.stem,
                         .figure = f.routine,
                         .parameters = f.parameters,
                         .palettes = f.palettes,
                         .outputs = figure_outputs(f.stem, f.svg)});
  return png;
}

}  // namespace vesiq::figures
