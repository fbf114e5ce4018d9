// Approximate conversions of colour values between the graphics manager's spaces, for rendering:
// device spaces by the textbook formulas, Lab through XYZ (D50) to sRGB, indexed spaces through
// their tables, separations and DeviceN components by colorant name or process plate. Host-internal.
//
// Value conventions: gray, RGB, CMYK and colorant tints 0..1 (gray and RGB 1 = white, CMYK and tints
// 0 = no ink); Lab L*/100 and a*/128, b*/128.
#pragma once

#include <vector>

#include "graphics/ColorSpace.h"

namespace qgm {

// `in` holds one value per colour component of `from`; `out` gets one per colour component of `to`.
void ConvertColor(const ColorSpace& from, const float* in, const ColorSpace& to, std::vector<float>& out);

// Whether two spaces hold the same components in the same order (same family, count and colorants).
bool SameComponents(const ColorSpace& a, const ColorSpace& b);

// The byte a rendered buffer holds for component c of `space` at value v.
uint8 ToSample(const ColorSpace& space, int32 c, float v);

}  // namespace qgm
