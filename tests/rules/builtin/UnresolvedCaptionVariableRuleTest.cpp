// The unresolved caption variable rule: a caption variable whose frame is near no graphic.
#include "TextRuleTestSupport.h"

namespace builtintest {
namespace {

class UnresolvedCaptionVariableRuleTest : public TextRuleTest {};

TEST_F(UnresolvedCaptionVariableRuleTest, ACaptionNearNoGraphic) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_UnresolvedCaption");
  // The content of frame 24 gives a record whose text says why the caption is unresolved; its list
  // of numbers stays empty.
  EXPECT_EQ(VisitAll(rule, {Content(24)}), (std::vector<RecordFacts>{{80436, {}, "No graphic found for the caption"}}));
  EXPECT_TRUE(VisitAll(rule, {Content(22), RunAt(204, 0)}).empty()) << "no variables there; a run is not judged";
  // The record's text becomes the middle level of the tree, between the criteria heading and the
  // frame that holds the caption.
  EXPECT_EQ(Aggregate(rule, fDoc, {Content(24)}),
            "Unresolved caption variables\n"
            "  No graphic found for the caption\n"
            "    Text frame | Problem: The caption is not near a placed graphic whose facts it could show. | Fix: Group "
            "the caption frame with its graphic, or move it so that it overlaps one graphic only.\n");
}

}  // namespace
}  // namespace builtintest
