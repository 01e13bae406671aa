// figures_demo OUTPUT_FOLDER [options]: writes a small realistic results folder per color
// mode, loads it, classifies it and draws the standard figures into it, the way an analysis
// run does, so that they can be looked at.
//
//   figures_demo /tmp/figs                       three channels, six samples, both modes
//   figures_demo /tmp/figs --channels 2 --long-names --svg --dpi 150
//
// Options:
//   --channels N    name 1, 2 or 3 channels (CD81, CD63, CD9); default 3
//   --samples N     number of lanes/samples, 1..12; default 6
//   --long-names    sample names longer than 15 characters (tall figures, vertical names)
//   --svg           write SVG copies as well
//   --dpi N         resolution; default 300
//   --mode M        only this color mode ("White" or "Black"); default both
//   --seed N        random seed; default 7
// Output: OUTPUT_FOLDER/<mode>/ holds the generated result file and the
// figures; the written PNG paths are printed.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/load_results.hpp"
#include "data/preprocess.hpp"
#include "figures/standard_figures.hpp"
#include "table/table.hpp"

namespace fs = std::filesystem;
using namespace vesiq;

namespace {

// Defaults match the usage text. --mode replaces the two modes with one.
struct Options {
  fs::path out;
  int channels = 3;
  int samples = 6;
  bool long_names = false;
  bool svg = false;
  int dpi = 300;
  std::vector<std::string> modes = {"White", "Black"};
  unsigned seed = 7;
};

// to_chars gives the shortest text that reads back to the same double, always with a '.' decimal
// point whatever the locale; 32 characters hold any such form. Whole values print without a point
// (1000.0 gives "1000").
void put(std::string& out, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

struct Lane {
  std::string lane;  // dataset name prefix, e.g. "Chip1_LaneA1_"
  std::string sample;
  int chip;
  int fovs;
  double mean_evs;
  double positive[3];  // probability of each channel
};

// The same seed gives the same lanes. This generator is separate from the one in write_results,
// which only takes the same seed.
std::vector<Lane> make_lanes(const Options& o) {
  static const char* short_names[] = {"Plasma 1", "Plasma 2",  "Plasma 10", "Urine A", "Serum",    "Control",
                                      "CSF 3",    "Saliva",    "Plasma 3",  "Urine B", "Serum 2",  "Buffer"};
  static const char* long_names[] = {"Plasma EV isolate 1 (SEC)", "Plasma EV isolate 2 (SEC)",
                                     "Plasma EV isolate 10 (UC)", "Urine EV fraction A",
                                     "Serum EVs, day 3 post-op",  "Negative control buffer",
                                     "CSF pooled donors 3",       "Saliva EV-depleted",
                                     "Plasma EV isolate 3 (SEC)", "Urine EV fraction B",
                                     "Serum EVs, day 7 post-op",  "PBS blank, filtered"};
  std::mt19937 rng(o.seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Lane> lanes;
  for (int i = 0; i < o.samples; ++i) {
    Lane l;
    // Four lanes per chip: i=5 gives chip 2, letter 'B', and lane "Chip2_LaneB2_".
    l.chip = 1 + i / 4;
    l.lane = "Chip" + std::to_string(l.chip) + "_Lane" + char('A' + i % 4) + std::to_string(l.chip) + "_";
    l.sample = o.long_names ? long_names[i % 12] : short_names[i % 12];
    // u gives values in [0,1), so int(u*4) is 0..3.
    l.fovs = 3 + static_cast<int>(u(rng) * 4);  // 3..6 fields of view
    // Mean EVs per field of view run from 60 to 250. The positive rates run 0.35–0.75, 0.2–0.6 and
    // 0.1–0.45.
    l.mean_evs = 60 + 190 * u(rng);
    l.positive[0] = 0.35 + 0.4 * u(rng);
    l.positive[1] = 0.2 + 0.4 * u(rng);
    l.positive[2] = 0.1 + 0.35 * u(rng);
    lanes.push_back(l);
  }
  // The sample of a single field of view (error bars of no length).
  if (o.samples > 2) lanes[2].fovs = 1;
  return lanes;
}

// Each mode's folder is rewritten from the same seed, so both modes hold identical data.
void write_results(const fs::path& folder, const std::vector<Lane>& lanes, unsigned seed) {
  fs::create_directories(folder);
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> norm(0, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::lognormal_distribution<double> locs(3.6, 0.45);
  std::string out =
      "dataset,dataset id,Cluster ID,X (nm),Y (nm),Number of localisations,Skew,Circularity,"
      "Density (nm^-2),Area (nm^2),Discretised area (nm^2),Radius of gyration (nm),Length (nm),"
      "Counts in Channel 0,Counts in Channel 1,Counts in Channel 2,Positivity in Channel 0,"
      "Positivity in Channel 1,Positivity in Channel 2\n";
  // Dataset ids start at 1000 and step by 3 per field of view, so ids are unique across lanes:
  // 1000, 1003, 1006…
  long long id = 1000;
  for (const Lane& l : lanes) {
    for (int f = 1; f <= l.fovs; ++f, id += 3) {
      // Clusters per field of view scatter by 25% around the lane mean, never below 5.
      const int n = std::max(5, static_cast<int>(std::lround(l.mean_evs * (1 + 0.25 * norm(rng)))));
      for (int c = 0; c < n; ++c) {
        // Localisations are a rounded lognormal with median e^3.6 (about 37), at least 5.
        const double nloc = std::max(5.0, std::round(locs(rng)));
        // The radius is 18–24 nm plus 0.05 nm per localisation. The area is the disc times
        // 0.8–1.2.
        const double radius = 18 + 6 * unit(rng) + 0.05 * nloc;
        const double area = M_PI * radius * radius * (0.8 + 0.4 * unit(rng));
        bool pos[3];
        for (int ch = 0; ch < 3; ++ch) pos[ch] = unit(rng) < l.positive[ch];
        out += l.lane + "FOV" + std::to_string(f) + ",";
        put(out, static_cast<double>(id));
        out += ",";
        put(out, c + 1);
        out += ",";
        put(out, 25000 * unit(rng));
        out += ",";
        put(out, 25000 * unit(rng));
        out += ",";
        put(out, nloc);
        out += ",";
        put(out, 0.6 * norm(rng));
        out += ",";
        put(out, std::clamp(0.8 + 0.1 * norm(rng), 0.05, 1.0));
        out += ",";
        put(out, nloc / area);
        out += ",";
        put(out, area);
        out += ",";
        // Discretised area is the area rounded to the nearest 100.
        put(out, std::round(area / 100) * 100);
        out += ",";
        // Radius of gyration is 0.57 of the radius; length is 2 to 2.6 radii.
        put(out, radius * 0.57);
        out += ",";
        put(out, 2 * radius * (1 + 0.3 * unit(rng)));
        for (int ch = 0; ch < 3; ++ch) {
          out += ",";
          // A negative channel counts 0. A positive one counts 20–50% of the localisations,
          // rounded.
          put(out, pos[ch] ? std::round(nloc * (0.2 + 0.3 * unit(rng))) : 0.0);
        }
        for (int ch = 0; ch < 3; ++ch) out += pos[ch] ? ",True" : ",False";
        out += '\n';
      }
    }
  }
  // Binary mode, so the lines end in '\n' on every platform.
  std::ofstream(folder / "demo_results_batch.csv", std::ios::binary) << out;
}

// Characters of a UTF-8 text (code points).
std::size_t characters(const std::string& s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" (two bytes) counts
  // as one.
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

int run(const Options& o) {
  const std::vector<Lane> lanes = make_lanes(o);
  const char* names[3] = {"CD81", "CD63", "CD9"};
  for (const std::string& mode_text : o.modes) {
    const fs::path folder = o.out / mode_text;
    const data::ColorMode mode = data::parse_color_mode(mode_text);
    write_results(folder, lanes, o.seed);
    // Channels beyond --channels are given empty names.
    data::LoadedResults loaded = data::load_results({.folder = folder.string(),
                                                     .channel0 = names[0],
                                                     .channel1 = o.channels > 1 ? names[1] : "",
                                                     .channel2 = o.channels > 2 ? names[2] : "",
                                                     .color_mode = mode,
                                                     .svg = o.svg});

    std::vector<std::string> lane, sample;
    std::vector<std::int64_t> chip;
    for (const Lane& l : lanes) {
      lane.push_back(l.lane);
      sample.push_back(l.sample);
      chip.push_back(l.chip);
    }
    // Built from the same lanes as the CSV, so each lane prefix matches its dataset names.
    table::Table samples;
    samples.add(table::Column::text("Lane", lane));
    samples.add(table::Column::text("Sample Name", sample));
    samples.add(table::Column::whole("Chip #", chip));

    data::PreProcessResult r = data::preProcess(loaded.clusters, samples, loaded.channels);
    // The set drops repeated sample names and sorts them. lanelens holds their lengths in
    // characters.
    std::set<std::string> distinct(r.data.col("Sample Name").texts().begin(), r.data.col("Sample Name").texts().end());
    std::vector<std::size_t> lanelens;
    for (const std::string& s : distinct) lanelens.push_back(characters(s));

    const figures::OutputSettings out{.folder = folder.string(),
                                      .resolution_dpi = o.dpi,
                                      .color_mode = mode,
                                      .svg = o.svg,
                                      .populations = r.populations,
                                      .palettes = loaded.palettes};
    table::Table& means = r.data_mean_by_dataset;
    figures::StagedFiles files;
    figures::clusterCount(files, out, {.means = means, .lanelens = lanelens});
    std::cout << files.commit() << '\n';
    // Counts are drawn first. The percentage figures need the "Norm" columns that add_norm_columns
    // appends to means, so that call must come between the two.
    figures::stackedHists(files, out, {.means = means, .measure = figures::Measure::counts, .lanelens = lanelens});
    figures::add_norm_columns(means, r.populations);
    figures::stackedHists(files, out,
                          {.means = means, .measure = figures::Measure::percentages, .lanelens = lanelens});
    std::cout << files.commit() << '\n';
    // Merged figures are drawn only with two or more channels and use the means with the Norm
    // columns added.
    if (loaded.channels.size() > 1) {
      for (figures::Measure m : {figures::Measure::counts, figures::Measure::percentages})
        figures::mergedHists(files, out,
                             {.means = means, .measure = m, .channels = loaded.channels, .lanelens = lanelens});
      std::cout << files.commit() << '\n';
    }
  }
  return 0;
}

int number(const char* text, const char* what) {
  int v = 0;
  const char* end = text + std::char_traits<char>::length(text);
  auto [p, ec] = std::from_chars(text, end, v);
  // The whole text must be a number: "3x" and an empty text both throw.
  if (ec != std::errc() || p != end) throw std::invalid_argument(std::string(what) + " needs a whole number");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) throw std::invalid_argument("usage: figures_demo OUTPUT_FOLDER [options]");
    Options o;
    o.out = argv[1];
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      // Moves i past the value, so the loop does not read the value as an option.
      auto value = [&]() -> const char* {
        if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
        return argv[++i];
      };
      // Channel and sample counts outside range are clamped, not rejected. --dpi and --seed take
      // any whole number, and a negative seed wraps when cast to unsigned.
      if (a == "--channels") o.channels = std::clamp(number(value(), "--channels"), 1, 3);
      else if (a == "--samples") o.samples = std::clamp(number(value(), "--samples"), 1, 12);
      else if (a == "--long-names") o.long_names = true;
      else if (a == "--svg") o.svg = true;
      else if (a == "--dpi") o.dpi = number(value(), "--dpi");
      else if (a == "--mode") o.modes = {value()};
      else if (a == "--seed") o.seed = static_cast<unsigned>(number(value(), "--seed"));
      else throw std::invalid_argument("unknown option " + a);
    }
    return run(o);
  } catch (const std::exception& e) {
    // Usage errors, bad options and failures during the run all end here with status 1.
    std::cerr << "figures_demo: " << e.what() << '\n';
    return 1;
  }
}
