#pragma once
// Which axis of a plot area carries the values of a distribution mark
// (histogram bars, density curves); the counts or densities run along the
// other one. ValueAxis::y gives the sideways marks of a right marginal panel.

namespace vesiq::plot {

enum class ValueAxis { x, y };

}  // namespace vesiq::plot
