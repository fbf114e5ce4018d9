// Script rules below the scripting layer: the script-rule manager's registry (ID order, one entry per
// ID, removal), the script rule bosses a profile holds (made from the script object, duplicated with
// their own state and data, left out of copies once no script registers them, a visitor that visits
// the script's types and checks nothing), and the rule-script utilities' codes and rule-data lists.
#include "ScriptingTestSupport.h"
#include "engine/IPreflightObjectModel.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleScriptUtils.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/IPreflightScriptRuleInfo.h"
#include "rules/IPreflightScriptRuleManager.h"
#include "rules/PreflightRuleIDs.h"

namespace scriptingtest {
namespace {

// Exercises script rules from their registration to their place in profiles, below the scripting
// calls. The fixture's rule script fills the registry once something makes the manager load it;
// from there the tests follow a rule into a rule boss, into a profile and into copies of that
// profile. Removing the registration partway shows what outlives it: the ID in the rule manager
// and the rule in the profile. The last two tests need no registered rule and check the
// conversions between rule values and their scripting forms.
class ScriptRuleRegistryTest : public ProfileScriptingTest {
 protected:
  void SetUp() override {
    ProfileScriptingTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path rules = fDir / "rules";
    // The second TEST_b returns the rule already registered. The object types from the first call
    // and the description from the second therefore end up on one rule, and the tests rely on
    // both.
    fs::create_directories(rules);
    // Registered out of ID order, one ID twice.
    std::ofstream(rules / "rules.qjs") << "var b = app.scriptRules.add({id: 'TEST_b'});\n"
                                          "b.objectTypes = ['OTPage'];\n"
                                          "app.scriptRules.add({id: 'TEST_A'});\n"
                                          "app.scriptRules.add({id: 'TEST_b'}).description = 'rule b';\n";
    SetRuleScriptsFolder(rules);
  }
  // InterfacePtr takes over the reference that the query returns and releases it, so callers of
  // these helpers have nothing to release themselves.
  static InterfacePtr<IPreflightRuleScriptUtils> Utils() {
    return InterfacePtr<IPreflightRuleScriptUtils>(UtilsBoss::QueryUtils<IPreflightRuleScriptUtils>());
  }
  static InterfacePtr<IPreflightScriptRuleManager> Manager() {
    return InterfacePtr<IPreflightScriptRuleManager>(Utils()->QueryScriptRuleManager());
  }
  // Gives a null pointer when the UID has no rules interface or the profile does not hold the ID,
  // so a test must check the result before using it.
  static InterfacePtr<IPreflightRuleInfo> RuleIn(const UIDRef& profile, const char* id) {
    // Instantiate returns an untyped interface, so the cast and the interface ID have to name the
    // same interface.
    InterfacePtr<IPreflightProfileRules> rules(static_cast<IPreflightProfileRules*>(
        profile.GetDataBase()->Instantiate(profile.GetUID(), kPreflightProfileRulesIID)));
    return InterfacePtr<IPreflightRuleInfo>(rules ? rules->QueryRuleByID(WideString(id)) : nullptr);
  }
  // The copy is made in the session database, so the returned reference pairs its UID with that
  // database. A failed duplication is reported here and leaves the UID unset.
  static UIDRef Duplicate(const UIDRef& profile) {
    UID copy;
    EXPECT_EQ(TheFacade()->DuplicateProfile(SessionDataBase(), profile, &copy), kSuccess);
    return UIDRef(SessionDataBase(), copy);
  }
};

TEST_F(ScriptRuleRegistryTest, TheRegistryKeepsOneEntryPerIDInIDOrder) {
  InterfacePtr<IPreflightScriptRuleManager> manager = Manager();
  ASSERT_TRUE(manager);
  // Counting does not walk the folder; the first lookup does.
  EXPECT_EQ(manager->GetScriptRuleCount(), 0);
  // This lookup loads the scripts, which takes the count from 0 to 2: three add calls, but two
  // different IDs.
  InterfacePtr<IPreflightRuleInfo> b(manager->FindScriptRuleObject(WideString("TEST_b")));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetName().GetUTF8String(), "rule b");
  ASSERT_EQ(manager->GetScriptRuleCount(), 2);
  // The script registers TEST_b first, so finding TEST_A at index 0 shows that the order comes
  // from the IDs and not from registration.
  EXPECT_EQ(manager->GetNthScriptRuleID(0).GetUTF8String(), "TEST_A");
  EXPECT_EQ(manager->GetNthScriptRuleID(1).GetUTF8String(), "TEST_b");
  // An index past the end or below zero gives an empty ID, so a caller can tell a bad index by its
  // result.
  EXPECT_TRUE(manager->GetNthScriptRuleID(2).empty());
  EXPECT_TRUE(manager->GetNthScriptRuleID(-1).empty());
  struct Case {
    const char* id;
    bool script;
  };
  // A built-in rule and an unknown ID get the same answer, no, from both calls. The answer alone
  // does not tell whether a rule of that ID exists.
  for (const Case& c : {Case{"TEST_A", true}, Case{"TRVO_MissingFonts", false}, Case{"TEST_Nobody", false}}) {
    EXPECT_EQ(manager->IsScriptRuleID(WideString(c.id)), c.script) << c.id;
    EXPECT_EQ(Utils()->IsScriptRuleReady(WideString(c.id)), c.script) << c.id;
  }
  // A built-in rule's object is a new proxy each time, with a fresh rule's information; a script
  // rule's is the registered one.
  InterfacePtr<IScript> one(Utils()->QueryScriptRuleScriptObject(WideString("TRVO_MissingFonts")));
  InterfacePtr<IScript> two(Utils()->QueryScriptRuleScriptObject(WideString("TRVO_MissingFonts")));
  ASSERT_TRUE(one && two);
  // Bosses are compared, not interface pointers, because the question is whether two objects exist
  // behind them.
  EXPECT_NE(GetBossOf(one.get()), GetBossOf(two.get()));
  EXPECT_EQ(one->GetObjectType(ScriptInfo()), codes::kNativeRuleType);
  EXPECT_EQ(InterfacePtr<IPreflightRuleInfo>(one, kPreflightRuleInfoIID)->GetRuleState(), 0);
  // With false as the second argument a built-in rule yields no object, although the call above
  // makes a proxy for the same ID. A registered script rule is still returned.
  EXPECT_FALSE(
      InterfacePtr<IScript>(Utils()->QueryAvailableRuleScriptObject(WideString("TRVO_MissingFonts"), false)));
  InterfacePtr<IScript> a(Utils()->QueryAvailableRuleScriptObject(WideString("TEST_A"), false));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetObjectType(ScriptInfo()), codes::kScriptRuleType);
  EXPECT_FALSE(InterfacePtr<IScript>(Utils()->QueryScriptRuleScriptObject(WideString("TEST_Nobody"))));
  // Removed, the ID stays with the rule manager, but no rule can be made of it any more.
  Utils()->RemoveScriptRule(WideString("TEST_A"));
  EXPECT_EQ(manager->GetScriptRuleCount(), 1);
  InterfacePtr<IPreflightRuleManager> rules(Hub()->QueryRuleManager());
  const std::vector<WideString> ids = rules->GetRuleIDs();
  // An ID in this list is no proof that a rule can be made of it. Code that walks the list has to
  // check the result of CreateRule for null, as the next check shows.
  EXPECT_NE(std::find(ids.begin(), ids.end(), WideString("TEST_A")), ids.end());
  EXPECT_FALSE(InterfacePtr<IPreflightRuleInfo>(rules->CreateRule(WideString("TEST_A"), nullptr)));
}

TEST_F(ScriptRuleRegistryTest, AScriptRuleBossTakesTheScriptObjectsInformationAndNoData) {
  InterfacePtr<IPreflightRuleInfo> object(Manager()->FindScriptRuleObject(WideString("TEST_b")));
  ASSERT_TRUE(object);
  // Set on the registered object before the boss is made. Since a fresh rule has state 0, reading
  // 2 from the boss shows that the state was taken over from this object.
  object->SetRuleState(2);
  InterfacePtr<IPreflightRuleInfo> boss(Utils()->CreateScriptRuleBoss(nullptr, WideString("TEST_b")));
  ASSERT_TRUE(boss);
  EXPECT_EQ(::GetClass(boss.get()), kPreflightScriptRuleBoss);
  EXPECT_EQ(boss->GetRuleState(), 2);
  EXPECT_EQ(boss->GetName().GetUTF8String(), "rule b");
  InterfacePtr<IPreflightRuleData> data(boss, kPreflightRuleDataIID);
  InterfacePtr<IPreflightRuleVisitor> visitor(boss, kPreflightRuleVisitorIID);
  ASSERT_TRUE(data && visitor);
  // Even after being asked to update its data the rule has no keys, so the empty list below is not
  // just the state before an update.
  visitor->UpdateRuleData();
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  EXPECT_TRUE(keys.empty());
  // It visits the types the script set and accepts any value under any key.
  InterfacePtr<IPreflightObjectModel> model(Hub()->QueryObjectModel());
  // The class is asked of the object model by name, so the test does not depend on its number. The
  // script set this one name, hence a list with exactly one entry.
  ClassID page = kInvalidClass;
  model->GetObjectTypeFromName(&page, WideString("OTPage"));
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), ZorpVector<ClassID>{page});
  // A negative number, a text and an empty value all pass: nothing at this level checks the type
  // or range of a script rule's data.
  for (const ScriptData& value : {ScriptData::Real(-1), ScriptData::String(QRString("x")), ScriptData()})
    EXPECT_EQ(visitor->ValidateRuleData(QRString("anything"), value), kSuccess);
  // For an ID that no script registered the result is null, not an empty rule boss.
  EXPECT_FALSE(
      InterfacePtr<IPreflightRuleInfo>(Utils()->CreateScriptRuleBoss(nullptr, WideString("TEST_No"))));
}

TEST_F(ScriptRuleRegistryTest, CopiesOfAProfileKeepTheirScriptRulesWhileAScriptRegistersThem) {
  // Once the scripts ran, a profile with every rule holds the script rules too.
  Manager()->LoadScriptRules();
  UID made;
  ASSERT_EQ(TheFacade()->NewSessionProfile(QRString("With scripts"), QRString(""), kTrue, &made), kSuccess);
  const UIDRef profile(SessionDataBase(), made);
  InterfacePtr<IPreflightRuleInfo> rule = RuleIn(profile, "TEST_b");
  ASSERT_TRUE(rule);
  // Enabling gives the rule a state other than 0. Without it the copied state could match the
  // original merely because both are those of a fresh rule.
  ASSERT_EQ(TheFacade()->SetProfileRuleEnabled(::GetUIDRef(rule), kTrue), kSuccess);
  // Written to this profile's rule alone; the registered script object knows nothing of it. A 7 in
  // the copy can therefore have come from no other place than the duplicated rule.
  InterfacePtr<IPreflightRuleData>(rule, kPreflightRuleDataIID)
      ->SetData(QRString("limit"), ScriptData::Int32(7));
  const UIDRef copy = Duplicate(profile);
  InterfacePtr<IPreflightRuleInfo> copied = RuleIn(copy, "TEST_b");
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->GetRuleState(), rule->GetRuleState());
  // Guards the comparison above, which would also hold if both states were 0.
  EXPECT_NE(copied->GetRuleState(), 0);
  // Starts empty, and the default passed to GetData is empty too, so a missing key could not pass
  // for the value 7.
  ScriptData limit;
  InterfacePtr<IPreflightRuleData>(copied, kPreflightRuleDataIID)
      ->GetData(QRString("limit"), ScriptData(), &limit, nullptr);
  EXPECT_EQ(limit, ScriptData::Int32(7));
  // Once no script registers the rule, the profile still holds it (visiting nothing) and copies
  // leave it out.
  Utils()->RemoveScriptRule(WideString("TEST_b"));
  InterfacePtr<IPreflightRuleInfo> kept = RuleIn(profile, "TEST_b");
  // Removing the registration does not reach into existing profiles. The rule stays, but with no
  // script object behind it there are no types left for it to visit.
  ASSERT_TRUE(kept);
  EXPECT_TRUE(
      InterfacePtr<IPreflightRuleVisitor>(kept, kPreflightRuleVisitorIID)->GetObjectTypesToVisit().empty());
  const UIDRef later = Duplicate(profile);
  // Counts through the profile's own rules interface, so the original and the copy are measured
  // the same way.
  auto count = [](const UIDRef& p) {
    return InterfacePtr<IPreflightProfileRules>(
               static_cast<IPreflightProfileRules*>(
                   p.GetDataBase()->Instantiate(p.GetUID(), kPreflightProfileRulesIID)))
        ->GetRuleCount();
  };
  // Compared with the original, not with a fixed number, since the count includes the built-in
  // rules. Exactly one rule is missing: TEST_A is still registered and is copied.
  EXPECT_EQ(count(later), count(profile) - 1);
  EXPECT_FALSE(RuleIn(later, "TEST_b"));
}

TEST_F(ScriptRuleRegistryTest, StatesAndDataTypesHaveTheirScriptingCodes) {
  InterfacePtr<IPreflightRuleScriptUtils> utils = Utils();
  const struct {
    int32 state;
    ScriptID code;
  } states[] = {
      {0, codes::kStateOff}, {1, codes::kStateInfo}, {2, codes::kStateWarning}, {3, codes::kStateError}};
  // Each pair is checked in both directions, so a state survives being turned into a code and
  // back, for example 2 to kStateWarning to 2.
  for (const auto& c : states) {
    ScriptID code;
    utils->GetScriptSeverity(&code, c.state);
    EXPECT_EQ(code, c.code) << c.state;
    EXPECT_EQ(utils->GetSeverityOfScriptEnum(c.code), c.state) << c.state;
  }
  // Starts with a code of its own, so the check can tell that a state past 3 clears the output and
  // does not merely leave it untouched.
  ScriptID none{FourCC("none")};
  utils->GetScriptSeverity(&none, 4);
  EXPECT_EQ(none, ScriptID{});
  // An unknown code gives 0, the same number as off, so the result cannot be used to detect a
  // wrong code.
  EXPECT_EQ(utils->GetSeverityOfScriptEnum(ScriptID{FourCC("eXXX")}), 0);
  const struct {
    int32 type;
    ScriptID code;
  } types[] = {{1, codes::kTypeBoolean}, {2, codes::kTypeString}, {3, ScriptID{FourCC("rtSi")}},
               {4, codes::kTypeInteger}, {6, codes::kTypeReal},   {7, codes::kTypeObject},
               {9, codes::kTypeList}};
  for (const auto& c : types) EXPECT_EQ(utils->GetDataTypeOfScriptType(c.code), c.type) << c.type;
  // Here 0 means that the code is no known data type; the types in the table start at 1.
  EXPECT_EQ(utils->GetDataTypeOfScriptType(ScriptID{FourCC("rtXX")}), 0);
  // The other direction, from a value to its code. A 64-bit integer and an empty value have no
  // code, although a 32-bit integer does.
  const struct {
    ScriptData value;
    ScriptID code;
  } values[] = {{ScriptData::Boolean(true), codes::kTypeBoolean},
                {ScriptData::String(QRString("s")), codes::kTypeString},
                {ScriptData::Int32(1), codes::kTypeInteger},
                {ScriptData::Real(1.5), codes::kTypeReal},
                {ScriptData::ListOf({}), codes::kTypeList},
                {ScriptData::Int64(1), ScriptID{}},
                {ScriptData(), ScriptID{}}};
  for (const auto& c : values) {
    // Filled beforehand so that a cleared code can be told from one that was never written.
    ScriptID code{FourCC("none")};
    utils->GetScriptTypeOfData(&code, c.value);
    EXPECT_EQ(code, c.code) << int(c.value.GetType());
  }
}

TEST_F(ScriptRuleRegistryTest, RuleDataGoesToAndFromListsOfItems) {
  InterfacePtr<IPreflightRuleManager> manager(Hub()->QueryRuleManager());
  InterfacePtr<IPreflightRuleInfo> from(manager->CreateRule(WideString("TRVO_PageCount"), nullptr));
  InterfacePtr<IPreflightRuleInfo> to(manager->CreateRule(WideString("TRVO_PageCount"), nullptr));
  ASSERT_TRUE(from && to);
  InterfacePtr<IPreflightRuleData> source(from, kPreflightRuleDataIID);
  InterfacePtr<IPreflightRuleData> target(to, kPreflightRuleDataIID);
  InterfacePtr<IPreflightRuleScriptUtils> utils = Utils();
  // A new rule may already carry data of its own. Cleared, it must give success and an empty list,
  // not an error.
  source->ClearData();
  ScriptData list;
  EXPECT_EQ(utils->RuleDataToScriptList(source, &list), kSuccess);
  EXPECT_TRUE(list.GetList().empty());
  // Set in the order b, a, while the list is expected as a, b: the items come in key order.
  source->SetData(QRString("b"), ScriptData::Real(2.5));
  source->SetData(QRString("a"), ScriptData::Int32(1));
  EXPECT_EQ(utils->RuleDataToScriptList(source, &list), kSuccess);
  std::vector<std::string> keys;
  for (const ScriptData& item : list.GetList()) {
    // Each item is an object with rule data of its own, and its first key identifies it. An item
    // without that interface adds an empty key and fails the comparison below.
    InterfacePtr<IPreflightRuleData> one(ScriptObjectOf(item).get(), kPreflightRuleDataIID);
    QRString key;
    if (one) one->GetFirstDataKey(&key);
    keys.push_back(key.GetUTF8String());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  // A key the data does not hold gives no object, rather than one with an empty value.
  EXPECT_FALSE(InterfacePtr<IScript>(utils->QueryRuleDataScriptObject(source, QRString("c"))));
  // Into other rule data: both keys set with their types, the target's own keys kept; a value that
  // is no list of objects changes nothing.
  target->ClearData();
  // A key that the source does not have. It shows first that the refused call changes nothing,
  // then that the accepted one adds to the data instead of replacing it.
  target->SetData(QRString("c"), ScriptData::Boolean(true));
  EXPECT_NE(utils->ScriptListToRuleData(target, ScriptData::Int32(3)), kSuccess);
  std::vector<QRString> before;
  target->GetDataKeys(before);
  EXPECT_EQ(before.size(), 1u);
  // The list was made from the source's data and now brings a and b to the target, which ends up
  // with three keys. The integer stays an integer and 2.5 a real number.
  EXPECT_EQ(utils->ScriptListToRuleData(target, list), kSuccess);
  ScriptData a, b, c;
  target->GetData(QRString("a"), ScriptData(), &a, nullptr);
  target->GetData(QRString("b"), ScriptData(), &b, nullptr);
  target->GetData(QRString("c"), ScriptData(), &c, nullptr);
  EXPECT_EQ(a, ScriptData::Int32(1));
  EXPECT_EQ(b, ScriptData::Real(2.5));
  EXPECT_EQ(c, ScriptData::Boolean(true));
}

}  // namespace
}  // namespace scriptingtest
