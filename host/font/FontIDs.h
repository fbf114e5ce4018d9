// Implementation IDs of the font area (host numbers, a block of their own).
#pragma once

#include "host/IDs.h"

namespace hostfont {
constexpr ImplementationID kFontImpl{15880};
constexpr ImplementationID kFontFamilyImpl{15881};
constexpr ImplementationID kDocFontUsageImpl{15882};
constexpr ImplementationID kMissingFontListImpl{15883};
constexpr ImplementationID kDocFontListImpl{15884};
constexpr ImplementationID kFontUtilsImpl{15885};
}  // namespace hostfont
