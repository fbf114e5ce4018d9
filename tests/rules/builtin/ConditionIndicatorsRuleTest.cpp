// The condition indicators rule: conditional text while indicators show and print; nothing when
// they are hidden or only shown.
#include "TextRuleTestSupport.h"
#include "host/IConditionPrefs.h"
#include "host/IWorkspaceOwner.h"

namespace builtintest {
namespace {

class ConditionIndicatorsRuleTest : public TextRuleTest {};

TEST_F(ConditionIndicatorsRuleTest, OnlyConditionalTextWhileIndicatorsPrint) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ConditionIndicators");
  // Story 204 holds one conditional word, "Shown" at 21.
  EXPECT_EQ(VisitAll(rule, Runs(204)), (std::vector<RecordFacts>{{80385, {}, ""}}));
  EXPECT_EQ(Aggregate(rule, fDoc, {RunAt(204, 21)}),
            "Conditional text indicators\n"
            "  Text \u201cShown\u201d (5 characters) | Problem: Conditional text indicators are set to show and print. | "
            "Fix: Set the conditions' indicators to show only, or to hide.\n");
}

TEST_F(ConditionIndicatorsRuleTest, HiddenIndicatorsGiveNoRecords) {
  // The same document with its indicators shown only.
  IDocument* shown = Open("text-rules-indicators-shown.qdoc");
  ASSERT_NE(shown, nullptr);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ConditionIndicators");
  PreflightObjectID run;
  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  utils->MakeWaxRunObjectID(run, UIDRef(::GetDataBase(shown), UID(204)), 21);
  ASSERT_FALSE(run.IsNil());
  EXPECT_TRUE(VisitAll(rule, {run}).empty());
}

}  // namespace
}  // namespace builtintest
