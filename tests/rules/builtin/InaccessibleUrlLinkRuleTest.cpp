// The inaccessible-URL rule: a linked frame's own URL or a URL below it that the document records as
// unreachable, and the report.
#include <gtest/gtest.h>

#include "LinkRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_InaccessibleUrlLinks";

using InaccessibleUrlLinkRuleTest = LinkRuleTest;

TEST_F(InaccessibleUrlLinkRuleTest, OwnAndChildLinksInStateFour) {
  // A URL in state 4 gives 80429; one below a reachable parent (or below embedded content, which is
  // never reported itself) gives 80428; other states and fine links give nothing.
  ASSERT_TRUE(OpenLinks());
  MakeLink(40, URLLink("https://example.org/feed.txt", hostlink::URLState::kInaccessible));
  hostlink::LinkSpec parent = URLLink("https://example.org/index.txt", hostlink::URLState::kNormal);
  parent.children.push_back(URLLink("https://example.org/part.txt", hostlink::URLState::kNormal));
  parent.children.push_back(URLLink("https://example.org/far.txt", hostlink::URLState::kInaccessible));
  MakeLink(41, parent);
  hostlink::LinkSpec kept;
  kept.kind = hostlink::LinkKind::kEmbedded;
  kept.path = "kept.txt";
  kept.children.push_back(URLLink("https://example.org/far.txt", hostlink::URLState::kInaccessible));
  MakeLink(42, kept);
  MakeLink(43, URLLink("https://example.org/gone.txt", hostlink::URLState::kMissing));
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Visitor(rule)->GetObjectTypesToVisit(),
            (ZorpVector<ClassID>{kOTTextFrameWithLink, kOTGraphic, kOTMedia, kOTPageItemWithLink}));
  EXPECT_EQ(Codes(rule, kOTTextFrameWithLink, {40, 41, 42, 43, 50, 90}),
            (std::vector<uint32>{80429, 80428, 80428, 0, 0, 0}));
  // A graphic placed from an address in state 4 is reported too; one the document records as gone is
  // the missing-or-modified rule's.
  EXPECT_EQ(Codes(rule, kOTGraphic, {33, 31, 21}), (std::vector<uint32>{80429, 0, 0}));
}

TEST_F(InaccessibleUrlLinkRuleTest, ReportOneCriteriaNodeForBothCases) {
  // Own and child cases share the criteria node, each with its problem; frames of one story once.
  ASSERT_TRUE(OpenLinks());
  MakeLink(40, URLLink("https://example.org/a.txt", hostlink::URLState::kInaccessible));
  MakeLink(41, URLLink("https://example.org/b.txt", hostlink::URLState::kInaccessible));
  hostlink::LinkSpec parent = URLLink("https://example.org/index.txt", hostlink::URLState::kNormal);
  parent.children.push_back(URLLink("https://example.org/far.txt", hostlink::URLState::kInaccessible));
  MakeLink(43, parent);
  SetFrameTexts({{40, {90, 0}}, {41, {90, 1}}, {43, {91, 0}}});
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  const std::string tree = Aggregate(rule, fDoc,
                                     {ID(fDoc, kOTTextFrameWithLink, 40), ID(fDoc, kOTTextFrameWithLink, 41),
                                      ID(fDoc, kOTTextFrameWithLink, 43)});
  // 41 shows the story of 40 after it and is told through 40.
  EXPECT_EQ(
      tree,
      "Inaccessible URL links\n"
      "  https://example.org/a.txt | Problem: The linked address cannot be reached. | Fix: Check the address "
      "and relink the item to content that can be reached.\n"
      "  https://example.org/index.txt | Problem: An address linked inside the linked content cannot be "
      "reached. | Fix: Check the address and relink the item to content that can be reached.\n");
}

TEST_F(InaccessibleUrlLinkRuleTest, NoRuleData) {
  // The update changes nothing and every key and value is accepted.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  SetData(rule, "missing", ScriptData::Boolean(true));
  Visitor(rule)->UpdateRuleData();
  InterfacePtr<IPreflightRuleData> data(rule, kPreflightRuleDataIID);
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->HasData(QRString("missing", QRString::TranslateDuringCall::kNo)));
  EXPECT_EQ(Visitor(rule)->ValidateRuleData(QRString("any", QRString::TranslateDuringCall::kNo),
                                            ScriptData::Boolean(false)),
            kSuccess);
}

}  // namespace
}  // namespace builtintest
