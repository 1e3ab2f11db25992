/*
 * Rounds a point size times its shrink share down to whole pixels.
 */
#include "Panel/views/rules/text_fit.h"

#include <cmath>

namespace panel::views {

int minimumPixelSize(double size, double scale) { return static_cast<int>(std::floor(size * scale)); }

}  // namespace panel::views
