// Colour settings (IColorSettings, 31748): the source profiles a workspace names, RGB at position 0
// and CMYK at 1. A document's are its working-profile objects (host/placed/ColorProfiles.h: the
// profile files its colorSettings member names, else the built-in sRGB and default CMYK), read at
// each question, so a working profile set by its command (hostplaced::SetWorkingProfile, followed by
// protocol 31753) or undone is what they answer next. A database that has no working-profile objects
// names none. The session's workspace names none: the stand-in host keeps no application-wide
// working profiles.
#include "host/HostIDs.h"
#include "host/IColorSettings.h"
#include "host/IDataBase.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "placed/ColorProfiles.h"

namespace hostdoc {
namespace {

constexpr ImplementationID kDocColorSettingsImpl{70565};
constexpr ImplementationID kSessionColorSettingsImpl{70566};

bool SpaceOf(int64_t position, hostplaced::WorkingSpace* space) {
  if (position == IColorSettings::kRGBSourceProfile)
    *space = hostplaced::WorkingSpace::kRGB;
  else if (position == IColorSettings::kCMYKSourceProfile)
    *space = hostplaced::WorkingSpace::kCMYK;
  else
    return false;
  return true;
}

class DocColorSettings : public hostkernel::CompactUnknown<IColorSettings> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetProfilePosition(uint32 index) const override {
    hostplaced::WorkingSpace space;
    if (!SpaceOf(index, &space)) return -1;
    return hostplaced::WorkingProfileUID(::GetDataBase(this), space).IsValid() ? int32(index) : -1;
  }
  UIDRef GetProfileRef(int32 position) const override {
    IDataBase* db = ::GetDataBase(this);
    hostplaced::WorkingSpace space;
    if (position < 0 || !SpaceOf(position, &space)) return UIDRef(db, kInvalidUID);
    return UIDRef(db, hostplaced::WorkingProfileUID(db, space));
  }
};

class SessionColorSettings : public hostkernel::CompactUnknown<IColorSettings> {
 public:
  using CompactUnknown::CompactUnknown;
  int32 GetProfilePosition(uint32) const override { return -1; }
  UIDRef GetProfileRef(int32) const override { return UIDRef(::GetDataBase(this), kInvalidUID); }
};

void DefineColorSettings(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<DocColorSettings>(kDocColorSettingsImpl, "kDocColorSettingsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<SessionColorSettings>(
      kSessionColorSettingsImpl, "kSessionColorSettingsImpl"));
  set.addIns.push_back(
      {hostkernel::ClassRef(kDocWorkspaceBoss), {{kColorSettingsIID, kDocColorSettingsImpl}}});
  set.addIns.push_back(
      {hostkernel::ClassRef(kWorkspaceBoss), {{kColorSettingsIID, kSessionColorSettingsImpl}}});
}

const hostkernel::HostDefinitions gColorSettingsDefinitions{"document-color-settings", &DefineColorSettings};

}  // namespace
}  // namespace hostdoc
