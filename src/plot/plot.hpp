#pragma once
// The plotting facility: figures in the familiar look of scientific plots,
// drawn with Cairo and Pango and saved as PNG or SVG.
//
// Structure (one idea per file):
//   figure.hpp   Figure: size, resolution, grid of axes, tight layout, saving
//   axes.hpp     Axes: the verbs that add marks, limits, ticks, labels, legend
//   axis.hpp     Axis: one axis (side, scale, limits, major/minor ticks, labels)
//   marks.hpp    bars, error bars, lines, segments, scatter (+ their artists)
//   swarm.hpp    swarm layout of points on a categorical axis
//   legend.hpp   legend layout and placement (named, best, anchored)
//   scale.hpp    axis scales (linear, base-10 log with decade/minor ticks)
//   ticker.hpp   tick locator and label formatter
//   artist.hpp   the Artist interface: bounds, drawing, legend entry
//   renderer.hpp the Cairo renderer of primitives
//   text.hpp     Pango text measurement and placement
//   style.hpp    the light and dark styles
//   color.hpp    colour texts
//   raster_strips.hpp  raster output in strips and tiles (PNGs up to 65,535 px a side)
//
// Panel arrangements: Figure::panel_column (stacked panels sharing x, height
// ratios) and Figure::joint_grid (scatter panel with marginal panels); any
// two axes can share an axis with Axes::share_x / share_y.
// Extension points: violins, histograms with density curves and filled areas
// as new Artist subclasses added with Axes::add; colour maps as a function
// from values to Color feeding ScatterOptions::colors.

#include "plot/axes.hpp"
#include "plot/axis.hpp"
#include "plot/color.hpp"
#include "plot/figure.hpp"
#include "plot/legend.hpp"
#include "plot/marks.hpp"
#include "plot/style.hpp"
#include "plot/swarm.hpp"
