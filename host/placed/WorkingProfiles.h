// The colour profiles a document works in when it names none: sRGB for RGB and the host's default
// CMYK, an uncalibrated output profile that models plain process inks (no dot gain, black generated
// from the grey component). Both are made with lcms2 and cached.
#pragma once

#include <vector>

#include "host/Types.h"

namespace hostplaced {

inline constexpr const char* kDefaultCmykDescription = "Quillane default CMYK (uncalibrated)";

const std::vector<uint8>& SrgbProfileBytes();
const std::vector<uint8>& DefaultCmykProfileBytes();

}  // namespace hostplaced
