// The session that the tests of profiles and rules run in: the plug-in's implementations registered,
// the profile and rule classes of resources/bosses/rules.json defined, a recording stand-in for the
// utilities hub, the options of the workspaces, and three small test rules in place of built-in ones.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"

class IPreflightOptions;
class IPreflightProfile;
class IPreflightProfileManager;
class IPreflightRuleInfo;
class IPreflightRuleManager;

namespace rulestest {

// The test rules stand in for these rows of the built-in table.
inline constexpr const char* kOversetRule = "TRVO_OversetText";
inline constexpr const char* kMissingFontsRule = "TRVO_MissingFonts";
inline constexpr const char* kPageCountRule = "TRVO_PageCount";
// Their data keys: max_count (integer 3), tolerance (real 0.5), enabled (boolean true); old_key is
// a key they no longer use.

// What the stand-in hub was asked to apply.
struct AppliedOptions {
  IDataBase* db = nullptr;
  std::u16string profileName;
};
std::vector<AppliedOptions>& AppliedDocumentOptions();

// Counts the before-images a database hands over while installed: one per implementation that is
// marked changed.
class PreDirtyCounter final : public IDBChangeRecorder {
 public:
  explicit PreDirtyCounter(IDataBase* db);
  ~PreDirtyCounter() override;
  void RecordBeforeImage(IDataBase*, UID, ImplementationID, std::vector<uint8>) override { ++count; }
  void RecordCreate(IDataBase*, UID) override {}
  void RecordDelete(IDataBase*, UID, IDataBase::Snapshot) override {}
  int count = 0;

 private:
  IDataBase* fDataBase;
  IDBChangeRecorder* fSaved;
};

// What one subject was told: (change, protocol).
using Told = std::vector<std::pair<uint32, uint32>>;

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // More boss-definition files a fixture needs (names in resources/bosses/).
  virtual std::vector<std::string> ExtraDefinitionFiles() const { return {}; }

  IDataBase* SessionDataBase() const;
  InterfacePtr<IPreflightProfileManager> SessionProfiles() const;
  InterfacePtr<IPreflightRuleManager> RuleManager() const;
  InterfacePtr<IPreflightOptions> SessionOptions() const;
  // A new document; closed at the end of the test.
  IDataBase* NewDocumentDataBase();
  // A new profile in `db` (nil: in none), named, with the given test rules.
  InterfacePtr<IPreflightProfile> MakeProfile(IDataBase* db, const char* name,
                                              const std::vector<const char*>& rules = {});
  // Records every change told on `subject` for `protocol` until the test ends.
  Told* Watch(ISubject* subject, IID protocol);
  Told* WatchProfileList(IDataBase* db, IID protocol);
  Told* WatchProfile(IQRUnknown* profile, IID protocol);

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::vector<InterfacePtr<IDocument>> fDocuments;

 private:
  struct Watcher;
  std::vector<Watcher*> fWatchers;
};

// Sets up the session outside a fixture (the persistence test starts two sessions in a row).
// `extraFiles` are more boss-definition files of resources/bosses/ to apply with them.
hostkernel::Status DefineRulesTestClasses(const std::vector<std::string>& extraFiles = {});

}  // namespace rulestest
