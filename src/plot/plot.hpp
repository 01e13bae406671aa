#pragma once
// The plotting facility: figures in the familiar look of scientific plots,
// drawn with Cairo and Pango and saved as PNG or SVG.
//
// Structure (one idea per file):
//   figure.hpp   Figure: size, resolution, grid of axes, tight layout, saving
//   axes.hpp     Axes: the verbs that add marks, limits, ticks, labels, legend
//   marks.hpp    bars, error bars, lines, segments, scatter (+ their artists)
//   swarm.hpp    swarm layout of points on a categorical axis
//   legend.hpp   legend layout and placement (named, best, anchored)
//   scale.hpp    axis scales (linear; the place for a log scale)
//   ticker.hpp   tick locator and label formatter
//   artist.hpp   the Artist interface: bounds, drawing, legend entry
//   renderer.hpp the Cairo renderer of primitives
//   text.hpp     Pango text measurement and placement
//   style.hpp    light and dark styles, the process-wide dark switch
//   color.hpp    colour texts
//   raster_strips.hpp  raster output in strips and tiles (PNGs up to 65,535 px a side)
//
// Planned extension points: a LogScale (scale.hpp) set with set_xscale /
// set_yscale; stacked panels with shared x and height ratios (Figure grids
// with height_ratios, plus sharing of view limits between axes); joint grids
// (a 6 x 6 grid with spanning cells); violins, histograms with density curves
// and filled areas as new Artist subclasses added with Axes::add; colour maps
// as a function from values to Color feeding ScatterOptions::colors.

#include "plot/axes.hpp"
#include "plot/color.hpp"
#include "plot/figure.hpp"
#include "plot/legend.hpp"
#include "plot/marks.hpp"
#include "plot/style.hpp"
#include "plot/swarm.hpp"
