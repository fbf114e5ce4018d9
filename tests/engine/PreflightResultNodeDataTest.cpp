// Tests of the result node's data: display names, kind keys, information lines and rule locations.
#include <gtest/gtest.h>

#include "ResultsTestSupport.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using resultstest::ResultsTestSession;

class PreflightResultNodeDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.problem(), "");
    session.fakes().rules.service.sortKeys = {{"RULE_A", "RA"}, {"RULE_C", "RC"}};
    auto& facts = session.fakes().model.facts;
    facts[image].idString = QRString("OCL80390:1234");
    facts[image].pageString = QRString("12");
    facts[image].description = QRString("Image");
    node.reset(ResultsTestSession::Utils()->CreateResultNode());
    ASSERT_TRUE(node);
    data = InterfacePtr<IPreflightResultNodeData>(node, kPreflightResultNodeDataIID);
    ASSERT_TRUE(data);
  }
  static std::string Utf8(const QRString& s) { return s.GetUTF8String(); }

  ResultsTestSession session;
  const PreflightObjectID image = resultstest::UIDObjectID(kOTPageItem, 1234);
  InterfacePtr<IPreflightResultNodeInfo> node;
  InterfacePtr<IPreflightResultNodeData> data;
};

TEST_F(PreflightResultNodeDataTest, FreshNodeIsAnEmptyNamedNode) {
  // A new node has kind 1, no object, and the display name ":" (empty location and name).
  EXPECT_EQ(data->GetKind(), 1u);
  EXPECT_TRUE(data->GetObjectID().IsNil());
  EXPECT_EQ(Utf8(data->GetDisplayName()), ":");
  EXPECT_FALSE(data->GetDisplayName().IsTranslatable());
  EXPECT_EQ(Utf8(data->GetInfoText()), "");
  EXPECT_FALSE(data->GetInfoText().IsTranslatable());
}

TEST_F(PreflightResultNodeDataTest, DisplayNameOfNamedAndObjectNodes) {
  // Without an object the name follows the location; with one, the page string and identifier
  // string do and the name takes no part.
  data->SetLocationText(QRString("CB"));
  data->SetName(QRString("kColorRuleCategory", QRString::TranslateDuringCall::kNo));
  EXPECT_EQ(Utf8(data->GetDisplayName()), "CB:kColorRuleCategory");

  data->SetLocationText(QRString("RC"));
  data->SetName(QRString("Image"));
  data->SetDetail(QRString("12"));
  data->SetObjectID(image);
  EXPECT_EQ(Utf8(data->GetDisplayName()), "RC:12:OCL80390:1234");
  EXPECT_FALSE(data->GetDisplayName().IsTranslatable());
}

TEST_F(PreflightResultNodeDataTest, ObjectWithoutObjectModelHasNoIdentifierString) {
  // Without an object model the identifier string stays empty; the display name still has its parts.
  session.fakes().withObjectModel = false;
  data->SetDetail(QRString("3"));
  data->SetObjectID(image);
  EXPECT_EQ(Utf8(data->GetDisplayName()), ":3:");
}

TEST_F(PreflightResultNodeDataTest, KindKeyJoinsKindHashAndName) {
  // The kind key is kind, the object's hash word and the name, joined by "-".
  data->SetKind(4);
  data->SetName(QRString("x"));
  EXPECT_EQ(data->GetKindKey().GetUTF8String(), "4-0-x");
  data->SetObjectID(image);
  EXPECT_EQ(data->GetKindKey().GetUTF8String(), "4-" + std::to_string(image.GetHashWord()) + "-x");
}

TEST_F(PreflightResultNodeDataTest, InfoTextTranslatesAndJoinsLines) {
  // Each line is the translated key, ": " and the translated value; one line feed between lines only.
  data->AddLabeledInfo(int32(PreflightInfoLabel::kProblem), QRString("Too small"));
  data->AddInfo(QRString("kPreflightFixLabel", QRString::TranslateDuringCall::kNo),
                QRString("kPreflightRequiredLabel", QRString::TranslateDuringCall::kNo));
  EXPECT_EQ(Utf8(data->GetInfoText()), "Problem: Too small\nFix: Required");
  EXPECT_FALSE(data->GetInfoText().IsTranslatable());
  ZorpVector<QRStringPair> list{QRStringPair(QRString("old"), QRString("line"))};
  data->GetInfoList(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(Utf8(list[0].Key()), "Problem");
  EXPECT_EQ(Utf8(list[1].Key()), "kPreflightFixLabel");
}

TEST_F(PreflightResultNodeDataTest, LabelsSelectTheirKeys) {
  // Labels 0, 1 and 2 add the required, problem and fix lines; any other label adds nothing.
  const struct {
    int32 label;
    const char* text;
  } cases[] = {{0, "Required: v"}, {1, "Problem: v"}, {2, "Fix: v"}, {3, ""}, {-1, ""}};
  for (const auto& c : cases) {
    InterfacePtr<IPreflightResultNodeInfo> n(ResultsTestSession::Utils()->CreateResultNode());
    InterfacePtr<IPreflightResultNodeData> d(n, kPreflightResultNodeDataIID);
    d->AddLabeledInfo(c.label, QRString("v"));
    EXPECT_EQ(Utf8(d->GetInfoText()), c.text) << "label " << c.label;
  }
}

TEST_F(PreflightResultNodeDataTest, LocationFromRuleID) {
  // A known rule sets its sort key; an unknown rule changes nothing; an empty rule ID clears it.
  data->SetLocationFromRuleID(WideString("RULE_C"));
  EXPECT_EQ(Utf8(data->GetDisplayName()), "RC:");
  data->SetLocationFromRuleID(WideString("NO_SUCH_RULE"));
  EXPECT_EQ(Utf8(data->GetDisplayName()), "RC:");
  data->SetLocationFromRuleID(WideString());
  EXPECT_EQ(Utf8(data->GetDisplayName()), ":");
  session.fakes().withRuleManager = false;
  data->SetLocationText(QRString("RA"));
  data->SetLocationFromRuleID(WideString("RULE_C"));
  EXPECT_EQ(Utf8(data->GetDisplayName()), "RA:");
}

}  // namespace
