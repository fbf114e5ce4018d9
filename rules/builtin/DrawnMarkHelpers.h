// What the rules on drawn marks share: the mark info of a visited artwork mark. (What they read of
// the composed run that drew a text mark is the text info's GetComposedRun.)
#pragma once

#include "host/IDs.h"
#include "host/InterfacePtr.h"
#include "host/QRMatrix.h"

class IPreflightArtworkMarkInfo;
class IPreflightObject;
class IPreflightVisitInfo;

namespace preflight::builtin {

// A scale this small leaves a mark without extent in that direction: ratios and resolutions
// measured against it would be infinite, so such marks are not judged.
inline constexpr double kDegenerateScale = 1e-8;
inline bool IsDegenerateScale(double scale) { return !(scale >= kDegenerateScale); }

// The visited object, when it is an artwork mark with its mark info; nil otherwise.
InterfacePtr<IPreflightArtworkMarkInfo> QueryVisitedMark(IPreflightVisitInfo* visit,
                                                         InterfacePtr<IPreflightObject>* object = nullptr);

}  // namespace preflight::builtin
