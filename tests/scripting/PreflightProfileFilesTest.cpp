// Profile files: a profile written as the host's interchange snippet and read back through the
// profile utilities and the facade, with its rules, states and typed rule data; the free name of an
// import whose name is taken; the refusals of files that are no profile snippet, are cut short, name
// a rule nobody supplies or hold a value of the wrong type, each leaving the session as it was.
#include "ScriptingTestSupport.h"
#include "plugin/PreflightErrors.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"

namespace scriptingtest {
namespace {

// Writes session profiles to files, imports them again and compares what arrives with what was
// sent. EveryRuleOn builds the source through the facade and the script client, so a file carries
// enabled rules and changed values. Content turns a profile into lines of text, and two profiles
// count as the same when their lines match in order. SessionNames gives the list that a refused
// import must leave alone. The refusal test edits the text of one good export, so its search
// strings depend on the values EveryRuleOn sets.
class PreflightProfileFilesTest : public ProfileScriptingTest {
 protected:
  static InterfacePtr<IPreflightProfileUtils> Utils() {
    return InterfacePtr<IPreflightProfileUtils>(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
  }
  static InterfacePtr<IPreflightProfile> ProfileAt(const UIDRef& ref) {
    // Instantiate's result is cast without a check, so the interface type and the IID have to name
    // the same interface. InstantiateScript below follows the same rule with kScriptIID.
    return InterfacePtr<IPreflightProfile>(
        static_cast<IPreflightProfile*>(ref.GetDataBase()->Instantiate(ref.GetUID(), kPreflightProfileIID)));
  }
  // A profile with every rule on, states 1 to 3 in turn, and a few rule-data values changed.
  UIDRef EveryRuleOn(const std::string& name) {
    UID made;
    // The description holds markup characters, quotes, a tab and the control character 1. A file
    // format built on tags has to escape such text, and the round trip test compares the
    // description afterwards.
    EXPECT_EQ(TheFacade()->NewSessionProfile(QRString(name), QRString("all on: <&> \"quoted\"\ttab\x01"),
                                             kTrue, &made),
              kSuccess);
    const UIDRef ref(SessionDataBase(), made);
    InterfacePtr<IPreflightProfileRules> rules(ProfileAt(ref).get(), kPreflightProfileRulesIID);
    for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
      // Rules have UIDRefs of their own, and the facade switches a rule by that reference rather
      // than by profile and index.
      EXPECT_EQ(TheFacade()->SetProfileRuleEnabled(::GetUIDRef(rule), kTrue), kSuccess);
    }
    InterfacePtr<IScript> profile = InstantiateScript(ref);
    // The way to a value goes from the profile to the rule by its ID, then to the data item by its
    // key, then to the item's value property. 0.1 has no exact binary form, so digits lost in the
    // file would show up in Content.
    EXPECT_TRUE(
        fClient
            .Set(ObjectOf(fClient.ByName(RuleOf(profile, "TRVO_PageSizeOrientation"), codes::kRuleDataType,
                                         ScriptData::String(QRString("tolerance")))),
                 codes::kDataValue, ScriptData::Real(0.1))
            .ok());
    // The 12 is searched for again in RefusedFilesLeaveTheSessionAsItWas, as type="integer">12<.
    // Changing it here means changing those search strings too.
    EXPECT_TRUE(fClient
                    .Set(ObjectOf(fClient.ByName(RuleOf(profile, "TRVO_PageCount"), codes::kRuleDataType,
                                                 ScriptData::String(QRString("comparison_value")))),
                         codes::kDataValue, ScriptData::Int32(12))
                    .ok());
    // The state is set through scripting, so that the file also has to carry a rule state chosen
    // here and not just the flags and data.
    EXPECT_TRUE(fClient
                    .Set(RuleOf(profile, "TRVO_SpellCheck"), codes::kRuleState,
                         ScriptData::Enumeration(codes::kStateInfo))
                    .ok());
    return ref;
  }
  static InterfacePtr<IScript> InstantiateScript(const UIDRef& ref) {
    return InterfacePtr<IScript>(
        static_cast<IScript*>(ref.GetDataBase()->Instantiate(ref.GetUID(), kScriptIID)));
  }
  // Every rule's ID, state, flag and name, and every rule-data value with its type, in order.
  static std::vector<std::string> Content(const IPreflightProfile* profile) {
    std::vector<std::string> out;
    InterfacePtr<IPreflightProfileRules> rules(profile, kPreflightProfileRulesIID);
    for (int32 i = 0; i < rules->GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
      // State and flag are written as separate numbers, so a rule that comes back enabled but with
      // another state still makes the lines differ.
      out.push_back(rule->GetRuleID().GetUTF8String() + " state " + std::to_string(rule->GetRuleState()) +
                    " flag " + std::to_string(rule->IsEnabled()) + " " + rule->GetName().GetUTF8String());
      InterfacePtr<IPreflightRuleData> data(rule, kPreflightRuleDataIID);
      std::vector<QRString> keys;
      data->GetDataKeys(keys);
      for (const QRString& key : keys) {
        ScriptData v;
        data->GetData(key, ScriptData(), &v, nullptr);
        char text[64];
        // Seventeen significant digits are enough to tell any two doubles apart, so 0.1 and its
        // nearest neighbour give different lines. The type number is there because an integer 12
        // and a real 12 would otherwise print the same digits.
        std::snprintf(text, sizeof text, " = type %d %.17g %s", int(v.GetType()), double(v.GetReal()),
                      v.GetQRString().GetUTF8String().c_str());
        out.push_back("  " + key.GetUTF8String() + text);
      }
    }
    return out;
  }
  std::vector<std::string> SessionNames() {
    std::vector<std::string> names;
    InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
    for (int32 i = 0; i < profiles->GetProfileCount(); ++i)
      names.push_back(
          InterfacePtr<IPreflightProfile>(profiles->QueryNthProfile(i))->GetName().GetUTF8String());
    return names;
  }
};

TEST_F(PreflightProfileFilesTest, AProfileWithEveryRuleOnRoundTrips) {
  const UIDRef source = EveryRuleOn("All on");
  const fs::path file = fDir / "all-on.qpf";
  ASSERT_EQ(TheFacade()->ExportProfile(source, QLFile(file)), kSuccess);
  UID imported;
  // The source is still in the session during this import, which is what forces the copy to take a
  // numbered name.
  ASSERT_EQ(TheFacade()->ImportProfile(QLFile(file), &imported, kFalse), kSuccess);
  InterfacePtr<IPreflightProfile> copy = ProfileAt(UIDRef(SessionDataBase(), imported));
  InterfacePtr<IPreflightProfile> original = ProfileAt(source);
  // The name was taken: the file's name with the first free number.
  EXPECT_EQ(copy->GetName().GetUTF8String(), "All on 1");
  EXPECT_EQ(copy->GetDescription().GetUTF8String(), original->GetDescription().GetUTF8String());
  // The text lines are compared before IsEqual because a mismatch here prints the rule or key that
  // differs, while IsEqual answers just yes or no.
  EXPECT_EQ(Content(copy), Content(original));
  InterfacePtr<IPreflightProfileRules> rules(copy.get(), kPreflightProfileRulesIID);
  EXPECT_TRUE(
      rules->IsEqual(InterfacePtr<IPreflightProfileRules>(original.get(), kPreflightProfileRulesIID)));
  // Under its own name when the name is free.
  ASSERT_TRUE(fClient.Call(InstantiateScript(source), ScriptCodes::kDeleteMethod).ok());
  ASSERT_TRUE(
      fClient.Call(InstantiateScript(UIDRef(SessionDataBase(), imported)), ScriptCodes::kDeleteMethod).ok());
  ASSERT_EQ(TheFacade()->ImportProfile(QLFile(file), &imported, kFalse), kSuccess);
  EXPECT_EQ(ProfileAt(UIDRef(SessionDataBase(), imported))->GetName().GetUTF8String(), "All on");
}

TEST_F(PreflightProfileFilesTest, TheDefaultProfileComesBackAsAnImportedCopyWithItsTexts) {
  // It travels under its keys; its copy cannot take them and shows the texts instead.
  InterfacePtr<IPreflightProfile> basic(SessionProfiles()->QueryNthProfile(0));
  ASSERT_EQ(basic->GetName().GetUTF8String(), "kDefaultProfileName");
  const fs::path file = fDir / "basic.qpf";
  ASSERT_EQ(TheFacade()->ExportProfile(::GetUIDRef(basic), QLFile(file)), kSuccess);
  // The file holds the key of the description and not the text it stands for. The text expected of
  // the copies below must therefore be looked up on import.
  EXPECT_NE(Read(file).find(">kDefaultProfileDescription<"), std::string::npos);
  // The order of the two names matters: the first pass leaves "Basic (imported)" in the session,
  // so the second import of the same file finds it taken and gets the number 1.
  for (const char* expected : {"Basic (imported)", "Basic (imported) 1"}) {
    UID imported;
    ASSERT_EQ(TheFacade()->ImportProfile(QLFile(file), &imported, kFalse), kSuccess);
    InterfacePtr<IPreflightProfile> copy = ProfileAt(UIDRef(SessionDataBase(), imported));
    EXPECT_EQ(copy->GetName().GetUTF8String(), expected);
    EXPECT_EQ(copy->GetDescription().GetUTF8String(),
              "The profile a new session starts with: missing and modified graphics, inaccessible URL "
              "links, overset text, missing fonts and unresolved caption variables.");
    EXPECT_EQ(Content(copy), Content(basic));
  }
}

TEST_F(PreflightProfileFilesTest, RefusedFilesLeaveTheSessionAsItWas) {
  const UIDRef source = EveryRuleOn("Print");
  const fs::path good = fDir / "print.qpf";
  ASSERT_EQ(TheFacade()->ExportProfile(source, QLFile(good)), kSuccess);
  const std::string text = Read(good);
  // Writes a copy of the good file with the first occurrence of one string replaced. If the string
  // is not found the copy stays unchanged and would import without error, so the search itself is
  // checked and reports the missing string.
  auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::string changed = text;
    const size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    // The unnamed stream is destroyed at the end of this statement, which closes the file, so its
    // content is written out before the import opens it.
    std::ofstream(fDir / name) << changed;
    return fDir / name;
  };
  // Half of the text keeps the beginning of a real snippet but loses its end, unlike plain.qpf,
  // which never looks like one.
  std::ofstream(fDir / "cut.qpf") << text.substr(0, text.size() / 2);
  std::ofstream(fDir / "plain.qpf") << "not a profile";
  struct Case {
    fs::path file;
    ErrorCode expected;
  };
  // The last three cases damage the same value in different ways. "twelve" is a sound string but
  // the entry wants an integer; "12x" claims to be an integer and cannot be read as one; 1e300 is
  // a readable real that does not fit the integer entry. Each has its own error code.
  const Case cases[] = {
      {fDir / "missing.qpf", kPreflightProfileImportError},
      {fDir / "plain.qpf", kNotProfileSnippetError},
      {fDir / "cut.qpf", kNotProfileSnippetError},
      {variant("swatches.qpf", "SnippetType=\"PreflightProfile\"", "SnippetType=\"Swatches\""),
       kNotProfileSnippetError},
      {variant("type.qpf", "<?qlx-type snippet?>", "<?qlx-type document?>"), kNotProfileSnippetError},
      {variant("unknown.qpf", ">TRVO_PageCount<", ">TRVO_Nobody<"), kPreflightUnknownRuleError},
      {variant("string.qpf", "type=\"integer\">12<", "type=\"string\">twelve<"), kInvalidScriptValueError},
      {variant("badint.qpf", "type=\"integer\">12<", "type=\"integer\">12x<"), kCorruptDataError},
      {variant("range.qpf", "type=\"integer\">12<", "type=\"real\">1e300<"), kScriptValueOutOfRangeError},
  };
  const std::vector<std::string> before = SessionNames();
  for (const Case& c : cases) {
    // Starting from a UID that is already set shows that a failed import clears the output, and
    // does not merely leave it untouched.
    UID imported = UID(7);
    // Each failure leaves its code in the global state. Four cases in a row expect
    // kNotProfileSnippetError, so without this reset a case that set no global code could pass on
    // the one left by the case before.
    ErrorUtils::QRSetGlobalErrorCode(kSuccess);
    EXPECT_EQ(TheFacade()->ImportProfile(QLFile(c.file), &imported, kFalse), c.expected) << c.file;
    EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), c.expected) << c.file;
    EXPECT_FALSE(imported.IsValid()) << c.file;
    EXPECT_EQ(SessionNames(), before) << c.file;
  }
  // The last case leaves kScriptValueOutOfRangeError behind, and global state outlives the test.
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

TEST_F(PreflightProfileFilesTest, AFailedExportLeavesTheOldFile) {
  const UIDRef source = EveryRuleOn("Print");
  const fs::path file = fDir / "print.qpf";
  std::ofstream(file) << "old";
  // A value that a snippet cannot carry (an object) ends the export before anything is written.
  InterfacePtr<IScript> profile = InstantiateScript(source);
  InterfacePtr<IPreflightRuleData> data(RuleOf(profile, "TRVO_PageCount").get(), kPreflightRuleDataIID);
  // The object goes in directly through the rule's data interface, under a key the test makes up,
  // and not through the script properties.
  data->SetData(QRString("zz_object"), ScriptData::Object(profile.get()));
  EXPECT_NE(Utils()->ExportProfileToFile(ProfileAt(source), QLFile(file)), kSuccess);
  EXPECT_EQ(Read(file), "old");
  // The target folder does not exist. The export has to fail without creating it, as the next
  // check confirms.
  EXPECT_NE(TheFacade()->ExportProfile(source, QLFile(fDir / "nowhere" / "print.qpf")), kSuccess);
  EXPECT_FALSE(fs::exists(fDir / "nowhere"));
  // Nothing but the profile is left behind in the folder.
  size_t files = 0;
  // The comparison adds 1 for each entry ending in .qpf, so a total of 1 is print.qpf itself.
  for (const auto& entry : fs::directory_iterator(fDir)) files += entry.path().extension() == ".qpf";
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace scriptingtest
