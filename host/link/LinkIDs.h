// Implementation IDs of the link area (host numbers, a block of their own).
#pragma once

#include "host/IDs.h"

namespace hostlink {
constexpr ImplementationID kLinkImpl{35840};
constexpr ImplementationID kLinkResourceImpl{35841};
constexpr ImplementationID kDocLinkQueryImpl{35842};
constexpr ImplementationID kDocLinkManagerImpl{35843};
constexpr ImplementationID kLinkUtilsImpl{35844};
constexpr ImplementationID kLinkCopyCheckImpl{35845};
constexpr ImplementationID kLinkResourceUtilsImpl{35846};
}  // namespace hostlink
