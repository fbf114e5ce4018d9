// The entries of an aggregated-results tree as scripts read them: depth-first order with depths, the
// count of problems below a node in its name, translated texts and information pairs.
#include <gtest/gtest.h>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "scripting/IPreflightAggregatedResultsExport.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

using moduletest::ModuleTest;

class PreflightAggregatedResultsExportTest : public ModuleTest {
 protected:
  // The base fixture is set up first, because the utilities queried next come from the plug-in it
  // loads.
  void SetUp() override {
    ModuleTest::SetUp();
    fUtils.reset(UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
    ASSERT_TRUE(fUtils);
    fTree.reset(fUtils->CreateAggregatedResults());
    ASSERT_TRUE(fTree);
  }
  // Releases in reverse order of SetUp: the tree, then the utilities that made it, and both before
  // the base fixture is torn down.
  void TearDown() override {
    fTree.reset();
    fUtils.reset();
    ModuleTest::TearDown();
  }
  // Attaches a new node that has only a kind and a name, and returns the id the tree gave it,
  // which serves as `parent` for the next level.
  uint32 Add(uint32 parent, const char* name, PreflightResultNodeKind kind) {
    InterfacePtr<IPreflightResultNodeInfo> node(fUtils->CreateResultNode());
    InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
    data->SetKind(uint32(kind));
    data->SetName(QRString(std::string_view(name)));
    return fUtils->AttachNode(fTree, parent, node);
  }
  // Exports fTree and returns its entries. The output holds three values: the document name and
  // profile name as passed in, then the list of entries, which is the only part the tests look at
  // further.
  ScriptData::List Entries() {
    InterfacePtr<IPreflightAggregatedResultsExport> exported(fTree, kPreflightProcessResultsIID);
    EXPECT_TRUE(exported);
    ScriptData::List out;
    exported->BuildEntries(QRString("Doc"), QRString("Profile"), out);
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].GetQRString().GetUTF8String(), "Doc");
    EXPECT_EQ(out[1].GetQRString().GetUTF8String(), "Profile");
    return out.size() == 3 ? out[2].GetList() : ScriptData::List();
  }

  InterfacePtr<IPreflightAggregatedResultsUtils> fUtils;
  InterfacePtr<IPreflightAggregatedResults> fTree;
};

// The root is no entry itself, so a new tree exports an empty list; the root's children are the
// first to appear, at depth 1.
TEST_F(PreflightAggregatedResultsExportTest, ATreeOfOnlyItsRootHasNoEntries) {
  EXPECT_TRUE(Entries().empty());
}

TEST_F(PreflightAggregatedResultsExportTest, EntriesComeDepthFirstWithTheirDepthsAndProblemCounts) {
  // Category A holds rule A1 with problems p1 and p2, and a group G with problem p3; category B is
  // empty. A counts the three problems below it at any depth, A1 and G their own; a problem node and a
  // count of 0 never show one.
  const uint32 a = Add(fTree->GetRootNode(), "A", PreflightResultNodeKind::kNamed);
  const uint32 a1 = Add(a, "A1", PreflightResultNodeKind::kCriteria);
  Add(a1, "p1", PreflightResultNodeKind::kObject);
  Add(a1, "p2", PreflightResultNodeKind::kObject);
  const uint32 g = Add(a, "G", PreflightResultNodeKind::kNamed);
  Add(g, "p3", PreflightResultNodeKind::kObject);
  Add(fTree->GetRootNode(), "B", PreflightResultNodeKind::kNamed);
  struct Expected {
    int32 depth;
    const char* name;
  };
  // A's count is 2 from A1 plus 1 from G, so the groups A1 and G do not count as problems
  // themselves. B has nothing below it and keeps its bare name instead of "B (0)".
  const Expected expected[] = {{1, "A (3)"}, {2, "A1 (2)"}, {3, "p1"}, {3, "p2"},
                               {2, "G (1)"}, {3, "p3"},     {1, "B"}};
  const ScriptData::List entries = Entries();
  // Stops the test on a wrong count, since the loop indexes expected[] by the entries' positions.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    const ScriptData::List& entry = entries[i].GetList();
    // An entry is depth, name, detail, a text of the information, and the list of information
    // pairs.
    ASSERT_EQ(entry.size(), 5u);
    EXPECT_EQ(entry[0].GetInt32(), expected[i].depth) << i;
    EXPECT_EQ(entry[1].GetQRString().GetUTF8String(), expected[i].name) << i;
    // The name is finished text with the count already added, so it must not be marked as a key to
    // look up again.
    EXPECT_FALSE(entry[1].GetQRString().IsTranslatable()) << i;
    // The nodes made by Add() carry no information, yet the fifth value is still a list.
    EXPECT_EQ(entry[4].GetType(), ScriptData::kList) << i;
  }
}

TEST_F(PreflightAggregatedResultsExportTest, NamesAndInformationPairsAreTranslated) {
  InterfacePtr<IPreflightResultNodeInfo> node(fUtils->CreateResultNode());
  InterfacePtr<IPreflightResultNodeData> data(node, kPreflightResultNodeDataIID);
  data->SetKind(uint32(PreflightResultNodeKind::kObject));
  // With kNo the node stores the key itself, so the readable name expected below shows that the
  // export did the translating.
  data->SetName(QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo));
  data->SetDetail(QRString("kept as stored"));
  data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem),
                       QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo));
  fUtils->AttachNode(fTree, fTree->GetRootNode(), node);
  const ScriptData::List entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  const ScriptData::List& entry = entries[0].GetList();
  EXPECT_EQ(entry[1].GetQRString().GetUTF8String(), "[Basic] (working)");
  EXPECT_EQ(entry[2].GetQRString().GetUTF8String(), "kept as stored");
  // The fourth value is only searched for the translated text, so the wording around it may change
  // without breaking the test.
  EXPECT_NE(entry[3].GetQRString().GetUTF8String().find("[Basic] (working)"), std::string::npos);
  const ScriptData::List& pairs = entry[4].GetList();
  ASSERT_EQ(pairs.size(), 1u);
  ASSERT_EQ(pairs[0].GetList().size(), 2u);
  // Each pair is label first, value second. The value was stored as a key and must come out
  // translated; the label is only checked not to be its raw key.
  EXPECT_EQ(pairs[0].GetList()[1].GetQRString().GetUTF8String(), "[Basic] (working)");
  EXPECT_NE(pairs[0].GetList()[0].GetQRString().GetUTF8String(), "kPreflightProblemLabel")
      << "the label is translated";
}

TEST_F(PreflightAggregatedResultsExportTest, TheReportScriptIsNotFoundWithoutScriptsFolders) {
  InterfacePtr<IPreflightAggregatedResultsExport> exported(fTree, kPreflightProcessResultsIID);
  QLFile file;
  ZorpVector<QRStringPair> types;
  // Both calls must report the missing script as their own error, and the list of file types stays
  // empty.
  EXPECT_EQ(exported->GetExportPrefs(QRString("Doc"), kFalse, QRString("P"), file, types),
            kPreflightReportScriptMissingError);
  EXPECT_TRUE(types.empty());
  EXPECT_EQ(exported->ExportResults(QRString("Doc"), kFalse, QRString("P"), QLFile(fDir / "r.txt"), kFalse),
            kPreflightReportScriptMissingError);
  // The failed export must leave nothing behind at the path it was given.
  EXPECT_FALSE(std::filesystem::exists(fDir / "r.txt"));
}

}  // namespace
