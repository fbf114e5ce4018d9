// Tests of bringing rule data to a rule's declared keys, and of the type check of a value.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/RuleDataKeys.h"

namespace {

using namespace rulestest;
using preflight::rules::RuleDataKey;

// Adds nothing to RulesTest; the inherited SetUp is what makes RuleManager() and the test rule
// kOversetRule usable below.
class RuleDataKeysTest : public RulesTest {};

TEST_F(RuleDataKeysTest, StoredDataIsBroughtToTheDeclaredKeys) {
  // Missing key gets its default; wrong type is replaced by the default; right type keeps its value;
  // an obsolete key goes; a key nobody mentions stays.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, ScriptData>> before;
    // Listed in the order in which GetDataKeys returns the keys, here alphabetical, because the
    // check compares position by position; `before` can be in another order.
    std::vector<std::pair<const char*, ScriptData>> after;
  };
  const Case cases[] = {
      {"empty data gets every default",
       {},
       {{"on", ScriptData::Boolean(true)}, {"size", ScriptData::Int32(3)}, {"width", ScriptData::Real(0.5)}}},
      {"a right type keeps its value",
       {{"size", ScriptData::Int32(9)},
        {"width", ScriptData::Real(2.25)},
        {"on", ScriptData::Boolean(false)}},
       {{"on", ScriptData::Boolean(false)},
        {"size", ScriptData::Int32(9)},
        {"width", ScriptData::Real(2.25)}}},
      {"a wrong type is replaced: real where an integer belongs, integer where a real belongs",
       {{"size", ScriptData::Real(9)}, {"width", ScriptData::Int32(2)}, {"on", ScriptData::Int32(1)}},
       {{"on", ScriptData::Boolean(true)}, {"size", ScriptData::Int32(3)}, {"width", ScriptData::Real(0.5)}}},
      {"an obsolete key is dropped, an unknown one stays",
       {{"old", ScriptData::Int32(1)}, {"other", ScriptData::Int32(2)}},
       {{"on", ScriptData::Boolean(true)},
        {"other", ScriptData::Int32(2)},
        {"size", ScriptData::Int32(3)},
        {"width", ScriptData::Real(0.5)}}},
  };
  // Each entry's value is both the default and the type that stored data must have: size stored as
  // Real(9) becomes Int32(3), not Int32(9).
  const RuleDataKey keys[] = {
      {"size", ScriptData::Int32(3)}, {"width", ScriptData::Real(0.5)}, {"on", ScriptData::Boolean(true)}};
  const std::string_view obsolete[] = {"old"};
  for (const Case& c : cases) {
    // A fresh rule for each case, so that keys left by one case can't reach the next.
    InterfacePtr<IPreflightRuleInfo> rule(RuleManager()->CreateRule(WideString(kOversetRule), nullptr));
    InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
    // Leaves just the case's own `before` entries; data that came with the new rule would
    // otherwise turn up among the returned keys.
    data->ClearData();
    for (const auto& [k, v] : c.before) data->SetData(QRString(k), v);
    preflight::rules::UpdateRuleDataKeys(data, keys, obsolete);
    std::vector<QRString> got;
    data->GetDataKeys(got);
    // Ends the test on a count mismatch, since the loop below indexes c.after with positions of
    // `got` and could run past its end.
    ASSERT_EQ(got.size(), c.after.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].GetUTF8String(), c.after[i].first) << c.what;
      ScriptData value;
      data->GetData(got[i], ScriptData(), &value, nullptr);
      EXPECT_EQ(value, c.after[i].second) << c.what << ": " << c.after[i].first;
    }
  }
}

TEST_F(RuleDataKeysTest, ValuesAreCheckedAgainstTheDeclaredType) {
  // A declared key with its type passes; another type or an undeclared key gives 30477.
  const RuleDataKey keys[] = {{"size", ScriptData::Int32(3)}, {"width", ScriptData::Real(0.5)}};
  EXPECT_EQ(preflight::rules::ValidateRuleDataType(keys, QRString("size"), ScriptData::Int32(8)), kSuccess);
  // The type decides, not the number: 8 is whole, but as a Real it doesn't pass for the declared
  // Int32.
  EXPECT_EQ(preflight::rules::ValidateRuleDataType(keys, QRString("size"), ScriptData::Real(8)), 30477);
  // The value has the type of size, but no entry is named depth.
  EXPECT_EQ(preflight::rules::ValidateRuleDataType(keys, QRString("depth"), ScriptData::Int32(8)), 30477);
}

}  // namespace
