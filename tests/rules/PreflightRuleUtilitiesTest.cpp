// Tests of duplicating and comparing rules.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleUtilities.h"

namespace {

using namespace rulestest;

class PreflightRuleUtilitiesTest : public RulesTest {};

TEST_F(PreflightRuleUtilitiesTest, ADuplicateOfADocumentRuleInNoDatabaseIsEqualAndUnowned) {
  // Same class, ID, name, description, state, flag and data; no owning profile; in no database.
  IDataBase* doc = NewDocumentDataBase();
  // The rule lives in a document and has an owning profile, so the checks for no database and no
  // owner below would catch a copy that kept either.
  InterfacePtr<IPreflightProfile> p = MakeProfile(doc, "P", {kOversetRule});
  InterfacePtr<IPreflightRuleInfo> rule(
      InterfacePtr<IPreflightProfileRules>(p.get(), kPreflightProfileRulesIID)->QueryRule(0));
  // State, flag and data are moved off the values of a fresh rule (state 0, flag clear), since a
  // duplicate that was merely created anew from the ID would otherwise pass as equal.
  rule->SetRuleState(2);
  rule->SetEnabled(true);
  InterfacePtr<IPreflightRuleData>(rule.get(), kPreflightRuleDataIID)
      ->SetData(QRString("tolerance"), ScriptData::Real(7.5));
  InterfacePtr<IPreflightRuleUtilities> utils(rule.get(), kPreflightRuleUtilitiesIID);
  InterfacePtr<IPreflightRuleInfo> copy(utils->DuplicateRule(nullptr));
  ASSERT_TRUE(copy);
  EXPECT_EQ(::GetDataBase(copy), nullptr);
  EXPECT_EQ(::GetClass(copy), ::GetClass(rule));
  EXPECT_TRUE(copy->IsEqual(rule));
  // IsEqualRule takes in the data map too, so the tolerance of 7.5 has to have come across for
  // this to hold.
  EXPECT_TRUE(utils->IsEqualRule(copy));
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(copy->QueryProfile()));
}

TEST_F(PreflightRuleUtilitiesTest, OneDifferentDataValueMakesRulesUnequal) {
  // Equal information but one data value apart: not equal; nil: not equal.
  InterfacePtr<IPreflightRuleInfo> a(RuleManager()->CreateRule(WideString(kOversetRule), nullptr));
  InterfacePtr<IPreflightRuleInfo> b(RuleManager()->CreateRule(WideString(kOversetRule), nullptr));
  InterfacePtr<IPreflightRuleUtilities> utils(a.get(), kPreflightRuleUtilitiesIID);
  // This baseline shows that two fresh rules of one ID are equal, so the later inequality can come
  // only from the changed data value.
  EXPECT_TRUE(utils->IsEqualRule(b));
  // The value has to differ from the default max_count, or the rules would stay equal.
  InterfacePtr<IPreflightRuleData>(b.get(), kPreflightRuleDataIID)
      ->SetData(QRString("max_count"), ScriptData::Int32(4));
  EXPECT_FALSE(utils->IsEqualRule(b));
  EXPECT_FALSE(utils->IsEqualRule(nullptr));
}

}  // namespace
