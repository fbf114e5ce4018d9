// The recording's images of placed pixels: a placed raster's decoded pixels and a placed PDF's image
// samples, each made once and shared by every placement that draws them (a document of 500
// placements of one image holds its samples once). Host-internal.
#pragma once

#include <memory>

#include "graphics/Image.h"
#include "placed/PdfContent.h"
#include "placed/PlacedFacts.h"

namespace hostdraw {

// Nil when the raster has no pixels the recording can hold (beyond its caps).
qgm::Ref<qgm::Image> RasterImage(const std::shared_ptr<const hostplaced::Raster>& raster);
// With the mark's samples when it has them, else declared (size and format only); nil beyond the
// recording's caps.
qgm::Ref<qgm::Image> PdfImage(const hostplaced::pdf::ImageMark& mark, qgm::Ref<qgm::ColorSpace> space);
// The recording's colour family of a placed file's colour space (RGB for what has no own family).
int32 FamilyOf(hostplaced::ColorSpace cs);

}  // namespace hostdraw
