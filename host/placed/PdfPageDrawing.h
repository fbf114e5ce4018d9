// A placed PDF page interpreted once: its marks (to be replayed into every placement's drawing) and
// what they add up to: the process colour model they paint in, the spot colours, whether the page
// carries colour profiles of its own, and the lowest resolution of its images. Builds as C++17.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "placed/PdfContent.h"

namespace hostplaced {

struct PdfPageDrawing {
  pdf::PageResult result;
  pdf::Recording marks;
  // placednum::kColor...: CMYK when any mark paints in CMYK (an ICC-based or indexed space counts
  // as its alternate or base), else RGB, else Lab, else gray; 0 when nothing is painted.
  int32 colorCode = 0;
  // Separation and DeviceN colorants other than the process inks, sorted.
  std::vector<std::string> spots;
  // An ICC-based space is painted with, or the file names an output intent.
  bool ownProfiles = false;
  bool hasImages = false;
  double minPpiX = 0, minPpiY = 0;  // of the images, in the page's own units
};

// Interprets page `pageIndex` (from 0) with the document's layer overrides.
PdfPageDrawing DrawPdfPage(const std::vector<uint8>& bytes, int32 pageIndex,
                           const std::map<std::string, bool>& layerOverrides);

}  // namespace hostplaced
