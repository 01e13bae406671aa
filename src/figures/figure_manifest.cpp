#include "figures/figure_manifest.hpp"

#include "base/version.hpp"
#include "data/color_mode.hpp"
#include "figures/figure_data.hpp"
#include "figures/file_record.hpp"
#include "figures/output_files.hpp"

namespace vesiq::figures {

using json = nlohmann::ordered_json;

namespace {

json order_json(const OrderList& order) { return order ? json(*order) : json(nullptr); }

template <std::size_t N>
json limits_json(const std::optional<std::array<double, N>>& limits) {
  return limits ? json(*limits) : json(nullptr);
}

// The parameters of one figure: its own choices first, then what the run
// gives every custom figure, then the legend switch and what follows it.
json request_parameters(json own, const CustomRun& run, bool legend, json after = json::object()) {
  own["resolution_dpi"] = run.resolution_dpi;
  own["path"] = run.path;
  own["color_mode"] = data::color_mode_text(run.color_mode);
  own["svg"] = run.svg;
  own["order"] = order_json(run.order);
  own["legend"] = legend;
  own.update(after);
  return own;
}

}  // namespace

std::string figure_manifest_name(std::string_view stem) { return std::string(stem) + " Manifest.json"; }

json parameters(const HistRequest& r) {
  return request_parameters({{"plotting_Stat", r.plotting_Stat},
                             {"stat_Type", r.stat_Type == HistStat::percentage ? "Percentage" : "Count"},
                             {"split", r.split.text},
                             {"log_scale", r.log_scale},
                             {"bin_size", r.bin_size},
                             {"axes", limits_json(r.axes)},
                             {"alpha", r.alpha}},
                            r.run, r.legend);
}

json parameters(const ViolinRequest& r) {
  return request_parameters({{"plotting_Stat", r.plotting_Stat}, {"split", r.split.text}, {"log_scale", r.log_scale}},
                            r.run, r.legend);
}

json parameters(const ScatterRequest& r) {
  return request_parameters({{"xAx", r.xAx},
                             {"split", r.split.text},
                             {"yAx", r.yAx},
                             {"axes", limits_json(r.axes)},
                             {"alpha", r.alpha}},
                            r.run, r.legend, {{"trendline", r.trendline}, {"bins", r.bins}});
}

std::vector<std::string> figure_outputs(std::string_view stem, bool svg) {
  std::vector<std::string> out;
  if (svg) out.push_back(std::string(stem) + ".svg");
  out.push_back(std::string(stem) + ".png");
  out.push_back(data_csv_name(stem));
  return out;
}

std::string write_figure_manifest(const FigureManifest& m) {
  json outputs = json::array();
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
