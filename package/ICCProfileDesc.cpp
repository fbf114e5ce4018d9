// The colour-profile descriptor: one source profile of a workspace's colour settings.
#include <filesystem>

#include "host/IColorProfile.h"
#include "host/IColorSettings.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "package/IICCProfileDesc.h"
#include "package/PackageFileUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Captures one profile's name, kind and, where it has one on disk, its file, so that the getters
// answer from stored members without going back to the host. Init turns an index into a profile
// reference through the colour settings and hands it to InitFromProfile, which does all the
// filling. One of the two must succeed before the getters mean anything.
class ICCProfileDesc : public PackageUnknown<IICCProfileDesc> {
 public:
  using PackageUnknown::PackageUnknown;

  bool16 InitFromProfile(const UIDRef& ref) override {
    InterfacePtr<IColorProfile> profile(static_cast<IColorProfile*>(ref.Instantiate(IColorProfile::kDefaultIID)));
    if (!profile) return kFalse;
    const int32 type = profile->GetProfileType();
    if (type == placednum::kProfileTypeNone) {
      fKind = kNone;
    } else if (type == placednum::kProfileTypeFile) {
      const QLFile file(std::filesystem::path(profile->GetPath().GetUTF8String()));
      // An empty path counts as missing too; fFile is set only in this branch, so a missing
      // profile is reported by kind and name alone.
      if (!file.IsEmpty() && package::FileExists(file)) {
        fKind = kFileFound;
        fFile = file;
      } else {
        // Still a success for the caller: the name is filled in below and kTrue returned.
        fKind = kFileMissing;
      }
    } else if (type >= placednum::kFirstHostProfileType && type <= placednum::kLastHostProfileType) {
      fKind = kHostProfile;
    }
    fProfileRef = ref;
    profile->GetName(&fName);
    return kTrue;
  }

  bool16 Init(uint32 index, IDocument* document) override {
    InterfacePtr<IColorSettings> settings;
    if (document) {
      settings.reset(static_cast<IColorSettings*>(document->GetDocWorkSpace().Instantiate(kColorSettingsIID)));
    } else if (ISession* session = GetExecutionContextSession()) {
      InterfacePtr<IQRUnknown> ws(session->QueryWorkspace());
      settings = InterfacePtr<IColorSettings>(ws.get(), kColorSettingsIID);
    }
    if (!settings) return kFalse;
    // The index selects a setting, while the position it yields locates the profile; a negative
    // position means there is none.
    const int32 position = settings->GetProfilePosition(index);
    if (position < 0) return kFalse;
    const UIDRef ref = settings->GetProfileRef(position);
    if (!ref.GetUID().IsValid()) return kFalse;
    return InitFromProfile(ref);
  }

  void GetName(QRString* out) const override { *out = fName; }
  void GetFile(QLFile* out) const override { *out = fFile; }
  uint32 GetKind() const override { return fKind; }
  bool16 IsFileFound() const override { return fKind == kFileFound ? kTrue : kFalse; }

 private:
  QRString fName;
  QLFile fFile;
  UIDRef fProfileRef;
  uint32 fKind = kNone;
};

const preflight::FactoryRecord<ICCProfileDesc> gICCProfileDescRecord{kICCProfileDescImpl};

}  // namespace
