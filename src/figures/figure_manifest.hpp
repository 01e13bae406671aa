#pragma once
// The manifest of a custom figure: "{file name without .png} Manifest.json"
// beside the figure, with the program's version, the figure routine, its
// parameters (the request's fields, figure_kinds.hpp) and every file the figure wrote, each with
// its size and SHA-256 (file_record.hpp).
//
//   write_figure_manifest({.folder = req.path, .stem = stem, .figure = "hists",
//                          .parameters = manifest_parameters(req), .outputs = {stem + ".png", stem + "_data.csv"}});
//   // writes folder + "/" + stem + " Manifest.json"
//
// Like the run manifest it carries the palette as "sample_palette" and
// "sample_trendline_palette" at its top level, so that a run which takes it
// as the folder's palette file gets the colours the figure used.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "figures/hists.hpp"
#include "figures/scatters.hpp"
#include "figures/violin.hpp"
#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::figures {

std::string figure_manifest_name(std::string_view stem);


struct FigureManifest {
  std::string folder;  // the results folder
  std::string stem;    // the figure's file name without extension
  std::string figure;  // the routine: "hists", "violin", "scatters"
  nlohmann::ordered_json parameters;
  const data::Palettes& palettes;
  std::vector<std::string> outputs;  // file names in the folder, in writing order
};

// Returns the manifest's path.
std::string write_figure_manifest(const FigureManifest& manifest);

// The files save_figure() and write_figure_data() write for `stem`, in order.
std::vector<std::string> figure_outputs(std::string_view stem, bool svg);

// Everything one custom figure writes beside its results.
struct CustomFigureFiles {
  const plot::Figure& figure;
  const table::Table& data;  // the numbers drawn
  std::string folder;        // the results folder
  std::string stem;          // the file name without extension
  bool svg = false;          // an SVG copy before the PNG
  std::string routine;       // "hists", "violin", "scatters"
  nlohmann::ordered_json parameters;
  const data::Palettes& palettes;
  plot::SaveOptions save = {};
};

// Writes the figure's files in their order - the SVG when asked for, the
// PNG, the numbers drawn, the manifest that lists them - and returns the
// PNG's path. Each file is whole or absent; a failure leaves the later ones
// unwritten.
std::string write_custom_figure(const CustomFigureFiles& files);

}  // namespace vesiq::figures
