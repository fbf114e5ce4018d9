// The file-version utility: this host manages no locations, so every call is only recorded.
#include <mutex>
#include <utility>

#include "host/HostIDs.h"
#include "host/ISaveUtils.h"
#include "kernel/Kernel.h"

namespace {

constexpr ImplementationID kSaveUtilsImpl{70591};

// A null pointer becomes "-", which keeps it apart from a real zero: SetVersionMode logs
// "SetVersionMode -" for null and "SetVersionMode 0" for a pointer to 0.
std::string Value(const int32* v) { return v ? std::to_string(*v) : "-"; }

class SaveUtils final : public CQRUnknown<ISaveUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  void VersionNote(const QRString& comment, const QLFile& file) override {
    Record("VersionNote " + comment.GetUTF8String() + " " + file.GetPathString());
  }
  // Answers kFalse even for a file already passed to VersionFile, and leaves no line in the log.
  bool16 IsVersioned(const QLFile&) const override { return kFalse; }
  void VersionFiles(const std::vector<QLFile>& files, const QRString& comment) override {
    std::string line = "VersionFiles " + comment.GetUTF8String();
    for (const QLFile& f : files) line += " " + f.GetPathString();
    Record(line);
  }
  // The two numeric arguments are left out of the line; the overload with a comment logs under the
  // same first word but adds the comment and mode.
  void VersionFile(const QLFile& file, int32, const int32*) override {
    Record("VersionFile " + file.GetPathString());
  }
  void VersionLink(const UIDRef& link) override {
    Record("VersionLink " + std::to_string(link.GetUID().Get()));
  }
  void VersionLinkResource(const UIDRef& resource) override {
    Record("VersionLinkResource " + std::to_string(resource.GetUID().Get()));
  }
  void VersionFile(const QLFile& file, const QRString& comment, const int32* mode) override {
    Record("VersionFile " + file.GetPathString() + " " + comment.GetUTF8String() + " " + Value(mode));
  }
  void SetVersionMode(const int32* mode) override { Record("SetVersionMode " + Value(mode)); }
  void SetVersionSwitch(const QLFile& folder, const int32* value) override {
    Record("SetVersionSwitch " + folder.GetPathString() + " " + Value(value));
  }
  void VersionFolderDone(const QLFile& folder) override {
    Record("VersionFolderDone " + folder.GetPathString());
  }
  void VersionFolderNote(const QLFile& folder, const QRString& text) override {
    Record("VersionFolderNote " + folder.GetPathString() + " " + text.GetUTF8String());
  }
  void VersionDone() override { Record("VersionDone"); }
  // Swaps the list for an empty one under the lock, so each line is handed out once and the log
  // has its full room again.
  std::vector<std::string> TakeRecordedCalls() override {
    std::lock_guard lock(Calls().mutex);
    return std::exchange(Calls().lines, {});
  }

 private:
  struct CallLog {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  // One log per process: the utilities boss is one per session, and the calls are few.
  static CallLog& Calls() {
    static CallLog log;
    return log;
  }
  // Callers build the line before the lock is taken, so the mutex covers just the size check and
  // the push. Once the log is full, new lines are dropped and the earliest stay, until
  // TakeRecordedCalls empties it.
  static void Record(std::string line) {
    std::lock_guard lock(Calls().mutex);
    // A run that nobody reads the log of must not grow it without end.
    if (Calls().lines.size() < kMaxRecordedCalls) Calls().lines.push_back(std::move(line));
  }
  static constexpr size_t kMaxRecordedCalls = 100000;
};

// The same kSaveUtilsImpl must stand in both entries: the first ties it to the class, the second
// names it as what answers kSaveUtilsIID on kUtilsBoss.
void DefineSaveUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<SaveUtils>(kSaveUtilsImpl, "kSaveUtilsImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kSaveUtilsIID, kSaveUtilsImpl}}});
}

const hostkernel::HostDefinitions gSaveUtilsDefinitions{"file-versions", &DefineSaveUtils};

}  // namespace
