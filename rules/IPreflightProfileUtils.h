// Creating, copying and deleting profiles; on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class IDataBase;
class IPreflightProfile;

class IPreflightProfileUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80431};

  // A new profile in `db` (nil: in none) with the source's name, description and copies of its rules.
  virtual IPreflightProfile* CreateProfileCopy(const IPreflightProfile* source, IDataBase* db) = 0;
  // Makes the target like the source: bit 1 name, 2 description, 4 rules in `changes` (may be nil).
  // With `changes` given, rules are replaced only when they differ; without, always.
  virtual void CopyProfileEx(const IPreflightProfile* source, IPreflightProfile* target, bool skipRules,
                             uint32* changes) = 0;
  // A new, empty profile in `db` (nil: in none); nil when it cannot be made.
  virtual IPreflightProfile* CreateProfile(IDataBase* db) = 0;
  // A new profile with every known rule, all off, in the rule manager's order.
  virtual IPreflightProfile* CreateProfileWithAllRules(IDataBase* db) = 0;
  // Deletes the profile's rules and then the profile. A UID that is not a profile is left alone.
  virtual void DeleteProfile(const UIDRef& profile) = 0;
};
constexpr IID kPreflightProfileUtilsIID = IPreflightProfileUtils::kDefaultIID;
