// What the rules on drawn marks share: the mark info of a visited artwork mark, and the composed
// run that drew a text mark (for its missing-font test and its justification glyph scale).
#pragma once

#include "host/IDs.h"
#include "host/ITextRunAttributes.h"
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

// The run attributes of the composed run at the story and text index of the mark's first text
// context; nil without a text context or when no composed run holds that index. `adornment`, when
// given, receives the context's adornment class (kInvalidClass for plain text, and without a
// context).
InterfacePtr<ITextRunAttributes> QueryRunAttributesOfMark(const IPreflightObject* mark,
                                                          ClassID* adornment = nullptr);

}  // namespace preflight::builtin
