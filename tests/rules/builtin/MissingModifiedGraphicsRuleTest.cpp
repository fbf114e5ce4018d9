// The missing-or-modified graphics rule: which case each item's links make, the files' real states,
// the walk's guard against corrupt link trees, the report and its rule data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LinkRuleTestSupport.h"
#include "link/Link.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_MissingModifiedGraphics";

using MissingModifiedGraphicsRuleTest = LinkRuleTest;

TEST_F(MissingModifiedGraphicsRuleTest, VisitsGraphicsLinkedFramesMediaAndLinkedItems) {
  // The four object types, in this order.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Visitor(rule)->GetObjectTypesToVisit(),
            (ZorpVector<ClassID>{kOTGraphic, kOTTextFrameWithLink, kOTMedia, kOTPageItemWithLink}));
}

TEST_F(MissingModifiedGraphicsRuleTest, OneCodePerItemByItsFirstProblemLink) {
  // Own link missing (a file or a URL the document records as gone) or modified; a child link
  // missing or modified, the first one depth first deciding; an embedded link is never reported
  // but its children are; fine links and items without a link give nothing.
  ASSERT_TRUE(OpenLinks());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Codes(rule, kOTGraphic, {21, 23, 25, 27, 29, 31, 50}),
            (std::vector<uint32>{80412, 80413, 80425, 80414, 0, 80412, 0}));
  // Not a page item: the visit ends.
  EXPECT_EQ(Codes(rule, kOTGraphic, {90}), (std::vector<uint32>{0}));
}

TEST_F(MissingModifiedGraphicsRuleTest, FollowsTheFilesRealStates) {
  // In a copy of the fixture, deleting a linked file makes its link missing and changing a file
  // makes a fine link modified.
  const std::filesystem::path copy =
      std::filesystem::temp_directory_path() / ("missing-modified-" + std::to_string(::getpid()));
  std::filesystem::remove_all(copy);
  std::filesystem::copy(std::filesystem::path(QUILL_TEST_DIR) / "fixtures" / "links", copy);
  std::filesystem::remove(copy / "present.png");
  std::ofstream(copy / "placed.pdf", std::ios::app) << "more";
  ASSERT_TRUE(OpenLinks(copy.string()));
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  // 23 was modified and is now missing; 29 was fine and its file changed; 25's own file changed too.
  EXPECT_EQ(Codes(rule, kOTGraphic, {21, 23, 25, 29}), (std::vector<uint32>{80412, 80412, 80413, 80413}));
  std::filesystem::remove_all(copy);
}

TEST_F(MissingModifiedGraphicsRuleTest, CyclicAndEndlessLinkTreesEndTheWalk) {
  // A corrupt document whose child links lead back to their ancestors is walked once through each
  // link: the walk ends and still finds the missing link after the cycle; a chain deeper than the
  // walk follows is not looked at below its limit.
  ASSERT_TRUE(OpenLinks());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  const UID top = LinkOf(29);
  InterfacePtr<ILink> topLink = hostlink::QueryLink(fDB, top);
  ASSERT_TRUE(topLink);
  const UID child = topLink->GetChildLinks().At(0);
  InterfacePtr<ILink> childLink = hostlink::QueryLink(fDB, child);
  ASSERT_TRUE(childLink);
  // The brochure's missing child, borrowed into the cycle.
  InterfacePtr<ILink> brochure = hostlink::QueryLink(fDB, LinkOf(25));
  const UID missing = brochure->GetChildLinks().At(2);
  hostlink::AsImpl(childLink.get())->SetChildren(Uids(fDB, {top, child, missing}));
  EXPECT_EQ(Codes(rule, kOTGraphic, {29}), (std::vector<uint32>{80414}));
  hostlink::AsImpl(childLink.get())->SetChildren(Uids(fDB, {top, child}));
  EXPECT_EQ(Codes(rule, kOTGraphic, {29}), (std::vector<uint32>{0}));

  // A chain of fine links below 29's child, ending in the missing link at the given depth.
  auto chainTo = [&](int32 depth) {
    UID below = missing;
    for (int32 level = depth - 1; level >= 2; --level) {
      hostlink::CreateResult made = hostlink::CreateLink(fDB, kInvalidUID, FileLink("present.png"), "chain");
      EXPECT_TRUE(made.ok()) << made.message;
      InterfacePtr<ILink> link = hostlink::QueryLink(fDB, made.link);
      hostlink::AsImpl(link.get())->SetChildren(Uids(fDB, {below}));
      below = made.link;
    }
    hostlink::AsImpl(childLink.get())->SetChildren(Uids(fDB, {below}));
  };
  chainTo(64);
  EXPECT_EQ(Codes(rule, kOTGraphic, {29}), (std::vector<uint32>{80414}));
  chainTo(65);
  EXPECT_EQ(Codes(rule, kOTGraphic, {29}), (std::vector<uint32>{0}));
  chainTo(20000);
  EXPECT_EQ(Codes(rule, kOTGraphic, {29}), (std::vector<uint32>{0}));
}

TEST_F(MissingModifiedGraphicsRuleTest, ReportSharesCriteriaNodesAcrossOwnAndChildCases) {
  // Missing own and child links under one criteria node, modified ones under another, each object
  // with its case's problem and fix.
  ASSERT_TRUE(OpenLinks());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  const std::string tree =
      Aggregate(rule, fDoc,
                {ID(fDoc, kOTGraphic, 21), ID(fDoc, kOTGraphic, 23), ID(fDoc, kOTGraphic, 25),
                 ID(fDoc, kOTGraphic, 27), ID(fDoc, kOTGraphic, 29)});
  EXPECT_EQ(
      tree,
      "Missing links\n"
      "  gone.png | Problem: The linked file cannot be found. | Fix: Relink the item to the file, or put the "
      "file back where the link points.\n"
      "  Embedded graphic | Problem: A file placed inside the linked file cannot be found. | Fix: Open the "
      "placed file and relink its missing file, then update the link here.\n"
      "Modified links\n"
      "  present.png | Problem: The linked file has changed since it was placed or last updated. | Fix: "
      "Update the link so that the document shows the file as it is now.\n"
      "  placed.pdf | Problem: A file placed inside the linked file has changed since it was placed. | Fix: "
      "Open the placed file and update its modified link, then update the link here.\n");
}

TEST_F(MissingModifiedGraphicsRuleTest, APlacedDocumentIsReportedOnceThroughBothFacets) {
  // A placed document is a graphic and a linked item at once: each facet gives its record, the
  // report names the item once.
  ASSERT_TRUE(OpenLinks());
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Codes(rule, kOTGraphic, {35}), (std::vector<uint32>{80414}));
  EXPECT_EQ(Codes(rule, kOTPageItemWithLink, {35}), (std::vector<uint32>{80414}));
  const std::string tree =
      Aggregate(rule, fDoc, {ID(fDoc, kOTGraphic, 35), ID(fDoc, kOTPageItemWithLink, 35)});
  EXPECT_EQ(
      tree,
      "Missing links\n"
      "  inner.qdoc | Problem: A file placed inside the linked file cannot be found. | Fix: Open the placed "
      "file and relink its missing file, then update the link here.\n");
}

TEST_F(MissingModifiedGraphicsRuleTest, ThreadedFramesOfOneStoryGiveOneNode) {
  // Three threaded frames linked to missing text files give three records but one object node: the
  // frame that comes first in the story; a frame whose story cannot be reached is left out.
  ASSERT_TRUE(OpenLinks());
  MakeLink(40, FileLink("gone-a.txt"));
  MakeLink(41, FileLink("gone-b.txt"));
  MakeLink(42, FileLink("gone-c.txt"));
  MakeLink(43, FileLink("gone-d.txt"));
  SetFrameTexts({{40, {90, 1}}, {41, {90, 0}}, {42, {90, 2}}});
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  EXPECT_EQ(Codes(rule, kOTTextFrameWithLink, {40, 41, 42, 43}),
            (std::vector<uint32>{80412, 80412, 80412, 80412}));
  const std::string tree = Aggregate(
      rule, fDoc,
      {ID(fDoc, kOTTextFrameWithLink, 40), ID(fDoc, kOTTextFrameWithLink, 41),
       ID(fDoc, kOTTextFrameWithLink, 42), ID(fDoc, kOTTextFrameWithLink, 43), ID(fDoc, kOTGraphic, 21)});
  // gone-b.txt is frame 41, the first of the story; 43 shows no story and is left out.
  EXPECT_EQ(
      tree,
      "Missing links\n"
      "  gone.png | Problem: The linked file cannot be found. | Fix: Relink the item to the file, or put the "
      "file back where the link points.\n"
      "  gone-b.txt | Problem: The linked file cannot be found. | Fix: Relink the item to the file, or put "
      "the "
      "file back where the link points.\n");
}

TEST_F(MissingModifiedGraphicsRuleTest, RuleDataHasNoKeysOfItsOwn) {
  // The update removes the obsolete switches and adds nothing; every key and value is accepted.
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  SetData(rule, "missing", ScriptData::Boolean(true));
  SetData(rule, "modified", ScriptData::Boolean(false));
  SetData(rule, "kept", ScriptData::Int32(3));
  Visitor(rule)->UpdateRuleData();
  InterfacePtr<IPreflightRuleData> data(rule, kPreflightRuleDataIID);
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->HasData(QRString("missing", QRString::TranslateDuringCall::kNo)));
  EXPECT_FALSE(data->HasData(QRString("modified", QRString::TranslateDuringCall::kNo)));
  EXPECT_TRUE(data->HasData(QRString("kept", QRString::TranslateDuringCall::kNo)));
  EXPECT_EQ(Visitor(rule)->ValidateRuleData(QRString("anything", QRString::TranslateDuringCall::kNo),
                                            ScriptData::Int32(-1)),
            kSuccess);
}

}  // namespace
}  // namespace builtintest
