/*
 * Keeps an ordered queue of pending outputs. add_figure renders each file at once into an
 * AtomicFile and queues it, add_data queues a table, and commit() walks the queue in insertion
 * order, committing files and writing tables through write_figure_data, then returns the last
 * PNG's path. A strip limit given at construction replaces the strips of every figure's save
 * options.
 */
#include "figures/staged_files.hpp"

#include <utility>

#include "base/atomic_file.hpp"
#include "figures/figure_data.hpp"
#include "figures/output_files.hpp"

namespace vesiq::figures {

// Either a rendered file waiting to be renamed, or a data table waiting to be
// written.
struct StagedFiles::Item {
  // Set for a rendered file; a null file marks a data item, which uses data, folder and name
  // instead.
  std::unique_ptr<base::AtomicFile> file = {};
  table::Table data = {};
  std::string folder = {}, name = {};
};

StagedFiles::StagedFiles() = default;
StagedFiles::StagedFiles(plot::StripLimits strips) : strips_(strips) {}
StagedFiles::StagedFiles(StagedFiles&&) noexcept = default;
StagedFiles& StagedFiles::operator=(StagedFiles&&) noexcept = default;
StagedFiles::~StagedFiles() = default;

void StagedFiles::add_figure(const plot::Figure& figure, std::string_view folder, std::string_view name, bool svg,
                             const plot::SaveOptions& given) {
  plot::SaveOptions options = given;
  if (strips_) options.strips = *strips_;
  if (svg) {
    auto file = std::make_unique<base::AtomicFile>(figure_path(folder, name, ".svg"));
    figure.write_svg(*file, options);
    items_.push_back({.file = std::move(file)});
  }
  std::string png = figure_path(folder, name, ".png");
  auto file = std::make_unique<base::AtomicFile>(png);
  figure.write_png(*file, options);
  items_.push_back({.file = std::move(file)});
  // Kept from adding time, so commit() returns the PNG of the last figure added, not of the last
  // item.
  png_ = std::move(png);
}

void StagedFiles::add_data(table::Table drawn, std::string_view folder, std::string_view name) {
  items_.push_back({.data = std::move(drawn), .folder = std::string(folder), .name = std::string(name)});
}

std::string StagedFiles::commit() {
  // The queue is moved out and emptied first: after a throw part-way, the items not reached go
  // with this local vector and none can be committed a second time.
  std::vector<Item> items = std::move(items_);
  items_.clear();
  for (Item& item : items) {
    if (item.file)
      item.file->commit();
    else
      write_figure_data(item.data, item.folder, item.name);
  }
  return png_;
}

}  // namespace vesiq::figures
