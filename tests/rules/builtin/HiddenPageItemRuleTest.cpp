// The hidden page item rule: items the document does not show, by themselves or through a parent
// or their layer.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

class HiddenPageItemRuleTest : public RuleTest {};

TEST_F(HiddenPageItemRuleTest, HiddenItemsParentsAndLayers) {
  // A hidden item and the child of a hidden group give one record each; a shown item and an item
  // merely non-printing none; an item on a hidden layer is not shown either.
  IDocument* doc = OpenFragment(R"(
    "layers": [{"name": "Layer 1"}, {"name": "Off", "visible": false}],
    "spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": [0, 0, 10, 10]},
      {"uid": 11, "kind": "rectangle", "bounds": [0, 0, 10, 10], "hidden": true},
      {"uid": 12, "kind": "group", "bounds": [0, 0, 10, 10], "hidden": true, "children": [
        {"uid": 13, "kind": "oval", "bounds": [0, 0, 10, 10]}]},
      {"uid": 14, "kind": "rectangle", "bounds": [0, 0, 10, 10], "nonPrinting": true},
      {"uid": 15, "kind": "rectangle", "bounds": [0, 0, 10, 10], "layer": "Off"}]}])");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_HiddenPageItem");
  ASSERT_TRUE(rule);
  const std::pair<uint32, size_t> cases[] = {{10, 0}, {11, 1}, {12, 1}, {13, 1}, {14, 0}, {15, 1}};
  for (auto [uid, count] : cases) {
    SCOPED_TRACE(uid);
    const auto records = VisitAll(rule.get(), {ID(doc, kOTPageItem, uid)});
    ASSERT_EQ(records.size(), count);
    if (count) EXPECT_EQ(records[0], (RecordFacts{80385, {}, ""}));
  }
  EXPECT_EQ(Aggregate(rule.get(), doc, {ID(doc, kOTPageItem, 11)}),
            "Hidden page items\n"
            "  Page item | Problem: The item is hidden: it neither shows nor prints. | Fix: Show the item, "
            "or delete it if it is no longer needed.\n");
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->GetObjectTypesToVisit(), ZorpVector<ClassID>{kOTPageItem});
  EXPECT_EQ(visitor->ValidateRuleData(QRString("any", QRString::TranslateDuringCall::kNo), ScriptData::Real(1)),
            0);
}

}  // namespace
}  // namespace builtintest
