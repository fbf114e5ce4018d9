// Tests of the profile utilities: copies with change bits, profiles with every rule, and deleting.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/Session.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleInfo.h"

namespace {

using namespace rulestest;

class PreflightProfileUtilsTest : public RulesTest {
 protected:
  InterfacePtr<IPreflightProfileUtils> Utils() {
    return InterfacePtr<IPreflightProfileUtils>(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
  }
  static InterfacePtr<IPreflightProfileRules> Rules(IQRUnknown* p) {
    return InterfacePtr<IPreflightProfileRules>(p, kPreflightProfileRulesIID);
  }
};

TEST_F(PreflightProfileUtilsTest, CopyProfileExReportsWhatItChanged) {
  // Equal profiles with a change pointer: 0 and the rule bosses stay; without a pointer the rules are
  // replaced by equal copies; skipping rules reports at most bits 1 and 2.
  InterfacePtr<IPreflightProfile> source = MakeProfile(nullptr, "Same", {kOversetRule});
  InterfacePtr<IPreflightProfile> target = MakeProfile(SessionDataBase(), "Same", {kOversetRule});
  const UID before = ::GetUID(InterfacePtr<IPreflightRuleInfo>(Rules(target)->QueryRule(0)));
  uint32 changes = 99;
  Utils()->CopyProfileEx(source, target, false, &changes);
  EXPECT_EQ(changes, 0u);
  EXPECT_EQ(::GetUID(InterfacePtr<IPreflightRuleInfo>(Rules(target)->QueryRule(0))), before);
  Utils()->CopyProfileEx(source, target, false, nullptr);
  const UID after = ::GetUID(InterfacePtr<IPreflightRuleInfo>(Rules(target)->QueryRule(0)));
  EXPECT_NE(after, before);
  EXPECT_FALSE(SessionDataBase()->IsValidUID(before));
  EXPECT_TRUE(Rules(target)->IsEqual(Rules(source)));

  InterfacePtr<IPreflightProfile> other = MakeProfile(nullptr, "Other", {kPageCountRule, kMissingFontsRule});
  other->SetDescription(QRString("Described"));
  Utils()->CopyProfileEx(other, target, true, &changes);
  EXPECT_EQ(changes, 3u);
  EXPECT_EQ(Rules(target)->GetRuleCount(), 1);
  Utils()->CopyProfileEx(other, target, false, &changes);
  EXPECT_EQ(changes, 4u);
  EXPECT_EQ(Rules(target)->GetRuleCount(), 2);
}

TEST_F(PreflightProfileUtilsTest, AProfileWithAllRulesFollowsTheRuleManagersOrderAllOff) {
  // Every known rule, in ID order, each off, in the given database.
  InterfacePtr<IPreflightProfile> all(Utils()->CreateProfileWithAllRules(SessionDataBase()));
  ASSERT_EQ(Rules(all)->GetRuleCount(), 3);
  const char* expected[] = {"TRVO_MissingFonts", "TRVO_OversetText", "TRVO_PageCount"};
  for (int32 i = 0; i < 3; ++i) {
    InterfacePtr<IPreflightRuleInfo> rule(Rules(all)->QueryRule(i));
    EXPECT_EQ(rule->GetRuleID().GetUTF8String(), expected[i]);
    EXPECT_EQ(rule->GetRuleState(), 0);
    EXPECT_EQ(::GetDataBase(rule), SessionDataBase());
  }
}

TEST_F(PreflightProfileUtilsTest, ACopyLivesWhereItIsMadeWithItsOwnRules) {
  // A copy into a document has the source's texts and new rule bosses of the document.
  IDataBase* doc = NewDocumentDataBase();
  InterfacePtr<IPreflightProfile> source = MakeProfile(SessionDataBase(), "Source", {kOversetRule});
  InterfacePtr<IPreflightProfile> copy(Utils()->CreateProfileCopy(source, doc));
  ASSERT_TRUE(copy);
  EXPECT_EQ(::GetDataBase(copy), doc);
  EXPECT_EQ(copy->GetName().GetUTF8String(), "Source");
  InterfacePtr<IPreflightRuleInfo> rule(Rules(copy)->QueryRule(0));
  EXPECT_EQ(::GetDataBase(rule), doc);
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(rule->QueryProfile()).get(), copy.get());
  EXPECT_FALSE(Utils()->CreateProfileCopy(nullptr, doc));
}

TEST_F(PreflightProfileUtilsTest, DeleteProfileDeletesOnlyProfiles) {
  // A profile goes with its rules; a UID that names something else, or nothing, is left alone.
  InterfacePtr<IPreflightProfile> p = MakeProfile(SessionDataBase(), "P", {kOversetRule});
  const UID rule = ::GetUID(InterfacePtr<IPreflightRuleInfo>(Rules(p)->QueryRule(0)));
  const UIDRef ref = ::GetUIDRef(p);
  InterfacePtr<IPreflightProfile> keep = MakeProfile(SessionDataBase(), "Keep", {kPageCountRule});
  const UID stranger = ::GetUID(InterfacePtr<IPreflightRuleInfo>(Rules(keep)->QueryRule(0)));
  p.reset();
  Utils()->DeleteProfile(UIDRef(SessionDataBase(), stranger));
  Utils()->DeleteProfile(UIDRef(SessionDataBase(), UID(999999)));
  Utils()->DeleteProfile(UIDRef());
  EXPECT_TRUE(SessionDataBase()->IsValidUID(stranger));
  Utils()->DeleteProfile(ref);
  EXPECT_FALSE(SessionDataBase()->IsValidUID(ref.GetUID()));
  EXPECT_FALSE(SessionDataBase()->IsValidUID(rule));
}

}  // namespace
