// The versions of plug-ins' data kept by the session and by each database, and the conversion signal
// sent when a database with older plug-in data is opened.
#include "document/PlugInDataConversion.h"

#include <algorithm>

#include "host/CmdUtils.h"
#include "host/HostIDs.h"
#include "host/IConversionSignalData.h"
#include "host/IDataBase.h"
#include "host/IPlugInDataVersions.h"
#include "host/IQRStream.h"
#include "host/IServiceRegistry.h"
#include "host/ISignalMgr.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostdoc {
namespace {

// Compares the plug-in data versions stored in a database with those the session knows, and
// signals responders where the stored data is older or has no version. ConvertPlugInData drives
// this: it reads both lists, sends one signal per outdated plug-in, and then records the current
// version in the database. One implementation serves both lists, and a separate data object on the
// signal manager's boss carries the database and its old versions to the responders. The session's
// versions have to be set before the conversion runs, as plug-ins missing there are not looked at.
constexpr ImplementationID kConversionSignalDataImpl{70807};
// The most versions one list keeps (a stream that claims more is corrupt).
constexpr int32 kMaxVersions = 1024;

// Minor versions count only when the majors are equal: 1.9 is older than 2.0, and 2.3 is not older
// than 2.1.
bool IsOlder(int32 major, int32 minor, int32 thanMajor, int32 thanMinor) {
  return major < thanMajor || (major == thanMajor && minor < thanMinor);
}

// Kept on the session (the current versions) and on the roots of databases (stored with them).
class PlugInDataVersionsImpl final : public CQRUnknown<IPlugInDataVersions> {
 public:
  using CQRUnknown::CQRUnknown;

  // Either output may be null. When the plug-in is not listed, both are left untouched.
  bool16 GetVersion(PluginID plugin, int32* major, int32* minor) const override {
    for (const PlugInDataVersion& v : fVersions) {
      if (v.plugin != plugin) continue;
      if (major) *major = v.major;
      if (minor) *minor = v.minor;
      return kTrue;
    }
    return kFalse;
  }

  void SetVersion(PluginID plugin, int32 major, int32 minor) override {
    const PlugInDataVersion wanted{plugin, major, minor};
    auto it = std::find_if(fVersions.begin(), fVersions.end(),
                           [&](const PlugInDataVersion& v) { return v.plugin == plugin; });
    // Setting the version already held returns before PreDirty, so opening a database that is up
    // to date changes nothing in it.
    if (it != fVersions.end() && *it == wanted) return;
    // PreDirty has to come before the list is touched. An object that belongs to no database skips
    // it.
    if (::GetDataBase(this)) PreDirty();
    if (it != fVersions.end()) {
      *it = wanted;
    } else {
      fVersions.push_back(wanted);
      // Sorted by plug-in ID, so the stored order does not depend on the order of the calls.
      // Replacing an entry in place keeps the order, which is why just the insertion sorts.
      std::sort(fVersions.begin(), fVersions.end(),
                [](const PlugInDataVersion& a, const PlugInDataVersion& b) {
                  return a.plugin.Get() < b.plugin.Get();
                });
    }
  }

  std::vector<PlugInDataVersion> GetVersions() const override { return fVersions; }

  // A count, then per plug-in its ID, major and minor.
  void ReadWrite(IQRStream* s, ImplementationID) {
    int32 count = int32(fVersions.size());
    // An entry takes 12 bytes: three 32-bit values.
    if (!s->XferCount(count, 12, "plug-in data versions")) return;
    // Tested before the vector below is sized, so a corrupt count cannot ask for a huge
    // allocation.
    if (s->IsReading() && count > kMaxVersions) {
      s->SetFailure(StreamState::kCorrupt,
                    "more than " + std::to_string(kMaxVersions) + " plug-in data versions");
      return;
    }
    // When reading, the loop fills blank entries; when writing, it runs over a copy. Either way
    // fVersions stays whole until the transfer has succeeded.
    std::vector<PlugInDataVersion> versions =
        s->IsReading() ? std::vector<PlugInDataVersion>(size_t(count)) : fVersions;
    for (PlugInDataVersion& v : versions) {
      // The ID travels through a plain integer; when writing, the same value is put back.
      uint32 id = v.plugin.Get();
      s->XferInt32(id);
      s->XferInt32(v.major);
      s->XferInt32(v.minor);
      v.plugin = PluginID(id);
    }
    if (s->IsReading() && s->IsOk()) fVersions = std::move(versions);
  }

 private:
  std::vector<PlugInDataVersion> fVersions;
};

class ConversionSignalDataImpl final : public CQRUnknown<IConversionSignalData> {
 public:
  using CQRUnknown::CQRUnknown;
  // Not part of the interface, so the sender calls it on the concrete class. It has to run before
  // the signal goes out, or responders get a null database and no versions.
  void Set(IDataBase* db, std::vector<PlugInDataVersion> stored) {
    fDataBase = db;
    fStored = std::move(stored);
  }
  bool16 GetStoredVersion(PluginID plugin, int32* major, int32* minor) const override {
    for (const PlugInDataVersion& v : fStored) {
      if (v.plugin != plugin) continue;
      if (major) *major = v.major;
      if (minor) *minor = v.minor;
      return kTrue;
    }
    return kFalse;
  }
  IDataBase* GetDataBase() const override { return fDataBase; }
  // Classes are kept in the order reported, and repeats are not removed.
  void ReportRemovedClass(ClassID cls) override { fRemoved.push_back(cls); }
  std::vector<ClassID> GetRemovedClasses() const override { return fRemoved; }

 private:
  IDataBase* fDataBase = nullptr;
  std::vector<PlugInDataVersion> fStored;
  std::vector<ClassID> fRemoved;
};

class ConversionResponderService final : public CServiceProvider {
 public:
  using CServiceProvider::CServiceProvider;
  void GetName(QRString* name) override {
    if (name) *name = QRString("ConversionResponderService");
  }
  ServiceID GetServiceID(ServiceID* out) override {
    if (out) *out = kConversionSignal;
    return kConversionSignal;
  }
};

void DefineConversionClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<PlugInDataVersionsImpl>(
      kPlugInDataVersionsImpl, "kPlugInDataVersionsImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<ConversionSignalDataImpl>(
      kConversionSignalDataImpl, "kConversionSignalDataImpl"));
  set.implementations.push_back(hostkernel::MakeHostImplementation<ConversionResponderService>(
      kConversionResponderServiceImpl, "kConversionResponderServiceImpl"));
  // The data sits on the same boss as the signal manager, so it can be queried from the manager.
  set.classes.push_back(
      {kConversionSignalMgrBoss,
       "kConversionSignalMgrBoss",
       {},
       {{kSignalMgrIID, kSignalMgrImpl}, {kConversionSignalDataIID, kConversionSignalDataImpl}}});
  for (ClassID cls : {kSessionBoss, kWorkspaceBoss, kDocBoss})
    set.addIns.push_back({hostkernel::ClassRef(cls), {{kPlugInDataVersionsIID, kPlugInDataVersionsImpl}}});
}

const hostkernel::HostDefinitions gConversionDefinitions{"plugin-data-conversion", &DefineConversionClasses};

}  // namespace

// Null for a null database too. ConvertPlugInData hands the result to an InterfacePtr, which
// releases it.
IPlugInDataVersions* QueryStoredVersions(IDataBase* db) {
  if (!db) return nullptr;
  return static_cast<IPlugInDataVersions*>(db->Instantiate(db->GetRootUID(), kPlugInDataVersionsIID));
}

void ConvertPlugInData(IDataBase* db, bool holdsPlugInData) {
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IPlugInDataVersions> current(session, kPlugInDataVersionsIID);
  InterfacePtr<IPlugInDataVersions> stored(QueryStoredVersions(db));
  if (!current || !stored) return;
  // A copy taken before the loop, since SetVersion alters the stored list as it runs. The signal
  // for a second plug-in thus still shows the first one's old version.
  const std::vector<PlugInDataVersion> before = stored->GetVersions();
  for (const PlugInDataVersion& now : current->GetVersions()) {
    int32 major = 0, minor = 0;
    const bool known = stored->GetVersion(now.plugin, &major, &minor);
    // With 1.4 stored and 2.0 current the signal is sent; with 2.0 stored it is not.
    if (holdsPlugInData && (!known || IsOlder(major, minor, now.major, now.minor))) {
      // Each outdated plug-in gets a new manager, so removed classes reported for one do not mix
      // with those of another.
      InterfacePtr<ISignalMgr> mgr(
          static_cast<ISignalMgr*>(CreateObject(kConversionSignalMgrBoss, kSignalMgrIID)));
      InterfacePtr<IConversionSignalData> data(mgr, kConversionSignalDataIID);
      if (mgr && data) {
        // The cast holds because the boss definition above binds this interface to
        // ConversionSignalDataImpl.
        static_cast<ConversionSignalDataImpl*>(data.get())->Set(db, before);
        (void)mgr->SendSignal(kConversionSignal, ISignalMgr::kReachAll);
      }
    }
    // Comes after the signal and runs even when none was sent, so a database without plug-in data
    // still receives the current versions.
    stored->SetVersion(now.plugin, now.major, now.minor);
  }
}

}  // namespace hostdoc
