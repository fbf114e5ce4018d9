// Implementation IDs of the font area (host numbers, a block of their own that no Part uses).
#pragma once

#include "host/IDs.h"

namespace hostfont {
constexpr ImplementationID kFontImpl{15880};
constexpr ImplementationID kFontFamilyImpl{15881};
constexpr ImplementationID kDocFontUsageImpl{15882};
constexpr ImplementationID kMissingFontListImpl{15883};
constexpr ImplementationID kDocFontListImpl{15884};
constexpr ImplementationID kFontUtilsImpl{15885};
// 15886 is the font reference class (IFontReference.h).
constexpr ImplementationID kFontReferenceImpl{15887};
constexpr ImplementationID kFontMgrImpl{15888};
constexpr ImplementationID kCharNameUtilsImpl{15889};
}  // namespace hostfont
