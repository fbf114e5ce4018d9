// What packaging asks of the document area: the overridden document preference, reaching session and
// document preferences, saving an open document in place with its two tests, and the file-version
// utility (this host keeps no versions: it records the calls and changes nothing).
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "document/DocumentModel.h"
#include "host/HostIDs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IOpenDocumentSave.h"
#include "host/IOverriddenDocPrefs.h"
#include "host/IQRStream.h"
#include "host/ISaveUtils.h"
#include "host/PreferenceUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

// Gives packaging its access to preferences, the save of an open document and the versioning
// calls. Preferences are found through a workspace, the session's or a document's, and the answer
// is null when the session, the workspace or the interface is absent. The save class works on the
// document it is attached to, while the versioning class writes each request as a line into a
// shared log that TakeRecordedCalls empties.
IQRUnknown* QuerySessionPreferences(IID iid) {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IQRUnknown> workspace(session->QueryWorkspace());
  return workspace ? workspace->QueryInterface(iid) : nullptr;
}

// A null document means the session's preferences. A document without a workspace gives null and
// does not fall back to the session, so callers must test the result.
IQRUnknown* QueryPreferences(IID iid, IDocument* document) {
  if (!document) return QuerySessionPreferences(iid);
  const UIDRef ws = document->GetDocWorkSpace();
  return ws.IsNull() ? nullptr : ws.Instantiate(iid);
}

namespace hostdoc {
namespace {

constexpr ImplementationID kOpenDocumentSaveImpl{70576};
constexpr ImplementationID kSaveUtilsImpl{70577};

// The only implementation here with instance fields, which ReadWrite carries to and from the
// stream.
class OverriddenDocPrefs final : public CQRUnknown<IOverriddenDocPrefs> {
 public:
  using CQRUnknown::CQRUnknown;
  int32 GetMode() const override { return fMode; }
  void SetMode(int32 mode) override {
    // PreDirty comes before the assignment, here and in SetFlag: the change is announced while the
    // old value still stands. Keep that order.
    PreDirty();
    fMode = mode;
  }
  bool16 GetFlag() const override { return fFlag; }
  void SetFlag(bool16 flag) override {
    PreDirty();
    fFlag = flag ? kTrue : kFalse;
  }
  // The order of the transfers is the stored layout, mode first and then flag. Swapping them, or
  // adding a field between them, would misread data already stored.
  void ReadWrite(IQRStream* s, ImplementationID) {
    s->XferInt32(fMode);
    s->XferBool16(fFlag);
  }

 private:
  int32 fMode = 0;
  bool16 fFlag = kFalse;
};

class OpenDocumentSave final : public hostkernel::CompactUnknown<IOpenDocumentSave> {
 public:
  using CompactUnknown::CompactUnknown;
  // Tells whether the document's database has changes; without a database the answer is kFalse.
  bool16 TestA() const override {
    IDataBase* db = ::GetDataBase(this);
    return db && db->IsModified() ? kTrue : kFalse;
  }
  // Tells whether a save in place could write the file. It only looks and changes nothing, so the
  // answer can be out of date by the time Save runs.
  bool16 TestB() const override {
    InterfacePtr<IDocument> document(this, kDocumentIID);
    const QLFile file = document ? document->GetFile() : QLFile();
    // A document that has no file yet has no place to be saved to.
    if (file.IsEmpty()) return kFalse;
    std::error_code ec;
    // The link itself is examined, not its target, so a symbolic link fails the regular-file test
    // below even when it leads to a writable file.
    const auto st = std::filesystem::symlink_status(file.GetPath(), ec);
    if (!ec && std::filesystem::exists(st)) {
      return std::filesystem::is_regular_file(st) && ::access(file.GetPath().c_str(), W_OK) == 0 ? kTrue
                                                                                                 : kFalse;
    }
    // Reached when the path does not exist or its status cannot be read; then the folder must be
    // writable. For "/docs/a" that is "/docs"; a bare "a" has an empty parent path and gives
    // kFalse.
    const std::filesystem::path folder = file.GetPath().parent_path();
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0 ? kTrue : kFalse;
  }
  // Runs neither test first; that is left to the caller. Only the code of the save's result is
  // passed on.
  ErrorCode Save() override {
    InterfacePtr<IDocument> document(this, kDocumentIID);
    if (!document) return kInvalidParameterError;
    return SaveDocument(document.get()).code;
  }
};

// Keeps a missing value apart from zero in the log: null gives "-", a pointer to 0 gives "0".
std::string Value(const int32* v) { return v ? std::to_string(*v) : "-"; }

class SaveUtils final : public hostkernel::CompactUnknown<ISaveUtils> {
 public:
  using CompactUnknown::CompactUnknown;
  void VersionNote(const QRString& comment, const QLFile& file) override {
    Record("VersionNote " + comment.GetUTF8String() + " " + file.GetPathString());
  }
  bool16 IsVersioned(const QLFile&) const override { return kFalse; }
  // One line for the whole call: comment "c" with files "a" and "b" gives "VersionFiles c a b".
  // Nothing is quoted, so a comment or path with spaces cannot be split back reliably.
  void VersionFiles(const std::vector<QLFile>& files, const QRString& comment) override {
    std::string line = "VersionFiles " + comment.GetUTF8String();
    for (const QLFile& f : files) line += " " + f.GetPathString();
    Record(line);
  }
  // Shares its log word with the overload below, but its two numeric arguments are not recorded.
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
  // Hands over the lines in the order they were recorded and leaves the log empty under the same
  // lock, so no line is lost or given twice and the limit counts from zero again.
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
  // The lock covers both the size test and the append. Once 100000 lines are held, later ones are
  // dropped and the earliest stay.
  static void Record(std::string line) {
    std::lock_guard lock(Calls().mutex);
    // A run that nobody reads the log of must not grow it without end.
    if (Calls().lines.size() < kMaxRecordedCalls) Calls().lines.push_back(std::move(line));
  }
  static constexpr size_t kMaxRecordedCalls = 100000;
};

void DefinePackageHostServices(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(
      MakeHostImplementation<OverriddenDocPrefs>(kOverriddenDocPrefsImpl, "kOverriddenDocPrefsImpl"));
  set.implementations.push_back(
      MakeHostImplementation<OpenDocumentSave>(kOpenDocumentSaveImpl, "kOpenDocumentSaveImpl"));
  set.implementations.push_back(MakeHostImplementation<SaveUtils>(kSaveUtilsImpl, "kSaveUtilsImpl"));
  // Placed on the document workspace, so QueryPreferences needs a document to reach it; this
  // function adds nothing to the session's workspace.
  set.addIns.push_back(
      {hostkernel::ClassRef(kDocWorkspaceBoss), {{kOverriddenDocPrefsIID, kOverriddenDocPrefsImpl}}});
  // The save class must sit on the document class, because it asks its own object for IDocument.
  set.addIns.push_back({hostkernel::ClassRef(kDocBoss), {{kOpenDocumentSaveIID, kOpenDocumentSaveImpl}}});
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss), {{kSaveUtilsIID, kSaveUtilsImpl}}});
}

const hostkernel::HostDefinitions gPackageHostServicesDefinitions{"document-package",
                                                                  &DefinePackageHostServices};

}  // namespace
}  // namespace hostdoc
