// The interactive content rule: buttons, multi-state objects, form fields, animations and media as
// the document file gives them, each case under its own switch.
#include <gtest/gtest.h>

#include "RuleTestSession.h"

namespace builtintest {
namespace {

class InteractiveContentRuleTest : public RuleTest {};

TEST_F(InteractiveContentRuleTest, RecordsPerElementInTheirOrder) {
  // A button that is also a multi-state object gives 80431 then 80407 and never the form field; a
  // form field alone 80440; an animated button 80430 then 80407; a legacy video 80433 and 80408 (only
  // 80408 with no_GlimrIncompatible off); legacy audio 80432 and 80408; current audio 80408; a plain
  // item nothing; switches off silence their cases.
  struct Case {
    const char* item;
    std::vector<std::pair<const char*, bool>> data;
    std::vector<uint32> codes;
  };
  const Case cases[] = {
      {R"("button": true, "multiState": true, "formField": true)", {}, {80431, 80407}},
      {R"("formField": true)", {}, {80440}},
      {R"("formField": true)", {{"no_FormField", false}}, {}},
      {R"("button": true, "animated": true)", {}, {80430, 80407}},
      {R"("button": true, "animated": true)", {{"no_Button", false}, {"no_AnimatedObject", false}}, {}},
      {R"("media": {"kind": "video", "legacyFormat": true})", {}, {80433, 80408}},
      {R"("media": {"kind": "movie", "legacyFormat": true})", {{"no_GlimrIncompatible", false}}, {80408}},
      {R"("media": {"kind": "streamingAudio", "legacyFormat": true})", {}, {80432, 80408}},
      {R"("media": {"kind": "audio"})", {}, {80408}},
      {R"("media": {"kind": "audio"})", {{"no_Audio", false}}, {}},
      {R"("media": {"kind": "animationMovie"})", {{"no_Audio", false}}, {80408}},
      {R"("media": {"kind": "streamingVideo"})", {{"no_Video", false}}, {}},
      {R"("multiState": true)", {{"no_MSO", false}}, {}},
      {R"("name": "plain")", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    IDocument* doc = OpenFragment(std::string(R"("spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": [0, 0, 10, 10], )") + c.item + "}]}]");
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_InteractiveContent");
    ASSERT_TRUE(rule);
    for (auto [key, on] : c.data) SetData(rule.get(), key, ScriptData::Boolean(on));
    std::vector<uint32> codes;
    for (const RecordFacts& r : VisitAll(rule.get(), {ID(doc, kOTPageItem, 10)})) codes.push_back(r.code);
    EXPECT_EQ(codes, c.codes);
  }
}

TEST_F(InteractiveContentRuleTest, NodesByCodeAndDefaults) {
  // Each merged record gets the problem and fix of its code under one criteria node; the seven keys
  // default to true.
  IDocument* doc = OpenFragment(R"("spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "rectangle", "bounds": [0, 0, 10, 10], "button": true}]}])");
  ASSERT_TRUE(doc);
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_InteractiveContent");
  ASSERT_TRUE(rule);
  EXPECT_EQ(Aggregate(rule.get(), doc, {ID(doc, kOTPageItem, 10)}),
            "Interactive element\n  Page item | Problem: The item is a button; it prints as its normal state only. "
            "| Fix: Convert the button back to an object.\n");
  InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
  std::vector<QRString> keys;
  data->GetDataKeys(keys);
  EXPECT_EQ(keys.size(), 7u);
  for (const char* key : {"no_Video", "no_Audio", "no_AnimatedObject", "no_MSO", "no_Button", "no_GlimrIncompatible",
                          "no_FormField"}) {
    ScriptData v;
    data->GetData(QRString(key, QRString::TranslateDuringCall::kNo), ScriptData(), &v, nullptr);
    EXPECT_EQ(v, ScriptData::Boolean(true)) << key;
  }
}

}  // namespace
}  // namespace builtintest
