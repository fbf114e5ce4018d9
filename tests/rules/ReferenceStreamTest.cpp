// Reading the references profiles and rules keep to one another: lists of rules and of profiles and a
// rule's owner refuse stored data that names objects of another kind, names one twice or has a count
// the data cannot hold, and keep what they had.
#include "rules/ReferenceStream.h"

#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "host/MemoryStream.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightRuleInfo.h"

namespace {

using namespace rulestest;

constexpr ImplementationID kProfileRulesImpl{80412};
constexpr ImplementationID kRuleInfoImpl{80408};
constexpr ImplementationID kProfileManagerImpl{80423};

std::vector<uint8> Words(std::initializer_list<uint32> words) {
  std::vector<uint8> out;
  for (uint32 w : words)
    for (int k = 0; k < 4; ++k) out.push_back(uint8(w >> (8 * k)));
  return out;
}

class ReferenceStreamTest : public RulesTest {};

TEST_F(ReferenceStreamTest, ListsRefuseWhatTheyCannotHold) {
  // A rule list naming a non-rule, a rule twice, or more rules than the data holds is corrupt at the
  // offset where reading stopped; the list keeps its rules.
  IDataBase* db = SessionDataBase();
  InterfacePtr<IPreflightProfile> p = MakeProfile(db, "P", {kOversetRule, kPageCountRule});
  InterfacePtr<IPreflightProfileRules> rules(p.get(), kPreflightProfileRulesIID);
  const uint32 profile = ::GetUID(p).Get();
  const uint32 rule0 = ::GetUID(InterfacePtr<IPreflightRuleInfo>(rules->QueryRule(0))).Get();
  const uint32 rule1 = ::GetUID(InterfacePtr<IPreflightRuleInfo>(rules->QueryRule(1))).Get();
  const uint32 rootClass = db->GetRootClass().Get();
  struct Case {
    std::vector<uint8> bytes;
    std::string failure;
  };
  const Case cases[] = {
      {Words({2, rule1, 1}), "offset 12: UID 1 among the rules of a profile names an object of class " +
                                 std::to_string(rootClass) + ", which is not one of them"},
      {Words({1, profile}), "offset 8: UID " + std::to_string(profile) +
                                " among the rules of a profile names an object of class 80404, which is not one of them"},
      {Words({2, rule0, rule0}), "offset 12: UID " + std::to_string(rule0) + " is named twice among the rules of a profile"},
      {Words({uint32(-3)}), "offset 4: negative count -3 of rules of a profile"},
      {Words({0x40000000, rule0}), "offset 4: count 1073741824 of rules of a profile needs 4294967296 bytes, 4 left"},
  };
  for (const Case& c : cases) {
    MemoryReadStream r(c.bytes);
    rules->ReadWrite(&r, kProfileRulesImpl);
    EXPECT_FALSE(r.IsOk());
    EXPECT_EQ(r.GetFailureMessage(), c.failure);
    EXPECT_EQ(rules->GetRuleCount(), 2);
    EXPECT_EQ(::GetUID(InterfacePtr<IPreflightRuleInfo>(rules->QueryRule(0))).Get(), rule0);
  }
  // A UID that names no object yet (a copy or an undo under way) is not judged here.
  MemoryReadStream ahead(Words({2, rule1, 99999}));
  rules->ReadWrite(&ahead, kProfileRulesImpl);
  EXPECT_TRUE(ahead.IsOk()) << ahead.GetFailureMessage();
}

TEST_F(ReferenceStreamTest, AProfileListAndARuleOwnerNameProfiles) {
  // The session's profile list takes profiles only, and a rule's owner is a profile or none.
  IDataBase* db = SessionDataBase();
  InterfacePtr<IPreflightProfile> p = MakeProfile(db, "P", {kOversetRule});
  InterfacePtr<IPreflightProfileRules> rules(p.get(), kPreflightProfileRulesIID);
  InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(0));
  const uint32 ruleUID = ::GetUID(rule).Get();
  InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
  const int32 count = profiles->GetProfileCount();

  MemoryReadStream list(Words({1, ruleUID}));
  profiles->ReadWrite(&list, kProfileManagerImpl);
  EXPECT_EQ(list.GetFailureMessage(), "offset 8: UID " + std::to_string(ruleUID) +
                                          " among the profiles of a profile list names an object of class " +
                                          std::to_string(db->GetClass(UID(ruleUID)).Get()) +
                                          ", which is not one of them");
  EXPECT_EQ(profiles->GetProfileCount(), count);

  // The rule's own stream with its owner changed to the rule itself.
  MemoryWriteStream w;
  rule->ReadWrite(&w, kRuleInfoImpl);
  std::vector<uint8> bytes = w.TakeBytes();
  const std::vector<uint8> self = Words({ruleUID});
  std::copy(self.begin(), self.end(), bytes.end() - 4);
  MemoryReadStream r(bytes);
  rule->ReadWrite(&r, kRuleInfoImpl);
  EXPECT_EQ(r.GetFailureMessage(), "offset " + std::to_string(bytes.size()) + ": UID " + std::to_string(ruleUID) +
                                       " among the owners of a rule names an object of class " +
                                       std::to_string(db->GetClass(UID(ruleUID)).Get()) + ", which is not one of them");
  EXPECT_EQ(InterfacePtr<IPreflightProfile>(rule->QueryProfile()).get(), p.get()) << "the owner stays";
}

}  // namespace
