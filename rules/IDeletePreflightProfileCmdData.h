// The data of the delete-profiles command: the profiles to delete, all of one database.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDeletePreflightProfileCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80467};
  virtual void SetProfiles(const UIDList& profiles) = 0;
  virtual UIDList GetProfiles() const = 0;
};
constexpr IID kDeletePreflightProfileCmdDataIID = IDeletePreflightProfileCmdData::kDefaultIID;
