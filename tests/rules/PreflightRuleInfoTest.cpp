// Tests of a rule's information: marking only on change, copying and comparing, the stream form
// with its owner reference.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/MemoryStream.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"

namespace {

using namespace rulestest;

class PreflightRuleInfoTest : public RulesTest {
 protected:
  InterfacePtr<IPreflightRuleInfo> NewRule(IDataBase* db) {
    return InterfacePtr<IPreflightRuleInfo>(RuleManager()->CreateRule(WideString(kOversetRule), db));
  }
};

TEST_F(PreflightRuleInfoTest, ANewBuiltInRuleHasItsTableTextsAndIsOff) {
  // Made by the rule service: ID, the row's name key untranslated, the standard description, state
  // 0, flag clear, no owner.
  InterfacePtr<IPreflightRuleInfo> rule = NewRule(nullptr);
  EXPECT_EQ(rule->GetRuleID().GetUTF8String(), kOversetRule);
  EXPECT_EQ(rule->GetName().GetUTF8String(), "kOversetTextRuleDescription");
  EXPECT_TRUE(rule->GetName().IsTranslatable());
  EXPECT_FALSE(rule->GetName().HasTranslated());
  EXPECT_EQ(rule->GetDescription().GetUTF8String(), "Quillane Standard Rule Set");
  EXPECT_EQ(rule->GetRuleState(), 0);
  EXPECT_FALSE(rule->IsEnabled());
  EXPECT_FALSE(InterfacePtr<IPreflightProfile>(rule->QueryProfile()));
}

TEST_F(PreflightRuleInfoTest, SettersAndCopyMarkOnlyWhenSomethingChanges) {
  // Equal values and a copy from an equal rule leave the rule clean; a change marks it.
  InterfacePtr<IPreflightRuleInfo> a = NewRule(SessionDataBase());
  InterfacePtr<IPreflightRuleInfo> b = NewRule(nullptr);
  PreDirtyCounter counter(SessionDataBase());
  a->SetRuleState(0);
  a->SetEnabled(false);
  a->SetRuleID(WideString(kOversetRule));
  a->CopyFrom(b);
  EXPECT_EQ(counter.count, 0);
  b->SetRuleState(2);
  b->SetEnabled(true);
  a->CopyFrom(b);
  EXPECT_EQ(counter.count, 1);
  EXPECT_TRUE(a->IsEqual(b));
  EXPECT_EQ(a->GetRuleState(), 2);
  EXPECT_TRUE(a->IsEnabled());
}

TEST_F(PreflightRuleInfoTest, EqualityComparesEveryFieldButTheOwner) {
  // Each of ID, name, description, flag and state breaks equality; the owner does not.
  struct Case {
    const char* what;
    void (*change)(IPreflightRuleInfo*);
  };
  const Case cases[] = {
      {"rule ID", [](IPreflightRuleInfo* r) { r->SetRuleID(WideString("TRVO_Other")); }},
      {"name", [](IPreflightRuleInfo* r) { r->SetName(QRString("Other")); }},
      {"description", [](IPreflightRuleInfo* r) { r->SetDescription(QRString("Other")); }},
      {"flag", [](IPreflightRuleInfo* r) { r->SetEnabled(true); }},
      {"state", [](IPreflightRuleInfo* r) { r->SetRuleState(1); }},
  };
  for (const Case& c : cases) {
    InterfacePtr<IPreflightRuleInfo> a = NewRule(nullptr);
    InterfacePtr<IPreflightRuleInfo> b = NewRule(nullptr);
    EXPECT_TRUE(a->IsEqual(b)) << c.what;
    c.change(b);
    EXPECT_FALSE(a->IsEqual(b)) << c.what;
  }
  InterfacePtr<IPreflightProfile> p = MakeProfile(nullptr, "P", {kOversetRule});
  InterfacePtr<IPreflightProfileRules> rules(p.get(), kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleInfo> owned(rules->QueryRule(0));
  EXPECT_TRUE(owned->IsEqual(NewRule(nullptr)));
  EXPECT_FALSE(owned->IsEqual(nullptr));
}

TEST_F(PreflightRuleInfoTest, StreamsItsFieldsAndTheOwnerAsAReference) {
  // ID, flag, name, description, state, then the owner's UID; read back, every field returns.
  IDataBase* db = SessionDataBase();
  InterfacePtr<IPreflightProfile> p = MakeProfile(db, "P", {kOversetRule});
  InterfacePtr<IPreflightProfileRules> rules(p.get(), kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(0));
  rule->SetRuleState(3);
  rule->SetEnabled(true);
  MemoryWriteStream w;
  rule->ReadWrite(&w, ImplementationID{80408});
  const std::vector<uint8>& bytes = w.GetBytes();
  ASSERT_GE(bytes.size(), 4u);
  const uint32 owner = uint32(bytes[bytes.size() - 4]) | uint32(bytes[bytes.size() - 3]) << 8 |
                       uint32(bytes[bytes.size() - 2]) << 16 | uint32(bytes[bytes.size() - 1]) << 24;
  EXPECT_EQ(owner, ::GetUID(p).Get());

  InterfacePtr<IPreflightRuleInfo> read = NewRule(db);
  MemoryReadStream r(w.GetBytes());
  read->ReadWrite(&r, ImplementationID{80408});
  ASSERT_TRUE(r.IsOk());
  EXPECT_TRUE(read->IsEqual(rule));
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(read->QueryProfile()).get(), p.get());
}

}  // namespace
