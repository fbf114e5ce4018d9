// The info of an artwork group object: no operation of its own; its presence marks a group.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"

class IPreflightArtworkGroupInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80497};
};
constexpr IID kPreflightArtworkGroupInfoIID = IPreflightArtworkGroupInfo::kDefaultIID;
