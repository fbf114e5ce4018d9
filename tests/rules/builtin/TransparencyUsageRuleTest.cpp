// The transparency usage rule: items with an opacity below 100 percent or a blend mode, through the
// host's transparency checker.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

class TransparencyUsageRuleTest : public RuleTest {};

TEST_F(TransparencyUsageRuleTest, OpacityAndBlendModesAreTransparency) {
  // Opacity 50 and a multiply blend each give one record with the integer value 80385; an opaque
  // item in normal mode none. The node names the subpart and gives the native fix.
  IDocument* doc = OpenFragment(R"(
    "spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": [0, 0, 10, 10]},
      {"uid": 11, "kind": "rectangle", "bounds": [0, 0, 10, 10], "opacity": 50},
      {"uid": 12, "kind": "oval", "bounds": [0, 0, 10, 10], "blendMode": "multiply"},
      {"uid": 13, "kind": "oval", "bounds": [0, 0, 10, 10], "opacity": 100, "blendMode": "normal"}]}])");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_TransparencyUsage");
  ASSERT_TRUE(rule);
  const std::pair<uint32, size_t> cases[] = {{10, 0}, {11, 1}, {12, 1}, {13, 0}};
  for (auto [uid, count] : cases) {
    SCOPED_TRACE(uid);
    EXPECT_EQ(VisitAll(rule.get(), {ID(doc, kOTPageItem, uid)}).size(), count);
  }
  const std::string tree = Aggregate(rule.get(), doc, {ID(doc, kOTPageItem, 11)});
  EXPECT_EQ(tree,
            "Transparency used\n"
            "  Page item | Problem: Transparency in Whole object | Fix: Set the item's opacity to 100 percent and "
            "its blend mode to normal, or make sure the output can print transparency.\n");
}

}  // namespace
}  // namespace builtintest
