// The tracked-change rule: one record for a document whose stories hold tracked changes.
#include "TextRuleTestSupport.h"

namespace builtintest {
namespace {

class TrackedChangeRuleTest : public TextRuleTest {};

TEST_F(TrackedChangeRuleTest, OneRecordForTheDocument) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_TrackedChange");
  // The one object visited stands for the whole document, so the expected list has a single
  // record, with no numbers and no text.
  EXPECT_EQ(VisitAll(rule, {TrackedChanges()}), (std::vector<RecordFacts>{{80385, {}, ""}}));
  EXPECT_EQ(Aggregate(rule, fDoc, {TrackedChanges()}),
            "Tracked changes | Problem: The document has tracked changes that are not accepted or rejected. | Fix: "
            "Accept or reject the tracked changes.\n");
  IDocument* clean = Open("text-clean.qdoc");
  ASSERT_NE(clean, nullptr);
  PreflightObjectID none;
  InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
  // TrackedChanges() gives the object of the fixture's own document, so the clean document's
  // object is made here, and the empty result belongs to that document.
  utils->MakeTrackedChangeObjectID(none, clean);
  EXPECT_TRUE(VisitAll(rule, {none}).empty());
}

}  // namespace
}  // namespace builtintest
