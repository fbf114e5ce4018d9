// The data of the update-profile command: the target, private copies of the source and of the
// target as it was, and afterwards the change bits.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IPreflightProfile;

class IUpdatePreflightProfileCmdData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80461};
  // Also makes the command's item list that one profile.
  virtual void SetTargetProfile(const UIDRef& profile) = 0;
  virtual UIDRef GetTargetProfile() const = 0;
  // Copies name and description and, unless `nameAndDescriptionOnly`, the rules into a profile in
  // no database that the data holds.
  virtual void SetSourceProfile(const IPreflightProfile* profile, bool nameAndDescriptionOnly) = 0;
  virtual bool IsNameAndDescriptionOnly() const = 0;
  virtual IPreflightProfile* QuerySourceProfile() const = 0;
  virtual void SetPreviousProfile(const IPreflightProfile* profile) = 0;
  virtual IPreflightProfile* QueryPreviousProfile() const = 0;
  virtual void SetChanges(uint32 changes) = 0;
  virtual uint32 GetChanges() const = 0;
};
constexpr IID kUpdatePreflightProfileCmdDataIID = IUpdatePreflightProfileCmdData::kDefaultIID;
