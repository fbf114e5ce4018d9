// Rule data as elements of a rule: the items, their key, type and value; setting a value with its
// conversion to the entry's type, the rule's validation and the change command; "aPRD".
#include <cmath>
#include <limits>

#include "ScriptingTestSupport.h"
#include "plugin/PreflightErrors.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"

namespace scriptingtest {
namespace {

// Reads and sets the data items of two rules, one with an integer entry and one with real entries,
// through the script client. SetUp makes a fresh profile for each test and keeps both rules'
// script objects. Item reaches an entry the way a script does, while Stored reads it from the
// rule's data interface, so a value is not confirmed by the same path that set it. A set converts
// the value to the entry's type, lets the rule validate it and then runs the change command, and
// each step can refuse with its own code.
class PreflightRuleDataScriptProviderTest : public ProfileScriptingTest {
 protected:
  void SetUp() override {
    ProfileScriptingTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone. Without this check the
    // lines below would run on a session that was not set up.
    if (HasFatalFailure()) return;
    fProfile = NewProfile("Print");
    fCount = RuleOf(fProfile, "TRVO_PageCount");
    fSize = RuleOf(fProfile, "TRVO_PageSizeOrientation");
    ASSERT_TRUE(fCount && fSize);
  }
  InterfacePtr<IScript> Item(IScript* rule, const char* key) {
    return ObjectOf(fClient.ByName(rule, codes::kRuleDataType, ScriptData::String(QRString(key))));
  }
  ScriptData Stored(IScript* rule, const char* key) {
    InterfacePtr<IPreflightRuleData> data(rule, kPreflightRuleDataIID);
    ScriptData v;
    // The default passed in is an empty ScriptData, so a key that is not there does not look like
    // a stored number.
    data->GetData(QRString(key), ScriptData(), &v, nullptr);
    return v;
  }
  InterfacePtr<IScript> fProfile, fCount, fSize;
};

TEST_F(PreflightRuleDataScriptProviderTest, ItemsListInKeyOrderWithKeyTypeAndValue) {
  const ScriptResult all = fClient.All(fSize, codes::kRuleDataType);
  ASSERT_TRUE(all.ok());
  std::vector<std::string> keys;
  for (const ScriptData& item : all.value.GetList())
    keys.push_back(Text(fClient.Get(ScriptObjectOf(item), codes::kName)));
  EXPECT_EQ(keys, (std::vector<std::string>{"height", "ignore_orientation", "tolerance", "width"}));
  // The four keys have the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(fClient.Nth(fSize, codes::kRuleDataType, 4).code, kScriptObjectNotFoundError);
  EXPECT_EQ(fClient.ByName(fSize, codes::kRuleDataType, ScriptData::String(QRString("depth"))).code,
            kScriptObjectNotFoundError);
  InterfacePtr<IScript> width = Item(fSize, "width");
  // An item answers its rule ID property with its own key, not with the ID of the rule it belongs
  // to.
  EXPECT_EQ(Text(fClient.Get(width, codes::kRuleID)), "width");
  EXPECT_EQ(fClient.Get(width, codes::kDataType).value, ScriptData::Enumeration(codes::kTypeReal));
  EXPECT_EQ(fClient.Get(width, codes::kDataValue).value, ScriptData::Real(612));
  EXPECT_EQ(fClient.Set(width, codes::kName, ScriptData::String(QRString("w"))).code,
            kReadOnlyScriptPropertyError);
  EXPECT_EQ(fClient.Set(width, codes::kDataType, ScriptData::Enumeration(codes::kTypeString)).code, kFailure);
  // Deleting an item reports success but removes nothing, as the lookup after it shows. The set of
  // keys belongs to the rule.
  EXPECT_TRUE(fClient.Call(width, ScriptCodes::kDeleteMethod).ok());
  EXPECT_TRUE(Item(fSize, "width"));
}

TEST_F(PreflightRuleDataScriptProviderTest, ValuesAreConvertedToTheEntrysType) {
  // Reals for an integer entry must be finite and within 32 bits; they are truncated toward zero.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* rule;
    const char* key;
    ScriptData given;
    ErrorCode expected;
    ScriptData stored;  // after the set (the old value when refused)
  };
  // The cases build on one another and must keep their order. 3.9 is stored as 3, and the refusals
  // after it expect that 3 to remain. 2147483648 is one above the largest 32-bit integer and
  // -2147483649 one below the smallest. A string holding a digit is not parsed, and an integer
  // given to a real entry is widened, so 500 becomes the old value for the last two cases.
  const Case cases[] = {
      {"count", "comparison_value", ScriptData::Real(3.9), kSuccess, ScriptData::Int32(3)},
      {"count", "comparison_value", ScriptData::Real(2147483648.0), kScriptValueOutOfRangeError,
       ScriptData::Int32(3)},
      {"count", "comparison_value", ScriptData::Real(-2147483649.0), kScriptValueOutOfRangeError,
       ScriptData::Int32(3)},
      {"count", "comparison_value", ScriptData::Real(std::nan("")), kScriptValueOutOfRangeError,
       ScriptData::Int32(3)},
      {"count", "comparison_value", ScriptData::Real(inf), kScriptValueOutOfRangeError, ScriptData::Int32(3)},
      {"count", "comparison_value", ScriptData::String(QRString("4")), kInvalidScriptValueError,
       ScriptData::Int32(3)},
      {"size", "width", ScriptData::Int32(500), kSuccess, ScriptData::Real(500)},
      {"size", "width", ScriptData::Boolean(true), kInvalidScriptValueError, ScriptData::Real(500)},
      // Converted, then refused by the rule's own range.
      {"size", "width", ScriptData::Real(-5), 30481, ScriptData::Real(500)},
  };
  for (const Case& c : cases) {
    IScript* rule = std::string(c.rule) == "count" ? fCount.get() : fSize.get();
    EXPECT_EQ(fClient.Set(Item(rule, c.key), codes::kDataValue, c.given).code, c.expected) << c.key;
    // The stored value is compared together with its type, so an integer entry that had turned
    // into a real would fail as well.
    EXPECT_EQ(Stored(rule, c.key), c.stored) << c.key;
  }
}

TEST_F(PreflightRuleDataScriptProviderTest, SettingAValueAnswersTheChangeCommand) {
  // An item whose rule has left its profile: the command's refusal is the answer, not success.
  InterfacePtr<IScript> width = Item(fSize, "width");
  // The item is fetched before its rule is deleted, since it could not be looked up through the
  // profile afterwards.
  ASSERT_TRUE(fClient.Call(fSize, ScriptCodes::kDeleteMethod).ok());
  EXPECT_EQ(fClient.Set(width, codes::kDataValue, ScriptData::Real(500)).code,
            kPreflightRuleNotInProfileError);
  // The default profile is checked after the rule's validation.
  InterfacePtr<IScript> basicSize = RuleOf(DefaultProfile(), "TRVO_PageSizeOrientation");
  // The two sets differ just in the value. -5 fails the rule's range and never gets as far as the
  // lock, while 500 passes the rule and then meets the locked profile.
  EXPECT_EQ(fClient.Set(Item(basicSize, "width"), codes::kDataValue, ScriptData::Real(-5)).code, 30481);
  EXPECT_EQ(fClient.Set(Item(basicSize, "width"), codes::kDataValue, ScriptData::Real(500)).code,
            kPreflightDefaultProfileLockedError);
}

TEST_F(PreflightRuleDataScriptProviderTest, AddRuleDataSetsAnExistingKey) {
  auto add = [&](IScript* rule, ScriptParameters p) { return fClient.Call(rule, codes::kAddRuleData, p); };
  const ScriptData name = ScriptData::String(QRString("comparison_value"));
  const ScriptData type = ScriptData::Enumeration(codes::kTypeInteger);
  // Name, type and value are left out in turn, one per call, so each is shown to be required.
  EXPECT_EQ(add(fCount, {{codes::kDataType, type}, {codes::kDataValue, ScriptData::Int32(8)}}).code,
            kMissingScriptParameterError);
  EXPECT_EQ(add(fCount, {{codes::kName, name}, {codes::kDataValue, ScriptData::Int32(8)}}).code,
            kMissingScriptParameterError);
  EXPECT_EQ(add(fCount, {{codes::kName, name}, {codes::kDataType, type}}).code, kMissingScriptParameterError);
  // All three parameters are present but the rule has no such key. Despite its name the method
  // creates no entry; it looks for one that exists.
  EXPECT_EQ(add(fCount, {{codes::kName, ScriptData::String(QRString("nothing"))},
                         {codes::kDataType, type},
                         {codes::kDataValue, ScriptData::Int32(8)}})
                .code,
            kScriptObjectNotFoundError);
  // No parameters are given, yet the answer is the lock and not a missing parameter, so the
  // default profile is refused before the parameters are looked at.
  EXPECT_EQ(add(RuleOf(DefaultProfile(), "TRVO_PageCount"), {}).code, kPreflightDefaultProfileLockedError);
  // The command's data comes from the one item: its value reaches the rule, the other keys stay.
  const ScriptData typeBefore = Stored(fCount, "comparison_type");
  // The value is a real for an integer entry and goes through the same truncation as a plain set:
  // 8.7 becomes 8. The object returned is the item, and reading its value gives the stored 8, not
  // the 8.7 passed in.
  const ScriptResult added = add(
      fCount, {{codes::kName, name}, {codes::kDataType, type}, {codes::kDataValue, ScriptData::Real(8.7)}});
  ASSERT_TRUE(added.ok()) << added.message;
  EXPECT_EQ(Stored(fCount, "comparison_value"), ScriptData::Int32(8));
  EXPECT_EQ(Stored(fCount, "comparison_type"), typeBefore);
  EXPECT_EQ(fClient.Get(ObjectOf(added), codes::kDataValue).value, ScriptData::Int32(8));
}

}  // namespace
}  // namespace scriptingtest
