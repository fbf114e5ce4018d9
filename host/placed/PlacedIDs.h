// Implementation and class numbers of the placed-content area (host numbers, a block of their own:
// 36100 to 36139). The interface IDs are those of their headers in host/include.
#pragma once

#include "host/IDs.h"

namespace hostplaced {
// kColorProfileBoss (36100) is in host/IColorProfile.h.
constexpr ImplementationID kWorkingProfileImpl{36101};
constexpr ImplementationID kAssignedProfileImpl{36102};
constexpr ImplementationID kEmbeddedProfileImpl{36103};
constexpr ImplementationID kInkUtilsImpl{36104};
constexpr ImplementationID kImageUtilsImpl{36105};
constexpr ImplementationID kPlacedPDFUtilsImpl{36106};
constexpr ImplementationID kImageProfileImpl{36107};
constexpr ImplementationID kImageAttributesImpl{36108};
constexpr ImplementationID kImageColorDataImpl{36109};
constexpr ImplementationID kProfileReferenceImpl{36110};
constexpr ImplementationID kImageChannelsImpl{36111};
constexpr ImplementationID kGraphicProfilePolicyImpl{36112};
constexpr ImplementationID kPlacedLayerListImpl{36113};
constexpr ImplementationID kPlacedFileFormatImpl{36114};
constexpr ImplementationID kPlacedPDFDataImpl{36115};
constexpr ImplementationID kPlacedFileFontsImpl{36116};
constexpr ImplementationID kVectorColorDataImpl{36117};
constexpr ImplementationID kEPSFontListImpl{36118};
constexpr ImplementationID kLinkedItemImpl{36119};
constexpr ImplementationID kPlacedGraphicImpl{36120};
}  // namespace hostplaced
