// The colour settings of the session's and of each document's workspace: colour management on or
// off and the two source profiles, each a profile object (IColorProfile) in the workspace's
// database; and the ink utilities' colour-management test.
#include <filesystem>

#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "document/PrintSettings.h"
#include "host/FileReader.h"
#include "host/HostIDs.h"
#include "host/IColorProfile.h"
#include "host/IColorSettings.h"
#include "host/IDocument.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "placed/PlacedFacts.h"
#include "placed/WorkingProfiles.h"

namespace hostdoc {
namespace {

namespace fs = std::filesystem;

constexpr IID kColorSettingsDataIID{70565};
constexpr IID kColorProfileDataIID{70566};
constexpr ImplementationID kColorSettingsDataImpl{70567};
constexpr ImplementationID kColorSettingsImpl{70568};
constexpr ImplementationID kColorProfileDataImpl{70569};
constexpr ImplementationID kColorProfileImpl{70570};
constexpr ImplementationID kInkUtilsImpl{70571};

// The role a profile object plays in its workspace's colour settings (its source position); other
// profile objects (of placed images) have none.
constexpr int32 kNoRole = -1;

struct ColorSettingsFields {
  qdoc::ColorSettings s;
  void ReadWrite(IQRStream* st) {
    Xfer(st, s.management);
    for (qdoc::ProfileChoice* c : {&s.rgb, &s.cmyk}) {
      int32 kind = int32(c->kind);
      Xfer(st, kind);
      if (kind < 0 || kind > int32(qdoc::ProfileChoice::Kind::kNone)) st->SetFailure(StreamState::kCorrupt, "profile kind");
      c->kind = qdoc::ProfileChoice::Kind(std::clamp(kind, 0, int32(qdoc::ProfileChoice::Kind::kNone)));
      Xfer(st, c->path);
    }
  }
};
using ColorSettingsData = DataImpl<ColorSettingsFields>;

struct ColorProfileFields {
  int32 role = kNoRole;
  int32 kind = IColorProfile::kNoProfile;
  std::string path;  // as written: relative to the document's folder, or absolute
  void ReadWrite(IQRStream* st) { Xfer(st, role), Xfer(st, kind), Xfer(st, path); }
};
using ColorProfileData = DataImpl<ColorProfileFields>;

int32 KindOf(const qdoc::ProfileChoice& c, uint32 index) {
  switch (c.kind) {
    case qdoc::ProfileChoice::Kind::kFile:
      return IColorProfile::kFileProfile;
    case qdoc::ProfileChoice::Kind::kNone:
      return IColorProfile::kNoProfile;
    case qdoc::ProfileChoice::Kind::kBuiltIn:
      break;
  }
  return index == IColorSettings::kRGBSourceProfile ? IColorProfile::kBuiltInRGB : IColorProfile::kBuiltInCMYK;
}

const qdoc::ProfileChoice& ChoiceAt(const qdoc::ColorSettings& s, uint32 index) {
  return index == IColorSettings::kRGBSourceProfile ? s.rgb : s.cmyk;
}

// The profile object of a source position, made when the settings ask for it the first time
// (profiles of a document are made when it is built; those of the session workspace on first use).
UID FindProfile(IDataBase* db, int32 role) {
  if (!db) return kInvalidUID;
  for (UID uid : db->GetUIDsOfClass(kColorProfileBoss)) {
    auto* d = PeekData<ColorProfileData>(db, uid, kColorProfileDataIID);
    if (d && d->Read().role == role) return uid;
  }
  return kInvalidUID;
}

UID MakeProfile(IDataBase* db, int32 role, const qdoc::ProfileChoice& choice) {
  const UID uid = db->NewUID(kColorProfileBoss);
  if (auto* d = PeekData<ColorProfileData>(db, uid, kColorProfileDataIID)) {
    ColorProfileFields& f = d->Init();
    f.role = role, f.kind = KindOf(choice, uint32(role)), f.path = choice.path;
  }
  return uid;
}

class ColorSettingsImpl : public CQRUnknown<IColorSettings> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetProfilePosition(uint32 index) const override {
    if (index > kCMYKSourceProfile) return -1;
    return ChoiceAt(S(), index).kind == qdoc::ProfileChoice::Kind::kNone ? -1 : int32(index);
  }
  UIDRef GetProfileRef(int32 position) const override {
    IDataBase* db = ::GetDataBase(this);
    if (!db || GetProfilePosition(uint32(position)) < 0 || position < 0) return UIDRef(db, kInvalidUID);
    UID uid = FindProfile(db, position);
    if (!uid.IsValid()) {
      // The session's profiles are the host's own and need no undo.
      DBChangesMonitorDisabler quiet(db);
      uid = MakeProfile(db, position, ChoiceAt(S(), uint32(position)));
    }
    return UIDRef(db, uid);
  }
  bool16 IsColorManagementOn() const override { return S().management ? kTrue : kFalse; }

 private:
  const qdoc::ColorSettings& S() const {
    static const qdoc::ColorSettings kDefaults;
    auto* d = PeekData<ColorSettingsData>(this, kColorSettingsDataIID);
    return d ? d->Read().s : kDefaults;
  }
};

class ColorProfileImpl : public CQRUnknown<IColorProfile> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetProfileKind() const override { return F().kind; }
  QRString GetProfilePath() const override {
    if (F().kind != kFileProfile) return QRString(std::string_view(""));
    return QRString(std::string_view(Resolved().string()));
  }
  QRString GetProfileName() const override {
    std::string name;
    std::string reason;
    switch (F().kind) {
      case kBuiltInRGB:
        if (auto icc = hostplaced::ReadIccProfile(hostplaced::SrgbProfileBytes(), &reason)) name = icc->description;
        break;
      case kBuiltInCMYK:
        name = hostplaced::kDefaultCmykDescription;
        break;
      case kFileProfile: {
        const fs::path file = Resolved();
        std::vector<uint8> bytes;
        std::optional<hostplaced::IccFacts> icc;
        if (!FileReader::ReadWhole(file, bytes, FileReader::kMaxSmallFileBytes))
          icc = hostplaced::ReadIccProfile(bytes, &reason);
        name = icc && !icc->description.empty() ? icc->description : file.filename().string();
        break;
      }
      default:
        break;
    }
    return QRString(std::string_view(name));
  }

 private:
  const ColorProfileFields& F() const {
    static const ColorProfileFields kNone;
    auto* d = PeekData<ColorProfileData>(this, kColorProfileDataIID);
    return d ? d->Read() : kNone;
  }
  fs::path Resolved() const {
    const fs::path p(F().path);
    if (p.is_absolute()) return p;
    IDataBase* db = ::GetDataBase(this);
    const QLFile file = db ? db->GetSysFile() : QLFile();
    return file.IsEmpty() ? p : (file.GetPath().parent_path() / p).lexically_normal();
  }
};

class InkUtils : public CQRUnknown<IInkUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsColorManagementOff(IDataBase* db) const override {
    InterfacePtr<IColorSettings> settings;
    if (db && db->GetRootClass() == kDocBoss) settings.reset(QueryDocWorkspaceInterface<IColorSettings>(db));
    if (!settings) {
      ISession* session = GetExecutionContextSession();
      InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
      settings = InterfacePtr<IColorSettings>(ws.get(), kColorSettingsIID);
    }
    return settings && !settings->IsColorManagementOn() ? kTrue : kFalse;
  }
};

void DefineColorSettings(hostkernel::DefinitionSet& set) {
  auto add = [&](hostkernel::ImplementationRecord r) { set.implementations.push_back(std::move(r)); };
  add(hostkernel::MakeHostImplementation<ColorSettingsData>(kColorSettingsDataImpl, "kColorSettingsDataImpl"));
  add(hostkernel::MakeHostImplementation<ColorSettingsImpl>(kColorSettingsImpl, "kColorSettingsImpl"));
  add(hostkernel::MakeHostImplementation<ColorProfileData>(kColorProfileDataImpl, "kColorProfileDataImpl"));
  add(hostkernel::MakeHostImplementation<ColorProfileImpl>(kColorProfileImpl, "kColorProfileImpl"));
  add(hostkernel::MakeHostImplementation<InkUtils>(kInkUtilsImpl, "kInkUtilsImpl"));
  for (ClassID ws : {kDocWorkspaceBoss, kWorkspaceBoss})
    set.addIns.push_back({hostkernel::ClassRef(ws),
                          {{kColorSettingsDataIID, kColorSettingsDataImpl}, {kColorSettingsIID, kColorSettingsImpl}}});
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kInkUtilsIID, kInkUtilsImpl}}});
  set.classes.push_back({kColorProfileBoss,
                         "kColorProfileBoss",
                         {},
                         {{kColorProfileDataIID, kColorProfileDataImpl}, {kColorProfileIID, kColorProfileImpl}}});
}

const hostkernel::HostDefinitions gColorSettingsDefinitions{"document-color", &DefineColorSettings};

}  // namespace

void InitColorSettings(IDataBase* db, UID workspace, const qdoc::ColorSettings& color) {
  auto* d = PeekData<ColorSettingsData>(db, workspace, kColorSettingsDataIID);
  if (!d) return;
  d->Init().s = color;
  for (uint32 index : {IColorSettings::kRGBSourceProfile, IColorSettings::kCMYKSourceProfile})
    if (ChoiceAt(color, index).kind != qdoc::ProfileChoice::Kind::kNone) MakeProfile(db, int32(index), ChoiceAt(color, index));
}

void DescribeColorSettings(IDataBase* db, UID workspace, const fs::path* writtenFor, qdoc::ColorSettings* color) {
  auto* d = PeekData<ColorSettingsData>(db, workspace, kColorSettingsDataIID);
  if (!d) return;
  *color = d->Read().s;
  const QLFile file = db->GetSysFile();
  if (!writtenFor || file.IsEmpty()) return;
  for (qdoc::ProfileChoice* c : {&color->rgb, &color->cmyk}) {
    if (c->kind != qdoc::ProfileChoice::Kind::kFile || fs::path(c->path).is_absolute()) continue;
    const fs::path absolute = (file.GetPath().parent_path() / c->path).lexically_normal();
    const fs::path relative = absolute.lexically_relative(writtenFor->parent_path().lexically_normal());
    if (!relative.empty()) c->path = relative.string();
  }
}

bool IsColorSettingsDataImpl(ImplementationID impl) {
  return impl == kColorSettingsDataImpl || impl == kColorProfileDataImpl;
}
bool IsColorSettingsClass(ClassID cls) { return cls == kColorProfileBoss; }

}  // namespace hostdoc
