#include "plot/figure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vesiq::plot {
namespace {

std::vector<PlacedText> all_texts(const AxesLayout& L) {
  std::vector<PlacedText> out(L.x.tick_labels.begin(), L.x.tick_labels.end());
  out.insert(out.end(), L.y.tick_labels.begin(), L.y.tick_labels.end());
  for (const PlacedText* t : {&L.x.label, &L.y.label, &L.title, &L.x.offset_text, &L.y.offset_text})
    if (!t->empty()) out.push_back(*t);
  return out;
}

Figure crowded_figure(double rotation) {
  Figure fig({.width_in = 5, .height_in = 5, .dpi = 100});
  Axes& ax = fig.add_axes();
  const std::vector<std::string> names = {"A rather long sample name", "Another long sample name", "Short"};
  ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{1.5e6, 2.5e6, 1e6}, {.label = "Count"});
  ax.set_x_categories(names);
  ax.set_xtick_rotation(rotation);
  ax.set_ylabel("Clusters per FOV");
  ax.set_xlabel("Sample");
  ax.set_title("Clusters");
  return fig;
}

TEST(TightLayout, KeepsEveryLabelInsideTheCanvas) {
  for (double rotation : {45.0, 90.0}) {
    Figure fig = crowded_figure(rotation);
    const Box canvas = fig.canvas_box();
    // Before: the long rotated names hang out of the figure.
    bool outside = false;
    for (const PlacedText& t : all_texts(fig.layouts()[0])) outside |= !canvas.contains(t.box);
    EXPECT_TRUE(outside);

    fig.tight_layout();
    const AxesLayout L = fig.layouts()[0];
    for (const PlacedText& t : all_texts(L))
      EXPECT_TRUE(canvas.contains(t.box)) << t.text << " at " << rotation << ": " << t.box.x0 << " " << t.box.y0
                                          << " " << t.box.x1 << " " << t.box.y1;
    // The padding of 1.08 font sizes is kept at the left and bottom edges.
    Box content = L.tight_box(true, fig.style(), Spines{});
    EXPECT_NEAR(content.x0, 10.8, 1e-6);
    EXPECT_NEAR(canvas.y1 - content.y1, 10.8, 1e-6) << rotation;
  }
}

TEST(TightLayout, PadIsInMultiplesOfTheFontSize) {
  Figure fig = crowded_figure(0);
  fig.tight_layout(2.2);
  const AxesLayout L = fig.layouts()[0];
  const Box content = L.tight_box(true, fig.style(), Spines{});
  EXPECT_NEAR(content.x0, 22, 1e-6);
  EXPECT_NEAR(fig.canvas_box().y1 - content.y1, 22, 1e-6);
}

TEST(TightLayout, RoomForALegendOutsideThePlot) {
  Figure fig({.width_in = 6, .height_in = 4, .dpi = 100});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1}, std::vector<double>{5, 7}, {.label = "A much longer legend label"});
  ax.legend({.loc = Loc::upper_left, .anchor = Point{1.02, 1}});
  fig.tight_layout();
  const AxesLayout L = fig.layouts()[0];
  ASSERT_TRUE(L.legend);
  EXPECT_TRUE(fig.canvas_box().contains(L.legend->frame));
  EXPECT_GT(L.legend->frame.x0, L.area.x1);
}

TEST(TightLayout, PanelsOfAGridGetGapsForTheirLabels) {
  Figure fig({.width_in = 6, .height_in = 6, .dpi = 100});
  fig.set_grid({.rows = 2, .cols = 1, .height_ratios = {1, 2}});
  Axes& top = fig.add_axes({.row = 0});
  Axes& bottom = fig.add_axes({.row = 1});
  top.line(std::vector<double>{0, 1}, std::vector<double>{0, 1});
  top.set_xlabel("Upper x label");
  bottom.line(std::vector<double>{0, 1}, std::vector<double>{0, 1});
  bottom.set_title("Lower title");
  fig.tight_layout();
  const std::vector<AxesLayout> L = fig.layouts();
  // Height ratio kept, the upper panel's x label clear of the lower title.
  EXPECT_NEAR(L[1].area.height() / L[0].area.height(), 2.0, 1e-9);
  EXPECT_LT(L[0].x.label.box.y1 + 10, L[1].title.box.y0);
}

// A column of three histogram-like panels whose x axes end at a tick ("70",
// sticking out past the corner); the middle panel's legend has `middle`
// entries, the others one each.
Figure legend_column(int middle) {
  Figure fig({.width_in = 8, .height_in = 6.6, .dpi = 72});
  const std::vector<Axes*> panels = fig.panel_column({.panels = 3, .share_x = false});
  for (std::size_t i = 0; i < panels.size(); ++i) {
    Axes& ax = *panels[i];
    ax.bars(std::vector<double>{20, 40, 60}, std::vector<double>{3, 9, 4}, {.width = 8});
    ax.set_xlim(0, 70);
    ax.set_xlabel("Diameter (nm)");
    ax.set_ylabel("Count");
    ax.set_title("Sample " + std::to_string(i));
    std::vector<LegendEntry> entries;
    for (int k = 0; k < (i == 1 ? middle : 1); ++k)
      entries.push_back({.label = "Lane " + std::to_string(k), .handle = LegendHandle::patch(Color{0, 0, 1})});
    ax.legend(std::move(entries), {.title = "Lane"});
  }
  fig.tight_layout({.pad = 2.2, .legend_room_per_panel = true});
  return fig;
}

// A legend too tall for its panel goes beside it: clear of every tick label
// and of the data of every panel (the right-most x tick label sticks out past
// the corner it hangs beside), and only its own panel gives up the room.
TEST(TightLayout, ALegendBesideOnePanelNarrowsOnlyThatPanelAndCoversNoText) {
  const Figure fig = legend_column(7);
  const std::vector<AxesLayout> L = fig.layouts();
  ASSERT_TRUE(L[1].legend);
  const LegendLayout& tall = *L[1].legend;
  ASSERT_TRUE(tall.outside);
  ASSERT_GT(tall.frame.y1, L[1].area.y1);  // it reaches down to the tick labels
  for (std::size_t i = 0; i < L.size(); ++i) {
    EXPECT_FALSE(tall.frame.overlaps_strictly(L[i].area)) << "panel " << i;
    for (const PlacedText& t : all_texts(L[i]))
      EXPECT_FALSE(tall.frame.overlaps_strictly(t.box)) << "panel " << i << ": " << t.text;
    EXPECT_FALSE(L[i].legend->outside && i != 1) << i;
  }
  EXPECT_TRUE(fig.canvas_box().contains(tall.frame));
  // The other panels reach as far right as when every legend fits inside
  // (their left edges, with the y tick labels of their heights, line up).
  const std::vector<AxesLayout> inside = legend_column(2).layouts();
  ASSERT_FALSE(inside[1].legend->outside);
  for (std::size_t i : {0u, 2u}) {
    EXPECT_NEAR(L[i].area.x0, L[1].area.x0, 1e-9) << i;
    EXPECT_NEAR(L[i].area.x1, inside[i].area.x1, 1e-9) << i;
  }
  EXPECT_LT(L[1].area.x1, L[0].area.x1 - tall.frame.width());
}

TEST(CroppedSave, BoxIncludesALegendOutsideThePlot) {
  Figure fig({.width_in = 6, .height_in = 5, .dpi = 300});
  Axes& ax = fig.add_axes();
  ax.bars(std::vector<double>{0, 1, 2}, std::vector<double>{3, 4, 5}, {.width = 0.5, .label = "CD81 + CD63"});
  ax.legend({.loc = Loc::upper_left, .anchor = Point{1.1, 1.05}});
  fig.tight_layout();
  const Box content = fig.content_box();
  const AxesLayout L = fig.layouts()[0];
  ASSERT_TRUE(L.legend);
  EXPECT_TRUE(content.contains(L.legend->frame));
  EXPECT_NEAR(content.x1, L.legend->frame.x1, 1e-9);
  // The file is the content plus 0.1 in on every side, truncated to pixels.
  const PixelSize px = fig.pixel_size({.crop = true});
  EXPECT_EQ(px.width, static_cast<int>(std::floor((content.width() + 14.4) / 72 * 300 + 1e-9)));
  EXPECT_EQ(px.height, static_cast<int>(std::floor((content.height() + 14.4) / 72 * 300 + 1e-9)));
  EXPECT_EQ(fig.render({.crop = true}).width, px.width);
  EXPECT_NE(px, fig.pixel_size());
}

TEST(CroppedSave, RotatedLabelsBelowTheFigureMakeItTaller) {
  // Labels rotated after the layout hang below the figure; the crop keeps them.
  Figure fig = crowded_figure(0);
  fig.tight_layout();
  fig.axes().set_xtick_rotation(90);
  const Box content = fig.content_box();
  EXPECT_GT(content.y1, fig.canvas_box().y1);
  EXPECT_GT(fig.pixel_size({.crop = true}).height, content.height() / 72 * 100);
}

}  // namespace
}  // namespace vesiq::plot
