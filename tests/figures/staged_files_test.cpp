// Files rendered ahead and put in place later: nothing shows before commit(),
// everything in order after it, a failure keeps what came before it, and files
// let go leave nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/atomic_file.hpp"
#include "figure_test_util.hpp"
#include "figures/staged_files.hpp"
#include "plot/axes.hpp"

namespace vesiq::figures {
namespace {

using testing::ScratchDir;

plot::Figure small_figure() {
  plot::Figure fig({.width_in = 2, .height_in = 1.5, .dpi = 50});
  fig.add_axes().bars(std::vector<double>{0, 1}, std::vector<double>{2, 1}, {});
  return fig;
}

table::Table numbers() { return table::Table({table::Column::real("Mean", std::vector<double>{1.5, 2})}); }

const std::set<std::string> kAll = {"A.svg", "A.png", "A_data.csv", "B.png", "B_data.csv"};

// Stages A (with SVG) and B, each with its numbers.
void stage_two(StagedFiles& files, const ScratchDir& dir) {
  const plot::Figure fig = small_figure();
  files.add_figure(fig, dir.text(), "A", true, {});
  files.add_data(numbers(), dir.text(), "A");
  files.add_figure(fig, dir.text(), "B", false, {.crop = true});
  files.add_data(numbers(), dir.text(), "B");
}

// Names in the folder that are not hidden (temporary files are).
std::set<std::string> visible(const ScratchDir& dir) {
  std::set<std::string> out;
  for (const std::string& name : dir.files())
    if (!name.starts_with(".")) out.insert(name);
  return out;
}

TEST(StagedFiles, NothingShowsBeforeCommitAndEverythingAfter) {
  ScratchDir dir;
  StagedFiles files;
  stage_two(files, dir);
  EXPECT_TRUE(visible(dir).empty());
  EXPECT_EQ(files.commit(), dir.text() + "/B.png");
  EXPECT_EQ(dir.files(), kAll);  // no temporary file left either
  EXPECT_EQ(testing::png_size(dir / "B.png"), small_figure().pixel_size({.crop = true}));
  EXPECT_EQ(base::temp_files_in_progress(), 0u);
}

TEST(StagedFiles, FilesLetGoLeaveNothing) {
  ScratchDir dir;
  {
    StagedFiles files;
    stage_two(files, dir);
    StagedFiles moved = std::move(files);  // what a finished job hands over
  }
  EXPECT_TRUE(dir.files().empty());
  EXPECT_EQ(base::temp_files_in_progress(), 0u);
}

// A file that cannot be put in place (a folder stands there) stops the
// commit: the files before it are in place, none after it.
TEST(StagedFiles, ACommitThatFailsKeepsTheFilesBeforeIt) {
  struct Case {
    std::string blocked;
    std::set<std::string> before;
  };
  const Case cases[] = {
      {"A.svg", {}},
      {"A.png", {"A.svg"}},
      {"A_data.csv", {"A.svg", "A.png"}},
      {"B.png", {"A.svg", "A.png", "A_data.csv"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    ScratchDir dir;
    std::filesystem::create_directories(dir / c.blocked / "x");
    StagedFiles files;
    stage_two(files, dir);
    EXPECT_ANY_THROW(files.commit());
    std::set<std::string> want = c.before;
    want.insert(c.blocked);
    EXPECT_EQ(dir.files(), want);
  }
  EXPECT_EQ(base::temp_files_in_progress(), 0u);
}

TEST(StagedFiles, CommitAfterAFailurePutsWhatWasStagedInPlace) {
  ScratchDir dir;
  StagedFiles files;
  EXPECT_THROW(files.commit_after([&] {
    files.add_figure(small_figure(), dir.text(), "A", false, {});
    throw std::runtime_error("drawing B failed");
  }),
               std::runtime_error);
  EXPECT_EQ(dir.files(), (std::set<std::string>{"A.png"}));
  // Nothing staged twice: a second commit puts nothing more in place.
  files.commit();
  EXPECT_EQ(dir.files(), (std::set<std::string>{"A.png"}));
}

}  // namespace
}  // namespace vesiq::figures
