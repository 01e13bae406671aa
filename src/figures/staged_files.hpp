#pragma once
// The files of a figure routine, rendered ahead and put in place later: each
// figure goes to a temporary file beside its target, and commit() renames them
// onto their targets, writing the figure's numbers ("..._data.csv") in turn,
// in the order they were added. This lets a run draw its figures at the same
// time and still make the files appear one routine after the other.
//
//   figures::StagedFiles files;
//   files.add_figure(fig, folder, "Cluster Counts by FOV", svg, {});   // renders now, out of sight
//   files.add_data(drawn, folder, "Cluster Counts by FOV");            // kept for commit()
//   std::string png = files.commit();  // ".svg", ".png", "_data.csv" in place; the last PNG's path
//
// Letting a StagedFiles go without committing removes its temporary files.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/figure.hpp"
#include "table/table.hpp"

namespace vesiq::base {
class AtomicFile;
}

namespace vesiq::figures {

class StagedFiles {
public:
  StagedFiles();
  // Figures rendered with strips of at most this size, whatever the save
  // options say (for figures rendered side by side, so that together they
  // take no more memory than one).
  explicit StagedFiles(plot::StripLimits strips);
  StagedFiles(StagedFiles&&) noexcept;
  StagedFiles& operator=(StagedFiles&&) noexcept;
  ~StagedFiles();

  // Renders the figure into temporary files: its SVG first when `svg`, then
  // its PNG (output_files.hpp names them). Throws as Figure::save does.
  void add_figure(const plot::Figure& figure, std::string_view folder, std::string_view name, bool svg,
                  const plot::SaveOptions& options);
  // The figure's numbers, written when committed.
  void add_data(table::Table drawn, std::string_view folder, std::string_view name);

  // Puts every file in place in the order added and returns the path of the
  // last PNG ("" without one). A file that cannot be put in place throws; the
  // files before it stay.
  std::string commit();

  // Runs `stage` (which adds to these files) and commits, also when `stage`
  // fails part-way: the files staged before the failure are put in place,
  // then the failure goes on. A routine's files thus appear as if written one
  // after the other.
  template <class Stage>
  std::string commit_after(Stage&& stage) {
    try {
      stage();
    } catch (...) {
      commit();
      throw;
    }
    return commit();
  }

private:
  struct Item;
  std::vector<Item> items_;
  std::string png_;
  std::optional<plot::StripLimits> strips_;
};

}  // namespace vesiq::figures
