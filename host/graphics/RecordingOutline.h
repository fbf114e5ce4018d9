// A recording written out as an outline, one line per graphic in drawing order, indented by nesting:
// what tests compare with their expected tables and what `quill draw --outline` prints. Host-internal.
//
//   group                                   a group (" clip" when it clips, " alpha 0.5 multiply
//                                           knockout" for its transparency)
//   begin PreflightShape                    a marker with a dictionary (its keys: " [shape_info]")
//   end PreflightShape                      a marker without one
//   fill CMYK(0 0 0 1)                      a leaf: fill, stroke 0.5 or text, then its colour paint
//                                           (" overprint", " alpha 0.5" when set)
#pragma once

#include <string>
#include <vector>

#include "graphics/Graphic.h"

namespace qgm {

struct OutlineOptions {
  // Leave the dictionary keys of markers out.
  bool markerKeys = true;
  // Stop after this many lines (a recording of a million marks would not be read anyway).
  size_t maxLines = 100000;
};

// The lines of the group's graphics (the group itself is not a line).
std::vector<std::string> Outline(const Graphic& group, const OutlineOptions& options = {});

// "CMYK(0 0 0 1)", "Separation Orange(1)", "image RGB 300x200x8", "axial CMYK 2 stops", ...
std::string DescribePaint(const Paint* paint);
// "Gray", "RGB", "CMYK", "Lab", "Separation Orange", "DeviceN(Cyan,Orange)", "Indexed RGB 256",
// with "+alpha" when it has alpha.
std::string DescribeSpace(const ColorSpace* space);

}  // namespace qgm
