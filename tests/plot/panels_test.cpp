// Panel grids: a column of panels with shared x and height ratios, the joint
// grid with marginal panels, a figure title and categorical y axes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/figure.hpp"

namespace vesiq::plot {
namespace {

TEST(PanelColumn, SharedXShowsTickLabelsAndLabelOnlyOnTheBottomPanel) {
  Figure fig({.width_in = 6, .height_in = 6, .dpi = 72});
  std::vector<Axes*> panels = fig.panel_column({.panels = 3, .spines = {.right = false, .top = false}});
  ASSERT_EQ(panels.size(), 3u);
  // Different data ranges per panel: one view for all.
  panels[0]->scatter(std::vector<double>{0, 10}, std::vector<double>{1, 2});
  panels[1]->scatter(std::vector<double>{-20, 5}, std::vector<double>{1, 2});
  panels[2]->scatter(std::vector<double>{3, 4}, std::vector<double>{1, 2});
  for (Axes* ax : panels) ax->set_xlabel("Diameter (nm)");
  fig.tight_layout();
  for (Axes* ax : panels) {
    EXPECT_NEAR(ax->xlim().min, -20 - 0.05 * 30, 1e-9);
    EXPECT_NEAR(ax->xlim().max, 10 + 0.05 * 30, 1e-9);
    EXPECT_FALSE(ax->spines().top);
    EXPECT_FALSE(ax->spines().right);
  }
  const std::vector<AxesLayout> L = fig.layouts();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(L[i].x.ticks.empty()) << i;  // tick marks on every panel
    EXPECT_EQ(L[i].x.tick_labels.empty(), i < 2) << i;
    EXPECT_EQ(L[i].x.label.empty(), i < 2) << i;
    EXPECT_FALSE(L[i].y.tick_labels.empty()) << i;
  }
  // Limits set on one panel apply to all.
  panels[1]->set_xlim(0, 1);
  EXPECT_EQ(panels[2]->xlim().max, 1);
  // The gaps between rows are only as large as the panels' decorations need.
  EXPECT_LT(L[1].area.y0 - L[0].area.y1, 3.5 + 10.8 + 9.7 + 1);
  EXPECT_GT(L[1].area.y0 - L[0].area.y1, 3.5 + 10.8);
}

TEST(PanelColumn, HeightRatiosIncludingZero) {
  Figure fig({.width_in = 5, .height_in = 6, .dpi = 100});
  std::vector<Axes*> panels = fig.panel_column({.panels = 3, .height_ratios = {1, 0, 2}});
  for (Axes* ax : panels) ax->bars(std::vector<double>{1, 2}, std::vector<double>{3, 4}, {.label = "n"});
  panels[1]->legend();
  fig.tight_layout(1.1);
  const std::vector<AxesLayout> L = fig.layouts();
  EXPECT_NEAR(L[1].area.height(), 0, 1e-9);
  EXPECT_NEAR(L[2].area.height(), 2 * L[0].area.height(), 1e-6);
  EXPECT_NO_THROW(fig.render());

  Figure bad({.width_in = 5, .height_in = 6, .dpi = 100});
  EXPECT_THROW(bad.panel_column({.panels = 2, .height_ratios = {0, 0}}), std::invalid_argument);
  EXPECT_THROW(bad.panel_column({.panels = 2, .height_ratios = {1, -1}}), std::invalid_argument);
}

TEST(JointGrid, PanelPositionsMatchTheFamiliarFigure) {
  Figure fig({.width_in = 5, .height_in = 5, .dpi = 100});
  const JointAxes j = fig.joint_grid({.xlabel = "Diameter (nm)", .ylabel = "Circularity"});
  const std::vector<AxesLayout> L = fig.layouts();
  const double W = 5 * 72, H = 5 * 72;
  auto left = [&](const Box& b) { return b.x0 / W; };
  auto bottom = [&](const Box& b) { return 1 - b.y1 / H; };
  const Box& joint = L[0].area;
  const Box& top = L[1].area;
  const Box& right = L[2].area;
  EXPECT_NEAR(left(joint), 0.133, 0.01);
  EXPECT_NEAR(bottom(joint), 0.117, 0.01);
  EXPECT_NEAR(joint.width() / W, 0.694, 0.01);
  EXPECT_NEAR(joint.height() / H, 0.707, 0.01);
  EXPECT_NEAR(bottom(top), 0.848, 0.01);
  EXPECT_NEAR(top.height() / H, 0.122, 0.01);
  EXPECT_NEAR(left(right), 0.850, 0.01);
  EXPECT_NEAR(right.width() / W, 0.120, 0.01);
  // Ratio 5 : 1 in cells with gaps of 0.2 cell: 5.8 : 1.
  EXPECT_NEAR(joint.height() / top.height(), 5.8, 1e-6);
  EXPECT_NEAR(joint.width() / right.width(), 5.8, 1e-6);

  // Frames and ticks: marginals show only the shared axis' line and tick marks.
  EXPECT_FALSE(j.joint.spines().top || j.joint.spines().right);
  EXPECT_TRUE(j.joint.spines().left && j.joint.spines().bottom);
  EXPECT_TRUE(j.top.spines().bottom && !j.top.spines().left && !j.top.spines().top && !j.top.spines().right);
  EXPECT_TRUE(j.right.spines().left && !j.right.spines().bottom && !j.right.spines().top && !j.right.spines().right);
  EXPECT_FALSE(L[1].x.ticks.empty());
  EXPECT_TRUE(L[1].x.tick_labels.empty());
  EXPECT_TRUE(L[1].y.ticks.empty() && L[1].y.tick_labels.empty());
  EXPECT_FALSE(L[2].y.ticks.empty());
  EXPECT_TRUE(L[2].y.tick_labels.empty());
  EXPECT_TRUE(L[2].x.ticks.empty() && L[2].x.tick_labels.empty());

  // Shared axes: the marginals follow the scatter panel's data.
  j.joint.scatter(std::vector<double>{100, 300}, std::vector<double>{0.2, 0.9});
  EXPECT_EQ(j.top.xlim().min, j.joint.xlim().min);
  EXPECT_EQ(j.right.ylim().max, j.joint.ylim().max);
}

TEST(JointGrid, TightLayoutAfterATitleKeepsThePanelsBelowIt) {
  Figure fig({.width_in = 5, .height_in = 5, .dpi = 100});
  fig.joint_grid({.xlabel = "X", .ylabel = "Y"});
  fig.set_title("Sample 1");
  const PlacedText title = fig.title_layout();
  EXPECT_NEAR(title.box.y0, 0.02 * 360, 1e-9);  // its top at 0.98 of the height
  EXPECT_GT(title.box.y1, fig.layouts()[1].area.y0);  // overlaps the top marginal until laid out again
  fig.tight_layout({.keep_gaps = true});
  const std::vector<AxesLayout> L = fig.layouts();
  // Top margin: the pad, the title's height and the pad again.
  EXPECT_NEAR(L[1].area.y0, 2 * 10.8 + title.box.height(), 1e-6);
  EXPECT_GT(L[1].area.y0, title.box.y1);
  EXPECT_NEAR(L[0].area.height() / L[1].area.height(), 5.8, 1e-6);  // gaps kept at 0.2 cell
}

TEST(CategoricalY, FirstCategoryAtTheTop) {
  Figure fig({.width_in = 5, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  const std::vector<std::string> names = {"A", "B", "C"};
  ax.set_y_categories(names, {.half_unit_limits = true});
  ax.scatter(std::vector<double>{1, 2, 3}, std::vector<double>{0, 1, 2});
  EXPECT_EQ(ax.ylim().min, -0.5);
  EXPECT_EQ(ax.ylim().max, 2.5);
  const AxesLayout L = fig.layouts()[0];
  ASSERT_EQ(L.y.tick_labels.size(), 3u);
  EXPECT_EQ(L.y.tick_labels[0].text, "A");
  EXPECT_NEAR(L.transform.y(-0.5), L.area.y0, 1e-9);  // -0.5 at the top
  EXPECT_LT(L.y.ticks[0], L.y.ticks[1]);             // A above B
  EXPECT_LT(L.y.ticks[1], L.y.ticks[2]);
}

TEST(Axis, SidesPlaceTicksAndLabelsOutsideTheArea) {
  Figure fig({.width_in = 5, .height_in = 4, .dpi = 72});
  Axes& ax = fig.add_axes();
  ax.scatter(std::vector<double>{0, 1}, std::vector<double>{0, 1});
  ax.xaxis().set_side(Side::top);
  ax.yaxis().set_side(Side::right);
  ax.set_xlabel("x");
  ax.set_ylabel("y");
  const AxesLayout L = fig.layouts()[0];
  for (const PlacedText& t : L.x.tick_labels) EXPECT_LE(t.box.y1, L.area.y0 - 7 + 1e-9);
  for (const PlacedText& t : L.y.tick_labels) EXPECT_GE(t.box.x0, L.area.x1 + 7 - 1e-9);
  EXPECT_LT(L.x.label.box.y1, L.area.y0);
  EXPECT_GT(L.y.label.box.x0, L.area.x1);
  EXPECT_THROW(ax.xaxis().set_side(Side::left), std::invalid_argument);
}

}  // namespace
}  // namespace vesiq::plot
