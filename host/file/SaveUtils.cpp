// The file-version utility: this host manages no locations, so each call is only recorded.
#include <mutex>

#include "host/HostIDs.h"
#include "host/ISaveUtils.h"
#include "kernel/Kernel.h"

namespace {

constexpr ImplementationID kSaveUtilsImpl{70591};

std::mutex gRecordLock;
std::vector<std::string> gRecords;

void Record(std::string text) {
  std::lock_guard<std::mutex> lock(gRecordLock);
  gRecords.push_back(std::move(text));
}
std::string Value(const int32* v) { return v ? std::to_string(*v) : "-"; }
std::string Quoted(const QRString& s) { return s.IsNull() ? "-" : "\"" + s.GetUTF8String() + "\""; }

class SaveUtils final : public CQRUnknown<ISaveUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  ErrorCode VersionFile(const QLFile& file, const QRString& comment, const int32* value) override {
    Record("VersionFile " + file.GetPathString() + " " + Quoted(comment) + " " + Value(value));
    return kSuccess;
  }
  void SetVersionMode(const int32* mode) override { Record("SetVersionMode " + Value(mode)); }
  void VersionNote(const QRString& comment, const QLFile& folder) override {
    Record("VersionNote " + Quoted(comment) + " " + folder.GetPathString());
  }
  void SetVersionSwitch(const QLFile& folder, const int32* value) override {
    Record("SetVersionSwitch " + folder.GetPathString() + " " + Value(value));
  }
  void VersionFolderDone(const QLFile& folder) override {
    Record("VersionFolderDone " + folder.GetPathString());
  }
  void VersionFolderNote(const QLFile& folder, const QRString& text) override {
    Record("VersionFolderNote " + folder.GetPathString() + " " + Quoted(text));
  }
  void VersionDone() override { Record("VersionDone"); }
};

void DefineSaveUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<SaveUtils>(kSaveUtilsImpl, "kSaveUtilsImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kSaveUtilsIID, kSaveUtilsImpl}}});
}

const hostkernel::HostDefinitions gSaveUtilsDefinitions{"file-versions", &DefineSaveUtils};

}  // namespace

namespace SaveUtilsRecorder {
std::vector<std::string> GetRecords() {
  std::lock_guard<std::mutex> lock(gRecordLock);
  return gRecords;
}
void Clear() {
  std::lock_guard<std::mutex> lock(gRecordLock);
  gRecords.clear();
}
}  // namespace SaveUtilsRecorder
