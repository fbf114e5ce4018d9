// The preflight scripting tests: a session with the built plug-in loaded (its scripting definitions
// too), a scratch folder of the example files, the scripting client, and script folders the tests
// choose (the application's, the user's) for the report script.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "host/IFolderLocator.h"
#include "host/IScript.h"
#include "host/IScriptUtils.h"
#include "host/ScriptCodes.h"
#include "host/StringTable.h"
#include "script/ScriptClient.h"
#include "script/ScriptEngine.h"
#include "script/ScriptFiles.h"
#include "scripting/PreflightScriptCodes.h"
#include "tests/support/PlugInModuleSession.h"

namespace scriptingtest {

namespace fs = std::filesystem;
using hostscript::ScriptClient;
using hostscript::ScriptObjectOf;
using hostscript::ScriptParameters;
using hostscript::ScriptResult;
using ScriptCodes::Code;
namespace codes = PreflightScriptCodes;

// The report script as it ships.
inline const fs::path kShippedReportFolder = fs::path(QUILL_SOURCE_DIR) / "scripts" / "PreflightReport";

class ScriptingTest : public moduletest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    if (HasFatalFailure()) return;
    (void)hostscript::TakeRecordedOpens();
    ::unsetenv("QUILL_APP_SCRIPTS");
    ::unsetenv("QUILL_USER_SCRIPTS");
  }
  void TearDown() override {
    (void)hostscript::TakeRecordedOpens();
    ModuleTest::TearDown();
  }

  static InterfacePtr<IScript> App() {
    InterfacePtr<IScriptUtils> utils(UtilsBoss::QueryUtils<IScriptUtils>());
    return InterfacePtr<IScript>(utils->QueryDefaultParent());
  }
  static InterfacePtr<IScript> ScriptOf(const IQRUnknown* object) {
    return InterfacePtr<IScript>(object ? static_cast<IScript*>(object->QueryInterface(kScriptIID))
                                        : nullptr);
  }
  static InterfacePtr<IScript> ObjectOf(const ScriptResult& r) { return ScriptObjectOf(r.value); }

  // Stores a script folder under its key; an empty path removes it.
  static void SetScriptFolder(const char* key, const fs::path& folder) {
    InterfacePtr<IFolderLocator> locator(GetExecutionContextSession(), kFolderLocatorIID);
    ASSERT_TRUE(locator);
    ASSERT_EQ(locator->SetFolder(QRString(key), QLFile(folder)), kSuccess);
  }
  // A script folder holding the shipped report script under its folder name.
  fs::path ShippedReportScripts(const std::string& name) {
    const fs::path folder = fDir / name;
    fs::create_directories(folder / "PreflightReport");
    fs::copy_file(kShippedReportFolder / "ExportPreflightReport.qjs",
                  folder / "PreflightReport" / "ExportPreflightReport.qjs");
    return folder;
  }
  // A script folder whose report script is `source`.
  fs::path ReportScripts(const std::string& name, const std::string& source) {
    const fs::path folder = fDir / name;
    fs::create_directories(folder / "PreflightReport");
    std::ofstream(folder / "PreflightReport" / "ExportPreflightReport.qjs") << source;
    return folder;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  ScriptClient fClient;
};

}  // namespace scriptingtest

namespace scriptingtest {

// Profiles, rules and rule data as scripts reach them.
class ProfileScriptingTest : public ScriptingTest {
 protected:
  // A new session profile with every rule (all off) and its script object.
  InterfacePtr<IScript> NewProfile(const std::string& name) {
    UID made;
    EXPECT_EQ(TheFacade()->NewSessionProfile(QRString(name), QRString("about " + name), kTrue, &made),
              kSuccess);
    InterfacePtr<IScript> profile =
        ScriptOf(InterfacePtr<IQRUnknown>(SessionDataBase()->Instantiate(made, kScriptIID)).get());
    return profile;
  }
  InterfacePtr<IScript> DefaultProfile() {
    return ObjectOf(
        fClient.ByName(App(), codes::kProfileType, ScriptData::String(QRString("kDefaultProfileName"))));
  }
  // The rule of that ID of a profile object.
  InterfacePtr<IScript> RuleOf(IScript* profile, const char* id) {
    return ObjectOf(fClient.ByName(profile, codes::kRuleInstanceType, ScriptData::String(QRString(id))));
  }
  std::string Text(const ScriptResult& r) { return r.value.GetQRString().GetUTF8String(); }
  // Where rule scripts are looked for, before the first need of them.
  static void SetRuleScriptsFolder(const fs::path& folder) {
    InterfacePtr<IFolderLocator> locator(GetExecutionContextSession(), kFolderLocatorIID);
    ASSERT_TRUE(locator);
    ASSERT_EQ(locator->SetFolder(QRString("kPreflightScriptRulesLocation"), QLFile(folder)), kSuccess);
  }
};

}  // namespace scriptingtest
