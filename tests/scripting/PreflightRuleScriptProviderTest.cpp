// The rules the application makes available: the built-in rules and the script rules that the rule
// scripts register (the folder walked once, subfolders and links followed, a failing script told and
// skipped), their object types and functions, registering and removing script rules.
#include <unistd.h>

#include "ScriptingTestSupport.h"
#include "host/CAlert.h"
#include "plugin/PreflightErrors.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/IPreflightScriptRuleManager.h"

namespace scriptingtest {
namespace {

class PreflightRuleScriptProviderTest : public ProfileScriptingTest {
 protected:
  void SetUp() override {
    ProfileScriptingTest::SetUp();
    if (HasFatalFailure()) return;
    AlertRecorder::Clear();
    fRules = fDir / "rules";
    fs::create_directories(fRules / "more");
    std::ofstream(fRules / "a.qjs") << "var r = app.scriptRules.add({id: 'TEST_A'});\n"
                                       "r.description = 'rule A';\nr.objectTypes = ['OTPage'];\n";
    // A script that throws after registering one rule: that rule stays, the others still run.
    std::ofstream(fRules / "b-fails.qjs")
        << "app.scriptRules.add({id: 'TEST_B'});\n\nthrow new Error('broken');\n";
    std::ofstream(fRules / "more" / "c.QJS") << "app.scriptRules.add({id: 'TEST_C'});\n";
    std::ofstream(fRules / "notes.txt") << "app.scriptRules.add({id: 'TEST_NotAScript'});\n";
    // A link back to the folder itself: the walk must still end.
    fs::create_directory_symlink(fRules, fRules / "more" / "loop");
    SetRuleScriptsFolder(fRules);
  }
  static std::vector<std::string> IDsOf(const ScriptResult& list) {
    std::vector<std::string> ids;
    for (const ScriptData& item : list.value.GetList()) {
      InterfacePtr<IPreflightRuleInfo> info(ScriptObjectOf(item).get(), kPreflightRuleInfoIID);
      ids.push_back(info ? info->GetRuleID().GetUTF8String() : "?");
    }
    return ids;
  }
  fs::path fRules;
};

TEST_F(PreflightRuleScriptProviderTest, RuleScriptsRunOnceAndRegisterBesideTheBuiltInRules) {
  const ScriptResult script = fClient.All(App(), codes::kScriptRuleType);
  ASSERT_TRUE(script.ok()) << script.message;
  EXPECT_EQ(IDsOf(script), (std::vector<std::string>{"TEST_A", "TEST_B", "TEST_C"}));
  // The failure is told with its file and line.
  const std::vector<AlertRecorder::Record> alerts = AlertRecorder::GetRecords();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].text.find("b-fails.qjs:3"), std::string::npos) << alerts[0].text;
  EXPECT_NE(alerts[0].text.find("broken"), std::string::npos) << alerts[0].text;
  // Built-in rules in the native service's order; the rule manager knows both kinds.
  const ScriptResult builtIn = fClient.All(App(), codes::kNativeRuleType);
  ASSERT_TRUE(builtIn.ok());
  const std::vector<std::string> builtInIDs = IDsOf(builtIn);
  EXPECT_NE(std::find(builtInIDs.begin(), builtInIDs.end(), "TRVO_MissingFonts"), builtInIDs.end());
  EXPECT_EQ(std::find(builtInIDs.begin(), builtInIDs.end(), "TEST_A"), builtInIDs.end());
  InterfacePtr<IPreflightRuleManager> manager(Hub()->QueryRuleManager());
  const std::vector<WideString> all = manager->GetRuleIDs();
  EXPECT_EQ(all.size(), IDsOf(builtIn).size() + 3);
  EXPECT_NE(std::find(all.begin(), all.end(), WideString("TEST_A")), all.end());
  // A second listing does not walk again.
  AlertRecorder::Clear();
  EXPECT_EQ(IDsOf(fClient.All(App(), codes::kScriptRuleType)).size(), 3u);
  EXPECT_TRUE(AlertRecorder::GetRecords().empty());
  // A script rule goes into a profile like any rule and shows as one; a profile with every rule has it.
  InterfacePtr<IScript> everything = NewProfile("Everything");
  EXPECT_TRUE(RuleOf(everything, "TEST_C"));
  InterfacePtr<IScript> profile = ObjectOf(fClient.Create(App(), codes::kProfileType));
  const ScriptResult added = fClient.Create(profile, codes::kRuleInstanceType,
                                            {{codes::kRuleID, ScriptData::String(QRString("TEST_A"))}});
  ASSERT_TRUE(added.ok()) << added.message;
  EXPECT_EQ(ObjectOf(added)->GetObjectType(ScriptInfo()), codes::kScriptRuleInstanceType);
  EXPECT_EQ(Text(fClient.Get(ObjectOf(added), codes::kDescription)), "rule A");
  EXPECT_TRUE(
      fClient.Set(ObjectOf(added), codes::kRuleState, ScriptData::Enumeration(codes::kStateError)).ok());
}

TEST_F(PreflightRuleScriptProviderTest, RegisteringAndRemovingScriptRules) {
  EXPECT_EQ(fClient.Create(App(), codes::kScriptRuleType).code, kMissingScriptParameterError);
  EXPECT_EQ(
      fClient.Create(App(), codes::kScriptRuleType, {{codes::kRuleID, ScriptData::String(QRString(""))}})
          .code,
      kInvalidScriptValueError);
  EXPECT_EQ(fClient.Create(App(), codes::kScriptRuleType, {{codes::kRuleID, ScriptData::Int32(1)}}).code,
            kInvalidScriptValueError);
  const ScriptResult first = fClient.Create(App(), codes::kScriptRuleType,
                                            {{codes::kRuleID, ScriptData::String(QRString("TEST_New"))}});
  const ScriptResult again = fClient.Create(App(), codes::kScriptRuleType,
                                            {{codes::kRuleID, ScriptData::String(QRString("TEST_New"))}});
  ASSERT_TRUE(first.ok() && again.ok());
  EXPECT_EQ(GetBossOf(ObjectOf(first).get()), GetBossOf(ObjectOf(again).get()));
  // Registered after the walk, it reaches the rule manager alone.
  InterfacePtr<IPreflightRuleManager> manager(Hub()->QueryRuleManager());
  InterfacePtr<IPreflightRuleInfo> rule(manager->CreateRule(WideString("TEST_New"), nullptr));
  EXPECT_TRUE(rule);
  InterfacePtr<IScript> fonts = ObjectOf(
      fClient.ByName(App(), codes::kNativeRuleType, ScriptData::String(QRString("TRVO_MissingFonts"))));
  ASSERT_TRUE(fonts);
  EXPECT_EQ(fClient.Call(fonts, ScriptCodes::kDeleteMethod).code, kScriptActionRefusedError);
  EXPECT_TRUE(fClient.Call(ObjectOf(first), ScriptCodes::kDeleteMethod).ok());
  EXPECT_FALSE(
      ObjectOf(fClient.ByName(App(), codes::kScriptRuleType, ScriptData::String(QRString("TEST_New")))));
  EXPECT_TRUE(
      fClient.ByName(App(), codes::kScriptRuleType, ScriptData::String(QRString("TEST_Nobody"))).ok());
}

TEST_F(PreflightRuleScriptProviderTest, ObjectTypesAndFunctions) {
  InterfacePtr<IScript> a =
      ObjectOf(fClient.ByName(App(), codes::kScriptRuleType, ScriptData::String(QRString("TEST_A"))));
  ASSERT_TRUE(a);
  EXPECT_EQ(fClient.Get(a, codes::kRuleObjectTypes).value,
            ScriptData::ListOf({ScriptData::String(QRString("OTPage"))}));
  // Unknown names and values that are no string are left out.
  ASSERT_TRUE(fClient
                  .Set(a, codes::kRuleObjectTypes,
                       ScriptData::ListOf({ScriptData::String(QRString("OTNothing")), ScriptData::Int32(4),
                                           ScriptData::String(QRString("OTDocument"))}))
                  .ok());
  EXPECT_EQ(fClient.Get(a, codes::kRuleObjectTypes).value,
            ScriptData::ListOf({ScriptData::String(QRString("OTDocument"))}));
  InterfacePtr<IScript> fonts = ObjectOf(
      fClient.ByName(App(), codes::kNativeRuleType, ScriptData::String(QRString("TRVO_MissingFonts"))));
  EXPECT_TRUE(fClient.Get(fonts, codes::kRuleObjectTypes).ok());
  EXPECT_EQ(fClient.Set(fonts, codes::kRuleObjectTypes, ScriptData::ListOf({})).code,
            kReadOnlyScriptPropertyError);
  EXPECT_EQ(fClient.Get(fonts, codes::kCheckFunction).code, kInvalidScriptObjectError);
  EXPECT_TRUE(fClient.Get(a, codes::kCheckFunction).ok());
  EXPECT_EQ(fClient.Set(a, codes::kCheckFunction, ScriptData::Int32(1)).code, kInvalidScriptValueError);
  // A built-in rule's properties go to its proxy, which stands in no profile.
  EXPECT_TRUE(fClient.Set(fonts, codes::kRuleState, ScriptData::Enumeration(codes::kStateError)).ok());
  EXPECT_EQ(fClient.Get(fonts, codes::kRuleState).value, ScriptData::Enumeration(codes::kStateOff));
}

TEST_F(PreflightRuleScriptProviderTest, AShortcutStandsForAMissingRulesFolder) {
  // The application's script folder has no PreflightRules folder but a shortcut of that name with
  // ".lnk": the folder it leads to is walked.
  const fs::path app = fDir / "app-scripts", elsewhere = fDir / "elsewhere";
  fs::create_directories(app);
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "linked.qjs") << "app.scriptRules.add({id: 'TEST_Linked'});\n";
  fs::create_directory_symlink(elsewhere, app / "PreflightRules.lnk");
  SetScriptFolder(FolderKeys::kApplicationScripts, app);
  InterfacePtr<IPreflightScriptRuleManager> manager(GetExecutionContextSession(),
                                                    kPreflightScriptRuleManagerIID);
  ASSERT_TRUE(manager);
  manager->Initialize();
  EXPECT_EQ(IDsOf(fClient.All(App(), codes::kScriptRuleType)), (std::vector<std::string>{"TEST_Linked"}));
}

}  // namespace
}  // namespace scriptingtest
