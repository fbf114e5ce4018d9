// Tests of the result node's read-only face: forwarding to the node data and showing objects.
#include <gtest/gtest.h>

#include "ResultsTestSupport.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using resultstest::ResultsTestSession;

// Checks the read-only interface of a result node against the data interface of the same node.
// SetUp makes a fresh node for each test and queries `data` from it; the tests then write through
// `data` and read back through `node`. What can be shown is decided by the session's fake object
// model, so a test sets up those fakes before it asks.
class PreflightResultNodeInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs with a nil `node` or
    // `data`.
    ASSERT_EQ(session.problem(), "");
    node.reset(ResultsTestSession::Utils()->CreateResultNode());
    ASSERT_TRUE(node);
    data = InterfacePtr<IPreflightResultNodeData>(node, kPreflightResultNodeDataIID);
    ASSERT_TRUE(data);
  }
  // Declared first so that it is destroyed last, after both interface pointers have released the
  // node.
  ResultsTestSession session;
  InterfacePtr<IPreflightResultNodeInfo> node;
  InterfacePtr<IPreflightResultNodeData> data;
};

TEST_F(PreflightResultNodeInfoTest, ForwardsToNodeData) {
  // Every text the info gives is the node data's.
  data->SetKind(2);
  data->SetName(QRString("crit"));
  data->SetDetail(QRString("page 4"));
  data->SetLocationText(QRString("RB"));
  data->AddLabeledInfo(int32(PreflightInfoLabel::kFix), QRString("do it"));
  EXPECT_EQ(node->GetKind(), 2u);
  EXPECT_EQ(node->GetName().GetUTF8String(), "crit");
  EXPECT_EQ(node->GetDetail().GetUTF8String(), "page 4");
  // With no object set, the name is location, ":" and name; the detail "page 4" takes no part.
  EXPECT_EQ(node->GetDisplayName().GetUTF8String(), "RB:crit");
  // The middle 0 is the hash word of the nil object ID.
  EXPECT_EQ(node->GetKindKey().GetUTF8String(), "2-0-crit");
  EXPECT_EQ(node->GetInfoText().GetUTF8String(), "Fix: do it");
  ZorpVector<QRStringPair> list;
  node->GetInfoList(list);
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(PreflightResultNodeInfoTest, CanShowObjectAnswersThree) {
  // A showable object answers 3, not 1; an object the model cannot show, or no model, answers 0.
  const PreflightObjectID item = resultstest::UIDObjectID(kOTPageItem, 7);
  const PreflightObjectID other = resultstest::UIDObjectID(kOTPageItem, 8);
  session.fakes().model.facts[item].canShow = true;
  data->SetObjectID(item);
  EXPECT_EQ(node->CanShowObject(), 3u);
  EXPECT_TRUE(node->ShowObject());
  // Exactly one entry: the CanShowObject call before it showed nothing.
  ASSERT_EQ(session.fakes().model.shown.size(), 1u);
  EXPECT_EQ(session.fakes().model.shown[0], item);
  data->SetObjectID(other);
  EXPECT_EQ(node->CanShowObject(), 0u);
  EXPECT_FALSE(node->ShowObject());
  session.fakes().withObjectModel = false;
  // Back to the item that could be shown, so the 0 can only come from the absent model.
  data->SetObjectID(item);
  EXPECT_EQ(node->CanShowObject(), 0u);
  EXPECT_FALSE(node->ShowObject());
}

}  // namespace
