// The cross-references rule: unresolved and out-of-date cross-references, each under its own
// criteria, each case switched by its rule data.
#include "TextRuleTestSupport.h"

namespace builtintest {
namespace {

// Checks which records the cross-references rule makes for three references of the test document,
// how its two switches select them, how the report groups them and which keys it accepts. Each
// test makes its own rule and either stores switches in it or leaves the defaults.
constexpr uint32 kOutOfDate = 80420, kUnresolved = 80421;

class CrossReferencesRuleTest : public TextRuleTest {};

TEST_F(CrossReferencesRuleTest, CasesAndTheirSwitches) {
  // 214 reads what its destination shows; 215's anchor text is gone; 216 shows an old text.
  struct Case {
    bool outOfDate, unresolved;
    std::vector<RecordFacts> records;
  } cases[] = {
      {true, true, {{kUnresolved, {}, ""}, {kOutOfDate, {}, ""}}},
      {false, true, {{kUnresolved, {}, ""}}},
      {true, false, {{kOutOfDate, {}, ""}}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    // A new rule for each case keeps the switches stored for one case from reaching the next.
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_CrossReferences");
    SetData(rule, "xrefs_out_of_date", ScriptData::Boolean(c.outOfDate));
    SetData(rule, "xrefs_unresolved", ScriptData::Boolean(c.unresolved));
    // Records follow the order of the IDs: nothing for 214, then unresolved for 215, then out of
    // date for 216.
    EXPECT_EQ(VisitAll(rule, {ID(fDoc, kOTXRefInText, 214), ID(fDoc, kOTXRefInText, 215), ID(fDoc, kOTXRefInText, 216)}),
              c.records)
        << c.outOfDate << c.unresolved;
  }
}

TEST_F(CrossReferencesRuleTest, EachCaseHasItsOwnCriteriaInOrder) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_CrossReferences");
  // 215 is passed first, yet its group comes last: the groups stand in code order, 80420 before
  // 80421, not in visit order.
  EXPECT_EQ(Aggregate(rule, fDoc, {ID(fDoc, kOTXRefInText, 215), ID(fDoc, kOTXRefInText, 216)}),
            "Cross-references out of date\n"
            "  Cross-reference Target | Problem: The cross-reference no longer reads what its destination shows. | "
            "Fix: Update the cross-reference.\n"
            "Unresolved cross-references\n"
            "  Cross-reference Gone | Problem: The cross-reference's destination cannot be found. | Fix: Relink the "
            "cross-reference to an existing destination, or delete it.\n");
}

TEST_F(CrossReferencesRuleTest, DefaultsAreOnAndEveryKeyOfItsOwnIsAccepted) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_CrossReferences");
  EXPECT_EQ(Visitor(rule)->ValidateRuleData(QRString("xrefs_out_of_date"), ScriptData::Boolean(false)), kSuccess);
  EXPECT_NE(Visitor(rule)->ValidateRuleData(QRString("no_such_key"), ScriptData::Boolean(false)), kSuccess);
  // Validating false above did not store it: the record for 216 appears only while the out-of-date
  // switch is still on.
  EXPECT_EQ(VisitAll(rule, {ID(fDoc, kOTXRefInText, 216)}), (std::vector<RecordFacts>{{kOutOfDate, {}, ""}}));
}

}  // namespace
}  // namespace builtintest
