// Creating, copying and deleting profiles; on the utilities boss.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QLFile.h"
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
  // Writes the profile to a profile file (the host's interchange snippet of its script object).
  // 1 when the profile has no script object or the export policy cannot be made; otherwise the
  // snippet's result. A failed export leaves no file, and an old file as it was.
  virtual ErrorCode ExportProfileToFile(IQRUnknown* profile, const QLFile& file) = 0;
  // Reads a profile file into the session's list; the new profile with a reference, or nil with
  // the failure in the global error code: 80394 when the file cannot be opened, 103681 when it is
  // not a profile snippet, else the import's own code. A failed import leaves the list as it was.
  virtual IPreflightProfile* ImportProfileFromFile(const QLFile& file) = 0;
};
constexpr IID kPreflightProfileUtilsIID = IPreflightProfileUtils::kDefaultIID;
