#include "plot/legend.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/figure.hpp"

namespace vesiq::plot {
namespace {

std::vector<std::string> labels_of(const LegendLayout& L) {
  std::vector<std::string> out;
  for (const auto& row : L.rows) out.push_back(row.label.text);
  return out;
}

TEST(Legend, AutomaticEntriesListOtherMarksFirstThenBarGroups) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  const std::vector<double> x = {0, 1}, y = {1, 2};
  ax.bars(x, y, {.label = "bars one"});
  ax.line(x, y, {.label = "line"});
  ax.bars(x, y, {.bottom = y, .label = "bars two"});
  ax.scatter(x, y, {.label = "points"});
  ax.bars(x, y, {.label = "_hidden"});
  ax.error_bars(x, y, y);  // no label, no entry

  ax.legend();
  AxesLayout L = fig.layouts()[0];
  ASSERT_TRUE(L.legend);
  EXPECT_EQ(labels_of(*L.legend), (std::vector<std::string>{"line", "points", "bars one", "bars two"}));

  ax.legend({.reverse = true});
  L = fig.layouts()[0];
  EXPECT_EQ(labels_of(*L.legend), (std::vector<std::string>{"bars two", "bars one", "points", "line"}));

  // Rows run top to bottom in that order, handles in the mark's colours.
  for (std::size_t i = 1; i < L.legend->rows.size(); ++i)
    EXPECT_GT(L.legend->rows[i].label.origin.y, L.legend->rows[i - 1].label.origin.y);
}

TEST(Legend, ExplicitEntriesKeepTheirOrderAndTitle) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  ax.legend({{"3", LegendHandle::marker(Color{1, 0, 0}, 5)},
             {"1", LegendHandle::marker(Color{0, 1, 0}, 5)},
             {"2", LegendHandle::patch(Color{0, 0, 1})}},
            {.title = "Chip"});
  const AxesLayout L = fig.layouts()[0];
  ASSERT_TRUE(L.legend);
  EXPECT_EQ(labels_of(*L.legend), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(L.legend->title.text, "Chip");
  // Title centred above the entries; the frame holds everything with 4 pt of padding.
  EXPECT_NEAR(L.legend->title.box.center().x, L.legend->frame.center().x, 1e-9);
  EXPECT_LT(L.legend->title.box.y1, L.legend->rows[0].label.box.y0);
  EXPECT_NEAR(L.legend->title.box.y0, L.legend->frame.y0 + 4, 1e-9);
  // Height = 2 × pad + title + spacing + 3 rows + 2 spacings.
  const double row = measure_text("1", 10).height;
  EXPECT_NEAR(L.legend->frame.height(), 8 + row + 5 + 3 * row + 2 * 5, 1e-6);
  // Width = 36 pt + the widest label (here the title is narrower than a row).
  EXPECT_NEAR(L.legend->frame.width(), std::max(36 + measure_text("3", 10).width, 8 + measure_text("Chip", 10).width), 1e-6);
}

TEST(Legend, BestLocationAvoidsTheData) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  // Tall bars on the right: the upper right corner is taken, the upper left free.
  ax.bars(std::vector<double>{0, 1, 2, 3}, std::vector<double>{1, 1, 10, 10}, {.label = "counts"});
  ax.legend();
  AxesLayout L = fig.layouts()[0];
  EXPECT_EQ(L.legend->loc, Loc::upper_left);
  EXPECT_NEAR(L.legend->frame.x0, L.area.x0 + 5, 1e-9);
  EXPECT_NEAR(L.legend->frame.y0, L.area.y0 + 5, 1e-9);

  // Nothing in the way: the first candidate, upper right.
  Figure empty({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax2 = empty.add_axes();
  ax2.bars(std::vector<double>{0}, std::vector<double>{1}, {.label = "one"});
  ax2.set_ylim(0, 10);
  ax2.legend();
  L = empty.layouts()[0];
  EXPECT_EQ(L.legend->loc, Loc::upper_right);
  EXPECT_NEAR(L.legend->frame.x1, L.area.x1 - 5, 1e-9);
}

// A best-placed legend taller than its plot area (seven layers in a short
// panel of a column) goes beside the area, not over the panel above or the
// tick labels below; tight layout keeps it inside the figure. One that fits
// stays inside.
TEST(Legend, TallerThanThePlotAreaGoesBesideIt) {
  Figure fig({.width_in = 8, .height_in = 4.4, .dpi = 72});
  std::vector<Axes*> panels = fig.panel_column({.panels = 2, .share_x = false});
  std::vector<LegendEntry> seven, two;
  for (int i = 0; i < 7; ++i) seven.push_back({.label = "layer " + std::to_string(i), .handle = {}});
  for (int i = 0; i < 2; ++i) two.push_back({.label = "layer " + std::to_string(i), .handle = {}});
  for (Axes* ax : panels) ax->bars(std::vector<double>{0, 1}, std::vector<double>{1, 2});
  panels[0]->legend(two, {.title = "Biotype"});
  panels[1]->legend(seven, {.title = "Biotype"});
  fig.tight_layout(TightLayoutOptions{.pad = 2.2});
  const std::vector<AxesLayout> L = fig.layouts();
  ASSERT_TRUE(L[0].legend && L[1].legend);
  EXPECT_FALSE(L[0].legend->outside);
  EXPECT_GE(L[0].legend->frame.x0, L[0].area.x0);
  EXPECT_LE(L[0].legend->frame.x1, L[0].area.x1);

  const LegendLayout& tall = *L[1].legend;
  EXPECT_TRUE(tall.outside);
  EXPECT_GT(tall.frame.height(), L[1].area.height());
  EXPECT_GT(tall.frame.x0, L[1].area.x1);                // beside the plot area
  EXPECT_NEAR(tall.frame.y0, L[1].area.y0, 1e-9);        // top level with the area's top
  EXPECT_GT(tall.frame.y0, L[0].area.y1);                // clear of the panel above
  EXPECT_LE(tall.frame.x1, fig.width_in() * 72 + 1e-6);  // inside the figure
}

TEST(Legend, AnchoredAtAPointInAxesFractions) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1}, std::vector<double>{5, 5}, {.label = "A"});
  ax.legend({.loc = Loc::upper_left, .anchor = Point{1.1, 1.05}});
  const AxesLayout L = fig.layouts()[0];
  const double ax_x = L.area.x0 + 1.1 * L.area.width();
  const double ax_y = L.area.y1 - 1.05 * L.area.height();
  EXPECT_NEAR(L.legend->frame.x0, ax_x + 5, 1e-9);  // moved 5 pt into its quadrant
  EXPECT_NEAR(L.legend->frame.y0, ax_y + 5, 1e-9);
  EXPECT_GT(L.legend->frame.x0, L.area.x1);  // outside the plot area
}

}  // namespace
}  // namespace vesiq::plot

namespace vesiq::plot {
namespace {

// The best-location search keeps clear of whole marks, not only of their
// centres or vertices: each case puts one mark where the first candidate
// (upper right) would cover part of it, so the legend must go elsewhere.
TEST(Legend, BestLocationKeepsClearOfWholeMarks) {
  struct Case {
    const char* what;
    void (*add)(Axes&);
  };
  const Case cases[] = {
      {"a large marker whose centre lies outside the legend",
       [](Axes& ax) { ax.scatter(std::vector<double>{1}, std::vector<double>{1}, {.size = 30}); }},
      {"an error bar stem without caps through the upper right",
       [](Axes& ax) {
         ax.error_bars(std::vector<double>{0.97}, std::vector<double>{0.5}, std::vector<double>{0.5});
       }},
  };
  for (const Case& c : cases) {
    Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
    Axes& ax = fig.add_axes();
    c.add(ax);
    ax.set_xlim(0, 1);
    ax.set_ylim(0, 1);
    ax.legend({{"entry", LegendHandle::patch(Color{1, 0, 0})}}, {});
    const AxesLayout L = fig.layouts()[0];
    EXPECT_NE(L.legend->loc, Loc::upper_right) << c.what;
    EXPECT_EQ(L.legend->covered, 0) << c.what;
  }
}

// A mark that the frame's edge line would touch counts as covered.
TEST(Legend, BestLocationLeavesRoomForTheFrameLine) {
  for (const double gap : {0.3, 2.0}) {
    Figure fig({.width_in = 6, .height_in = 4, .dpi = 72});
    Axes& ax = fig.add_axes();
    ax.set_xlim(0, 1);
    ax.set_ylim(0, 1);
    ax.legend({{"entry", LegendHandle::patch(Color{1, 0, 0})}}, {});
    const AxesLayout free = fig.layouts()[0];
    ASSERT_EQ(free.legend->loc, Loc::upper_right);
    // A bar under the upper right place, its top `gap` points below the frame.
    const double top = free.transform.y_inverse(free.legend->frame.y1 + gap);
    ax.bars(std::vector<double>{0.95}, std::vector<double>{top}, {.width = 0.1});
    const AxesLayout L = fig.layouts()[0];
    EXPECT_EQ(L.legend->loc, gap < 1 ? Loc::upper_left : Loc::upper_right) << gap;
  }
}

TEST(Legend, CrowdedPlotsReportWhatTheLegendCovers) {
  Figure fig({.width_in = 2, .height_in = 2, .dpi = 72});
  Axes& ax = fig.add_axes();
  std::vector<double> x, y;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) x.push_back(i / 20.0), y.push_back(j / 20.0);
  ax.scatter(x, y);
  ax.legend({{"entry", LegendHandle::patch(Color{1, 0, 0})}}, {});
  const AxesLayout L = fig.layouts()[0];
  EXPECT_GT(L.legend->covered, 0);
  EXPECT_EQ(L.legend->loc, Loc::upper_right);  // ties go to the first candidate
}

}  // namespace
}  // namespace vesiq::plot
