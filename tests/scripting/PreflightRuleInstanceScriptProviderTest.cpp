// The rules of a profile as its elements (all, built-in, script rules), adding and deleting them, the
// common rule properties with their refusals, and the rule-result object.
#include "ScriptingTestSupport.h"
#include "plugin/PreflightErrors.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"

namespace scriptingtest {
namespace {

// Drives the rule elements of a profile through the script client and checks both what the
// scripting calls return and what the rule's own information says afterwards. SetUp writes one
// rule script and points the application at its folder, so TEST_Script is available beside the
// built-in rules. The tests then build the same two-rule profile and work on it. Refusals are told
// apart by error code, and several are followed by a count or a read that shows the profile
// unchanged. The default profile serves as the locked counterpart.
class PreflightRuleInstanceScriptProviderTest : public ProfileScriptingTest {
 protected:
  void SetUp() override {
    ProfileScriptingTest::SetUp();
    // A fatal failure in the base SetUp leaves that function alone, so without this check the
    // steps below would go on with a half-made fixture.
    if (HasFatalFailure()) return;
    // One script rule, from a rules folder of the test's own.
    const fs::path rules = fDir / "rules";
    fs::create_directories(rules);
    // The stream is a temporary: the file is written and closed at the end of this statement,
    // before the folder is handed over. The add call returns the rule, so its description can be
    // set in the same expression.
    std::ofstream(rules / "one.qjs")
        << "app.scriptRules.add({id: 'TEST_Script'}).description = 'a test rule';\n";
    SetRuleScriptsFolder(rules);
  }
  // A profile holding only the missing-fonts rule and the script rule.
  InterfacePtr<IScript> TwoRuleProfile() {
    // Made without parameters, the profile starts with no rules, and the counts in the tests build
    // on that: two additions give exactly 2.
    const ScriptResult made = fClient.Create(App(), codes::kProfileType);
    InterfacePtr<IScript> profile = ObjectOf(made);
    // EXPECT is used here because ASSERT returns without a value and does not compile in a
    // function that returns one. After a failed addition the test goes on with a smaller profile.
    EXPECT_TRUE(fClient
                    .Create(profile, codes::kRuleInstanceType,
                            {{codes::kRuleID, ScriptData::String(QRString("TRVO_MissingFonts"))}})
                    .ok());
    const ScriptResult script = fClient.Create(
        profile, codes::kRuleInstanceType, {{codes::kRuleID, ScriptData::String(QRString("TEST_Script"))}});
    EXPECT_TRUE(script.ok()) << script.message;
    return profile;
  }
};

TEST_F(PreflightRuleInstanceScriptProviderTest, RulesListAsAllBuiltInOrScript) {
  InterfacePtr<IScript> profile = TwoRuleProfile();
  // The general type covers both kinds, so its count is the sum of the two below it: 1 built-in
  // and 1 script rule give 2.
  EXPECT_EQ(fClient.Count(profile, codes::kRuleInstanceType).value, ScriptData::Int32(2));
  EXPECT_EQ(fClient.Count(profile, codes::kNativeRuleInstanceType).value, ScriptData::Int32(1));
  EXPECT_EQ(fClient.Count(profile, codes::kScriptRuleInstanceType).value, ScriptData::Int32(1));
  // The index counts among the script rules alone, so the single one stands at 0.
  InterfacePtr<IScript> script = ObjectOf(fClient.Nth(profile, codes::kScriptRuleInstanceType, 0));
  ASSERT_TRUE(script);
  EXPECT_EQ(script->GetObjectType(ScriptInfo()), codes::kScriptRuleInstanceType);
  EXPECT_EQ(Text(fClient.Get(script, codes::kRuleID)), "TEST_Script");
  EXPECT_EQ(Text(fClient.Get(script, codes::kDescription)), "a test rule");
  EXPECT_EQ(
      fClient.ByName(profile, codes::kRuleInstanceType, ScriptData::String(QRString("TRVO_OversetText")))
          .code,
      kPreflightRuleNotInProfileError);
  // Past the end nothing is appended: a null object.
  EXPECT_TRUE(fClient.Nth(profile, codes::kRuleInstanceType, 2).ok());
  EXPECT_FALSE(ObjectOf(fClient.Nth(profile, codes::kRuleInstanceType, 2)));
  // This is the index the object was fetched by, so Nth and IndexOf agree for it.
  EXPECT_EQ(fClient.IndexOf(script).value, ScriptData::Int32(0));
  // Once no script registers it, the rule stays in the profile as a built-in one.
  InterfacePtr<IScript> registered =
      ObjectOf(fClient.ByName(App(), codes::kScriptRuleType, ScriptData::String(QRString("TEST_Script"))));
  // This deletes the application's registered rule, not the profile's element. The total in the
  // profile stays 2 and moves from 1 + 1 to 2 + 0.
  ASSERT_TRUE(fClient.Call(registered, ScriptCodes::kDeleteMethod).ok());
  EXPECT_EQ(fClient.Count(profile, codes::kNativeRuleInstanceType).value, ScriptData::Int32(2));
  EXPECT_EQ(fClient.Count(profile, codes::kScriptRuleInstanceType).value, ScriptData::Int32(0));
  // The object was fetched before the removal and still reports the new type, so a script that
  // holds on to it does not see an outdated kind.
  EXPECT_EQ(script->GetObjectType(ScriptInfo()), codes::kNativeRuleInstanceType);
}

TEST_F(PreflightRuleInstanceScriptProviderTest, AddingAndDeletingGoThroughTheCommands) {
  InterfacePtr<IScript> profile = TwoRuleProfile();
  struct Case {
    ScriptParameters parameters;
    ErrorCode expected;
  };
  // A missing ID and an unknown ID share one error, while an ID of the wrong value type has its
  // own.
  const Case cases[] = {
      {{}, kPreflightUnknownRuleError},
      {{{codes::kRuleID, ScriptData::String(QRString("TRVO_Nobody"))}}, kPreflightUnknownRuleError},
      {{{codes::kRuleID, ScriptData::String(QRString("TRVO_MissingFonts"))}},
       kPreflightRuleAlreadyInProfileError},
      {{{codes::kRuleID, ScriptData::Int32(3)}}, kInvalidScriptValueError},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fClient.Create(profile, codes::kRuleInstanceType, c.parameters).code, c.expected);
  // None of the four refused additions may leave a rule behind, so the count is still 2.
  EXPECT_EQ(fClient.Count(profile, codes::kRuleInstanceType).value, ScriptData::Int32(2));
  EXPECT_TRUE(fClient.Call(RuleOf(profile, "TRVO_MissingFonts"), ScriptCodes::kDeleteMethod).ok());
  EXPECT_EQ(fClient.Count(profile, codes::kRuleInstanceType).value, ScriptData::Int32(1));
  // The default profile's rules are locked.
  InterfacePtr<IScript> basic = DefaultProfile();
  // TEST_Script is a registered rule, so the refusal comes from the lock and not from an unknown
  // ID.
  EXPECT_EQ(fClient
                .Create(basic, codes::kRuleInstanceType,
                        {{codes::kRuleID, ScriptData::String(QRString("TEST_Script"))}})
                .code,
            kPreflightDefaultProfileLockedError);
  EXPECT_EQ(fClient.Call(RuleOf(basic, "TRVO_MissingFonts"), ScriptCodes::kDeleteMethod).code,
            kPreflightDefaultProfileLockedError);
}

TEST_F(PreflightRuleInstanceScriptProviderTest, CommonPropertiesAndTheirRefusals) {
  InterfacePtr<IScript> profile = TwoRuleProfile();
  InterfacePtr<IScript> fonts = RuleOf(profile, "TRVO_MissingFonts");
  ASSERT_TRUE(fonts);
  // The name of a built-in rule reads as its ID and is read-only; the text meant for people is the
  // description.
  EXPECT_EQ(Text(fClient.Get(fonts, codes::kName)), "TRVO_MissingFonts");
  EXPECT_EQ(fClient.Set(fonts, codes::kName, ScriptData::String(QRString("x"))).code,
            kReadOnlyScriptPropertyError);
  EXPECT_EQ(Text(fClient.Get(fonts, codes::kDescription)), "Missing fonts");
  EXPECT_EQ(fClient.Get(fonts, codes::kRuleState).value, ScriptData::Enumeration(codes::kStateOff));
  ASSERT_TRUE(fClient.Set(fonts, codes::kRuleState, ScriptData::Enumeration(codes::kStateError)).ok());
  // Queried from the script object itself, this interface shows the rule's state without going
  // through the scripting properties, so it checks what Set really stored.
  InterfacePtr<IPreflightRuleInfo> info(fonts, kPreflightRuleInfoIID);
  EXPECT_EQ(info->GetRuleState(), 3);
  // This is a valid enumeration code but not one of a state. It is accepted and read as off, so
  // the state falls from 3 to 0 rather than staying at error.
  ASSERT_TRUE(fClient.Set(fonts, codes::kRuleState, ScriptData::Enumeration(codes::kTypeReal)).ok());
  EXPECT_EQ(info->GetRuleState(), 0);
  // The rule ID keeps to what the profile may hold.
  const struct {
    const char* id;
    ErrorCode expected;
  } ids[] = {{"TRVO_Nobody", kPreflightUnknownRuleError},
             {"TEST_Script", kPreflightRuleAlreadyInProfileError}};
  for (const auto& c : ids)
    EXPECT_EQ(fClient.Set(fonts, codes::kRuleID, ScriptData::String(QRString(c.id))).code, c.expected)
        << c.id;
  // Both refusals must leave the ID as it was; the second would have put one rule into the profile
  // twice.
  EXPECT_EQ(info->GetRuleID().GetUTF8String(), "TRVO_MissingFonts");
  // A known ID that the profile does not hold yet is accepted. The interface fetched earlier reads
  // the new ID, so callers can keep their rule object across the change.
  EXPECT_TRUE(fClient.Set(fonts, codes::kRuleID, ScriptData::String(QRString("TRVO_OversetText"))).ok());
  EXPECT_EQ(info->GetRuleID().GetUTF8String(), "TRVO_OversetText");
  // Text is refused, not converted to a flag.
  EXPECT_EQ(fClient.Set(fonts, codes::kRuleEnabled, ScriptData::String(QRString("yes"))).code,
            kInvalidScriptValueError);
  EXPECT_TRUE(fClient.Set(fonts, codes::kRuleEnabled, ScriptData::Boolean(true)).ok());
  EXPECT_TRUE(info->IsEnabled());
  // The default profile refuses every change, its ID and flag too.
  InterfacePtr<IScript> basic = RuleOf(DefaultProfile(), "TRVO_MissingFonts");
  // The state and the flag tried here differ from the stored ones, off against 3 and true against
  // false, so a change that slipped through would show in the two reads after the loop.
  for (const auto& [code, value] :
       ScriptParameters{{codes::kRuleState, ScriptData::Enumeration(codes::kStateOff)},
                        {codes::kDescription, ScriptData::String(QRString("x"))},
                        {codes::kRuleEnabled, ScriptData::Boolean(true)},
                        {codes::kRuleID, ScriptData::String(QRString("TRVO_SpellCheck"))}})
    EXPECT_EQ(fClient.Set(basic, code, value).code, kPreflightDefaultProfileLockedError);
  InterfacePtr<IPreflightRuleInfo> basicInfo(basic, kPreflightRuleInfoIID);
  // State and flag are separate values: this rule has the error state, 3, while it is not enabled.
  EXPECT_EQ(basicInfo->GetRuleState(), 3);
  EXPECT_FALSE(basicInfo->IsEnabled());
}

TEST_F(PreflightRuleInstanceScriptProviderTest, TheResultObjectOfAScriptRuleRefusesItsResults) {
  InterfacePtr<IScript> profile = TwoRuleProfile();
  InterfacePtr<IScript> script = RuleOf(profile, "TEST_Script");
  // Asking for the result object succeeds; the refusals come later, when its result properties are
  // used.
  const ScriptResult result = fClient.Get(script, codes::kRuleResult);
  ASSERT_TRUE(result.ok()) << result.message;
  InterfacePtr<IScript> object = ObjectOf(result);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->GetObjectType(ScriptInfo()), codes::kRuleResultType);
  ScriptObjectSpecifier specifier;
  // The specifier carries the rule ID, which is how the result object names the rule it belongs
  // to.
  object->GetScriptObject(&specifier, ScriptInfo());
  EXPECT_EQ(specifier.value.GetQRString().GetUTF8String(), "TEST_Script");
  // Reading and writing are refused with the same error, one about the object and not about the
  // property or the value given.
  EXPECT_EQ(fClient.Get(object, codes::kResultSC).code, kInvalidScriptObjectError);
  EXPECT_EQ(fClient.Set(object, codes::kResultSD, ScriptData::Int32(1)).code, kInvalidScriptObjectError);
}

}  // namespace
}  // namespace scriptingtest
