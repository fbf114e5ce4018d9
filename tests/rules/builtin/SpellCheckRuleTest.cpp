// The spelling rule: nothing before the spell watch looked; dynamic spelling off; misspelled words.
#include "TextRuleTestSupport.h"
#include "plugin/IPreflightSpellState.h"

namespace builtintest {
namespace {

// Drives the spelling rule through three flags written straight into the document's spell state,
// so no text is ever spell-checked here. State writes the flags through an interface that the base
// fixture's SetUp adds to the document. It has to run before VisitAll or Aggregate, whose results
// follow the flags as they stand at that moment.
class SpellCheckRuleTest : public TextRuleTest {
 protected:
  void State(bool initialized, bool on, bool errors) {
    InterfacePtr<IPreflightSpellState> state(fDoc, kPreflightSpellStateIID);
    ASSERT_TRUE(state);
    state->SetInitialized(initialized);
    state->SetSpellingOn(on);
    state->SetHasSpellingErrors(errors);
  }
};

// The flags are tested in order: uninitialized gives nothing even with errors set, spelling off
// gives 80426 whether or not errors are set, and only with spelling on does the errors flag decide
// between 80427 and nothing.
TEST_F(SpellCheckRuleTest, ByTheWatchersState) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_SpellCheck");
  struct Case {
    bool initialized, on, errors;
    std::vector<RecordFacts> records;
  } cases[] = {
      {false, false, true, {}},
      {true, false, false, {{80426, {}, ""}}},
      {true, false, true, {{80426, {}, ""}}},
      {true, true, true, {{80427, {}, ""}}},
      {true, true, false, {}},
  };
  for (const Case& c : cases) {
    State(c.initialized, c.on, c.errors);
    EXPECT_EQ(VisitAll(rule, {Spelling()}), c.records) << c.initialized << c.on << c.errors;
  }
}

TEST_F(SpellCheckRuleTest, OneDocumentNodeWithProblemRequiredAndFix) {
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_SpellCheck");
  State(true, false, false);
  EXPECT_EQ(Aggregate(rule, fDoc, {Spelling()}),
            "Spelling | Problem: Dynamic spelling is turned off, so misspelled words are not found. | Required: "
            "Dynamic spelling on | Fix: Turn on spelling and dynamic spelling in the spelling preferences.\n");
  // The same rule and document are reused, so the second report must show only the new state and
  // nothing kept from the first.
  State(true, true, true);
  EXPECT_EQ(Aggregate(rule, fDoc, {Spelling()}),
            "Spelling | Problem: The document has misspelled words. | Required: No misspelled words | Fix: Correct "
            "the misspelled words, or add them to the dictionary.\n");
}

}  // namespace
}  // namespace builtintest
