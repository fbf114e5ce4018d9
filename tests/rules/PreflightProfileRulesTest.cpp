// Tests of a profile's rule list in both storages: finding, adding, removing, copying, comparing,
// the owner link of each rule and what is streamed.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/MemoryStream.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"

namespace {

using namespace rulestest;

class PreflightProfileRulesTest : public RulesTest {
 protected:
  static InterfacePtr<IPreflightProfileRules> Rules(IQRUnknown* profile) {
    return InterfacePtr<IPreflightProfileRules>(profile, kPreflightProfileRulesIID);
  }
  static InterfacePtr<IPreflightRuleInfo> Rule(IPreflightProfileRules* rules, int32 index) {
    return InterfacePtr<IPreflightRuleInfo>(rules->QueryRule(index));
  }
};

TEST_F(PreflightProfileRulesTest, FindByIDGivesTheLaterOfTwoRulesWithOneID) {
  // Searching runs from the last rule to the first, in both storages; an unknown ID gives -1.
  for (IDataBase* db : {SessionDataBase(), static_cast<IDataBase*>(nullptr)}) {
    InterfacePtr<IPreflightProfile> p = MakeProfile(db, "P", {kOversetRule, kPageCountRule, kOversetRule});
    InterfacePtr<IPreflightProfileRules> rules = Rules(p);
    EXPECT_EQ(rules->GetRuleCount(), 3);
    EXPECT_EQ(rules->FindRuleIndexByID(WideString(kOversetRule)), 2);
    EXPECT_EQ(rules->FindRuleIndexByID(WideString(kPageCountRule)), 1);
    EXPECT_EQ(rules->FindRuleIndexByID(WideString("TRVO_None")), -1);
    EXPECT_EQ(rules->FindRuleIndex(Rule(rules, 1)), 1);
    EXPECT_FALSE(rules->QueryRule(3));
    EXPECT_FALSE(rules->QueryRule(-1));
  }
}

TEST_F(PreflightProfileRulesTest, AddRuleMakesTheProfileTheOwner) {
  // After AddRule the rule names the list's profile as its owner, in a database and in none.
  for (IDataBase* db : {SessionDataBase(), static_cast<IDataBase*>(nullptr)}) {
    InterfacePtr<IPreflightProfile> p = MakeProfile(db, "P", {kOversetRule});
    InterfacePtr<IPreflightProfile> owner(Rule(Rules(p), 0)->QueryProfile());
    EXPECT_EQ(owner.get(), p.get());
  }
}

TEST_F(PreflightProfileRulesTest, AProfileInADatabaseRefusesARuleFromElsewhere) {
  // A list of UIDs cannot name a rule of another database or of none; nothing changes.
  InterfacePtr<IPreflightProfile> p = MakeProfile(SessionDataBase(), "P");
  InterfacePtr<IPreflightRuleInfo> loose(RuleManager()->CreateRule(WideString(kOversetRule), nullptr));
  Rules(p)->AddRule(loose);
  EXPECT_EQ(Rules(p)->GetRuleCount(), 0);
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(loose->QueryProfile()));
}

TEST_F(PreflightProfileRulesTest, RemoveRuleOutsideTheListChangesNothing) {
  // The index equal to the count, and -1, remove nothing and mark nothing.
  InterfacePtr<IPreflightProfile> p = MakeProfile(SessionDataBase(), "P", {kOversetRule});
  PreDirtyCounter counter(SessionDataBase());
  Rules(p)->RemoveRule(1, true);
  Rules(p)->RemoveRule(-1, true);
  EXPECT_EQ(Rules(p)->GetRuleCount(), 1);
  EXPECT_EQ(counter.count, 0);
}

TEST_F(PreflightProfileRulesTest, RemoveWithoutDeletingLeavesTheRuleBossWithoutOwner) {
  // In a database the removed rule boss stays, with no owning profile; with the flag it is deleted.
  IDataBase* db = SessionDataBase();
  InterfacePtr<IPreflightProfile> p = MakeProfile(db, "P", {kOversetRule, kPageCountRule});
  InterfacePtr<IPreflightProfileRules> rules = Rules(p);
  const UID kept = ::GetUID(Rule(rules, 0));
  const UID deleted = ::GetUID(Rule(rules, 1));
  rules->RemoveRule(1, true);
  rules->RemoveRule(0, false);
  EXPECT_EQ(rules->GetRuleCount(), 0);
  EXPECT_TRUE(db->IsValidUID(kept));
  EXPECT_FALSE(db->IsValidUID(deleted));
  InterfacePtr<IPreflightRuleInfo> orphan(
      static_cast<IPreflightRuleInfo*>(db->Instantiate(kept, kPreflightRuleInfoIID)));
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(orphan->QueryProfile()));
}

TEST_F(PreflightProfileRulesTest, ARuleInNoDatabaseForgetsAProfileThatLetsItGoOrIsDestroyed) {
  // A rule in memory holds a plain pointer to its profile: removal clears it, and so does the end
  // of the profile, so the rule never reaches a profile that is gone.
  InterfacePtr<IPreflightProfile> p = MakeProfile(nullptr, "P", {kOversetRule, kPageCountRule});
  InterfacePtr<IPreflightRuleInfo> removed = Rule(Rules(p), 0);
  InterfacePtr<IPreflightRuleInfo> survivor = Rule(Rules(p), 1);
  Rules(p)->RemoveRule(0, false);
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(removed->QueryProfile()));
  EXPECT_TRUE(InterfacePtr<IPreflightProfile>(survivor->QueryProfile()));
  p.reset();
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(survivor->QueryProfile()));
}

TEST_F(PreflightProfileRulesTest, CopyRulesFromDuplicatesInOrderAndFromItselfEmpties) {
  // The copies are new rule bosses in the list's own database, in the source's order, owned by the
  // list's profile; copying a list onto itself empties it.
  InterfacePtr<IPreflightProfile> source = MakeProfile(nullptr, "S", {kPageCountRule, kOversetRule});
  InterfacePtr<IPreflightProfile> target = MakeProfile(SessionDataBase(), "T", {kMissingFontsRule});
  Rules(target)->CopyRulesFrom(Rules(source));
  ASSERT_EQ(Rules(target)->GetRuleCount(), 2);
  EXPECT_EQ(Rule(Rules(target), 0)->GetRuleID().GetUTF8String(), kPageCountRule);
  EXPECT_EQ(Rule(Rules(target), 1)->GetRuleID().GetUTF8String(), kOversetRule);
  EXPECT_EQ(::GetDataBase(Rule(Rules(target), 0)), SessionDataBase());
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(Rule(Rules(target), 1)->QueryProfile()).get(), target.get());
  Rules(target)->CopyRulesFrom(Rules(target));
  EXPECT_EQ(Rules(target)->GetRuleCount(), 0);
}

TEST_F(PreflightProfileRulesTest, EqualityIgnoresOrderButNotContent) {
  // Same rules in another order are equal; an extra rule, a changed state or a changed data value is not.
  InterfacePtr<IPreflightProfile> a = MakeProfile(nullptr, "A", {kOversetRule, kPageCountRule});
  InterfacePtr<IPreflightProfile> b = MakeProfile(SessionDataBase(), "B", {kPageCountRule, kOversetRule});
  EXPECT_TRUE(Rules(a)->IsEqual(Rules(b)));
  EXPECT_FALSE(Rules(a)->IsEqual(nullptr));
  Rule(Rules(b), 0)->SetRuleState(3);
  EXPECT_FALSE(Rules(a)->IsEqual(Rules(b)));
  Rule(Rules(b), 0)->SetRuleState(0);
  InterfacePtr<IPreflightRuleData> data(Rule(Rules(b), 1).get(), kPreflightRuleDataIID);
  data->SetData(QRString("max_count"), ScriptData::Int32(4));
  EXPECT_FALSE(Rules(a)->IsEqual(Rules(b)));
  InterfacePtr<IPreflightProfile> c =
      MakeProfile(nullptr, "C", {kOversetRule, kPageCountRule, kMissingFontsRule});
  EXPECT_FALSE(Rules(a)->IsEqual(Rules(c)));
}

TEST_F(PreflightProfileRulesTest, UpdateAllRuleDataGivesEveryRuleItsKeys) {
  // Each rule's visitor brings its data to the declared keys.
  InterfacePtr<IPreflightProfile> p = MakeProfile(nullptr, "P", {kOversetRule, kPageCountRule});
  for (int32 i = 0; i < 2; ++i) {
    InterfacePtr<IPreflightRuleData> data(Rule(Rules(p), i).get(), kPreflightRuleDataIID);
    data->ClearData();
    data->SetData(QRString("old_key"), ScriptData::Int32(1));
  }
  Rules(p)->UpdateAllRuleData();
  for (int32 i = 0; i < 2; ++i) {
    InterfacePtr<IPreflightRuleData> data(Rule(Rules(p), i).get(), kPreflightRuleDataIID);
    std::vector<QRString> keys;
    data->GetDataKeys(keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Units(), u"enabled");
    EXPECT_EQ(keys[1].Units(), u"max_count");
    EXPECT_EQ(keys[2].Units(), u"tolerance");
  }
}

TEST_F(PreflightProfileRulesTest, OnlyTheDatabaseFormStreams) {
  // A list in no database writes nothing; one in a database writes its UID list.
  InterfacePtr<IPreflightProfile> memory = MakeProfile(nullptr, "M", {kOversetRule});
  MemoryWriteStream w;
  Rules(memory)->ReadWrite(&w, ImplementationID{80412});
  EXPECT_TRUE(w.GetBytes().empty());
  InterfacePtr<IPreflightProfile> stored =
      MakeProfile(SessionDataBase(), "S", {kOversetRule, kPageCountRule});
  MemoryWriteStream w2;
  Rules(stored)->ReadWrite(&w2, ImplementationID{80412});
  EXPECT_EQ(w2.GetBytes().size(), size_t(4 + 2 * 4));
}

}  // namespace
