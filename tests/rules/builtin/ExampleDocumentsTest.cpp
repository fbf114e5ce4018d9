// The page rules' example documents: each embeds the "Document pages" profile with the four document
// page rules on and its settings, and the example breaks each rule once where its clean copy breaks
// none. The files are made by tools/make-example-profile.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "RuleTestSession.h"
#include "host/Session.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"

namespace builtintest {
namespace {

class ExampleDocumentsTest : public RuleTest {
 protected:
  // The embedded profile's rules by ID; fails the test when the document embeds no such profile.
  std::map<std::string, InterfacePtr<IPreflightRuleInfo>> EmbeddedRules(IDocument* doc) {
    std::map<std::string, InterfacePtr<IPreflightRuleInfo>> rules;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    InterfacePtr<IPreflightProfileManager> profiles(hub->QueryProfileManager(doc->GetDocDataBase()));
    EXPECT_TRUE(profiles);
    if (!profiles) return rules;
    const int32 index = profiles->FindProfileByName(QRString("Document pages"));
    EXPECT_EQ(index, 0);
    if (index < 0) return rules;
    InterfacePtr<IPreflightProfile> profile(profiles->QueryNthProfile(index));
    InterfacePtr<IPreflightProfileRules> list(profile.get(), kPreflightProfileRulesIID);
    for (int32 i = 0; list && i < list->GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(list->QueryRule(i));
      rules[rule->GetRuleID().GetUTF8String()] = rule;
    }
    return rules;
  }

  // The records each rule of the embedded profile gives over the document's objects, by rule ID, with
  // the page (its position from 1) for rules that visit pages.
  std::map<std::string, std::vector<std::string>> Findings(IDocument* doc) {
    std::map<std::string, std::vector<std::string>> found;
    const std::vector<PreflightObjectID> pages = PageIDs(doc);
    for (auto& [id, rule] : EmbeddedRules(doc)) {
      EXPECT_EQ(rule->GetRuleState(), 3) << id;
      found[id];
      const bool onPages = Visitor(rule.get())->GetObjectTypesToVisit() == ZorpVector<ClassID>{kOTPage};
      const std::vector<PreflightObjectID> objects = onPages ? pages : std::vector{DocumentID(doc)};
      for (size_t i = 0; i < objects.size(); ++i) {
        for (const RecordFacts& r : VisitAll(rule.get(), {objects[i]})) {
          std::ostringstream text;
          if (onPages) text << "page " << i + 1 << " ";
          text << r;
          found[id].push_back(text.str());
        }
      }
    }
    return found;
  }
};

TEST_F(ExampleDocumentsTest, TheExampleBreaksEachPageRuleOnce) {
  // Letter pages where A4 is required, five pages where a multiple of four is, the third page blank
  // and the fifth turned.
  IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/brochure-pages.qdoc");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Findings(doc),
            (std::map<std::string, std::vector<std::string>>{
                {"TRVO_BlankPages", {"page 3 {code 80385, reals [], detail \"\"}"}},
                {"TRVO_MultiPageSizes", {"page 5 {code 80385, reals [], detail \"Landscape\"}"}},
                {"TRVO_PageCount", {"{code 80385, reals [5], detail \"\"}"}},
                {"TRVO_PageSizeOrientation", {"{code 80396, reals [], detail \"\"}"}},
            }));
}

TEST_F(ExampleDocumentsTest, TheCleanCopyBreaksNone) {
  // A4 pages, four of them, none blank, all of one size: the same profile finds nothing.
  IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/brochure-pages-clean.qdoc");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Findings(doc), (std::map<std::string, std::vector<std::string>>{
                               {"TRVO_BlankPages", {}},
                               {"TRVO_MultiPageSizes", {}},
                               {"TRVO_PageCount", {}},
                               {"TRVO_PageSizeOrientation", {}},
                           }));
}

TEST_F(ExampleDocumentsTest, EmbeddedSettingsAreThePlugInsStreams) {
  // The rule data read back from the saved example is what the generator set through the commands.
  IDocument* doc = OpenFile(std::string(QUILL_SOURCE_DIR) + "/examples/brochure-pages.qdoc");
  ASSERT_TRUE(doc);
  auto rules = EmbeddedRules(doc);
  ASSERT_EQ(rules.size(), 4u);
  InterfacePtr<IPreflightRuleData> size(rules["TRVO_PageSizeOrientation"].get(), kPreflightRuleDataIID);
  ScriptData v;
  size->GetData(QRString("width"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(595.276));
  size->GetData(QRString("height"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Real(841.89));
  InterfacePtr<IPreflightRuleData> count(rules["TRVO_PageCount"].get(), kPreflightRuleDataIID);
  count->GetData(QRString("comparison_type"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(4));
  count->GetData(QRString("comparison_value"), ScriptData(), &v, nullptr);
  EXPECT_EQ(v, ScriptData::Int32(4));
}

}  // namespace
}  // namespace builtintest
