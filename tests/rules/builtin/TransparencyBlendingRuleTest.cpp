// The transparency blending rule on documents: the blending space against the rule's, the node's
// required and current texts, and the default of its one key.
#include <gtest/gtest.h>

#include "ColourRuleTestSupport.h"

namespace builtintest {
namespace {

constexpr const char* kRule = "TRVO_TransparencyBlending";

class TransparencyBlendingRuleTest : public ColourRuleTest {};

std::string Blending(const char* space) {
  return Page("", "", std::string(R"("preferences": {"blendingSpace": ")") + space + "\"}");
}

TEST_F(TransparencyBlendingRuleTest, ADocumentBlendingInAnotherSpace) {
  // CMYK is required by default; an RGB document gives one record with its space, 2.0. RGB required
  // and a CMYK document: 3.0. A space setting other than 2 and 3 checks nothing.
  RunCases(kRule, {
                      {"CMYK required, RGB document", Blending("rgb"), {}, {{kSubpartNone.Get(), {2.0}, ""}}},
                      {"CMYK required, CMYK document", Blending("cmyk"), {}, {}},
                      {"RGB required, CMYK document",
                       Blending("cmyk"),
                       {{"space", ScriptData::Int32(2)}},
                       {{kSubpartNone.Get(), {3.0}, ""}}},
                      {"space 0", Blending("rgb"), {{"space", ScriptData::Int32(0)}}, {}},
                      {"space 5", Blending("cmyk"), {{"space", ScriptData::Int32(5)}}, {}},
                  });
}

TEST_F(TransparencyBlendingRuleTest, TheRequiredSpaceIsTheRulesOwn) {
  // The required line names the rule's space and the current line the document's.
  EXPECT_EQ(Report(kRule, Blending("rgb")),
            "Transparency blending space | Required: CMYK | Blending space: RGB | Fix: Change the document's "
            "transparency blending space.\n");
  EXPECT_EQ(Report(kRule, Blending("cmyk"), {{"space", ScriptData::Int32(2)}}),
            "Transparency blending space | Required: RGB | Blending space: CMYK | Fix: Change the document's "
            "transparency blending space.\n");
}

TEST_F(TransparencyBlendingRuleTest, ASpaceThatIsNeitherIsShownAsUnknown) {
  // A record of a space other than RGB and CMYK (a stored result of another host) is not taken for
  // RGB: the required line still names the rule's space.
  IDocument* doc = OpenFragment(Blending("cmyk"));
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRuleWith(kRule, {{"space", ScriptData::Int32(2)}});
  EXPECT_EQ(AggregateRecords(rule.get(), doc, {{DocumentID(doc), kSubpartNone, {1.0}, ""}}),
            "Transparency blending space | Required: RGB | Blending space: Unknown | Fix: Change the document's "
            "transparency blending space.\n");
}

TEST_F(TransparencyBlendingRuleTest, DefaultAndValidation) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule(kRule);
  ASSERT_TRUE(rule);
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  ScriptData v;
  data->GetData(QRString("space"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(3));
  InterfacePtr<IPreflightRuleVisitor> visitor = Visitor(rule.get());
  EXPECT_EQ(visitor->ValidateRuleData(QRString("space"), ScriptData::Int32(9)), 0);
  EXPECT_EQ(visitor->ValidateRuleData(QRString("blend"), ScriptData::Int32(2)), 30477);
}

}  // namespace
}  // namespace builtintest
