// A story's spelling strand gives each word's state in the language its text is set in, follows
// edits, the session's spelling preferences and its ignored words.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "host/ISpellingPrefs.h"
#include "host/ISpellingStrand.h"
#include "host/ISpellingUtils.h"
#include "host/ITextModel.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "text/TextCommands.h"

namespace texttest {
namespace {

// Looks up words by their offset in a known text and compares the state the spelling strand
// reports there with the expected one. The strand answers in runs, so a lookup yields a start and
// length as well as a state, and the helpers check those where a run should be exactly one word.
// Preferences come from the session's workspace, not from the document. The edit test changes
// text, preferences and ignored words in turn, asking the strand again after each step.
constexpr uint32 kStory = 300;
// Must match the fixture's story character for character, because offsets found here are used as
// story positions. The paragraphs start at 0, 67 and 85, and the whole is 96 long, paragraph ends
// included.
const std::u16string kText = u"Teh cat sat on the the mat. the dog barks on monday. A mIxed word.\rBonjour le monde.\rxyzzy qwrt\r";

class SpellingTest : public TextDocumentTest {
 protected:
  void SetUp() override {
    OpenFixture("spell.qdoc");
    InterfacePtr<IQRUnknown> ws(GetExecutionContextSession()->QueryWorkspace());
    fPrefs = InterfacePtr<ISpellingPrefs>(ws, kSpellingPrefsIID);
    ASSERT_TRUE(fPrefs);
  }
  void TearDown() override {
    fPrefs.reset();
    TextDocumentTest::TearDown();
  }
  struct Run {
    int32 state, start, length;
  };
  // Gives the run that contains the position, which need not start there. It hides the base
  // class's At, hence the qualified call inside. The strand is queried afresh each time, and a
  // missing one reads as kEnd with start and length -1.
  Run At(int32 position) {
    InterfacePtr<ITextModel> model = TextDocumentTest::At<ITextModel>(UID(kStory));
    InterfacePtr<ISpellingStrand> strand(static_cast<ISpellingStrand*>(model->QueryStrand(kSpellingStrand, kSpellingStrandIID)));
    Run r{ISpellingStrand::kEnd, -1, -1};
    if (strand) r.state = strand->GetRunState(position, &r.start, &r.length);
    return r;
  }
  // The state of the run at the `nth` occurrence of `word`, which must be the run's whole extent.
  int32 StateOf(const std::u16string& text, std::u16string_view word, int nth = 0) {
    // The match is by substring and case, so a test word must not also occur inside an earlier
    // word. In kText "the" is found at 15, 19 and 28; "Teh" does not count.
    size_t at = text.find(word);
    while (nth-- > 0 && at != std::u16string::npos) at = text.find(word, at + 1);
    // A fatal assertion cannot be used in a function that returns a value, so a word that is not
    // found is recorded as a failure and the lookup still goes on.
    EXPECT_NE(at, std::u16string::npos);
    const Run r = At(int32(at));
    // Only states in this span of the enumeration are held to one word per run; others, such as
    // the text without a dictionary, may run on over several words. The test relies on the order
    // of the enumerators.
    if (r.state >= ISpellingStrand::kMisspelled && r.state <= ISpellingStrand::kUnknownCase) {
      EXPECT_EQ(r.start, int32(at));
      EXPECT_EQ(r.length, int32(word.size()));
    }
    return r.state;
  }

  InterfacePtr<ISpellingPrefs> fPrefs;
};

TEST_F(SpellingTest, PreferencesStartOnInTheirOrder) {
  EXPECT_TRUE(fPrefs->IsSpellingEnabled());
  EXPECT_TRUE(fPrefs->IsDynamicSpellingEnabled());
  EXPECT_TRUE(fPrefs->FindsMisspelledWords());
  EXPECT_TRUE(fPrefs->FindsRepeatedWords());
  EXPECT_TRUE(fPrefs->FindsUncapitalizedWords());
  EXPECT_TRUE(fPrefs->FindsUncapitalizedSentences());
  fPrefs->SetDynamicSpellingEnabled(kFalse);
  // Turning off dynamic spelling must leave the main switch alone.
  EXPECT_FALSE(fPrefs->IsDynamicSpellingEnabled());
  EXPECT_TRUE(fPrefs->IsSpellingEnabled());
}

TEST_F(SpellingTest, EachWordHasItsState) {
  struct Case {
    std::u16string_view word;
    int nth;
    int32 state;
  };
  // The three "the" cases differ only by place: the first is plain, the second follows its twin,
  // and the third opens a sentence after "mat. ".
  const Case cases[] = {
      {u"Teh", 0, ISpellingStrand::kMisspelled},
      {u"cat", 0, ISpellingStrand::kCorrect},
      {u"the", 0, ISpellingStrand::kCorrect},
      {u"the", 1, ISpellingStrand::kRepeatedWord},
      {u"the", 2, ISpellingStrand::kUncapitalizedSentence},
      {u"monday", 0, ISpellingStrand::kUncapitalizedWord},
      {u"mIxed", 0, ISpellingStrand::kUnknownCase},
      {u"word", 0, ISpellingStrand::kCorrect},
      {u"monde", 0, ISpellingStrand::kNoDictionary},
      {u"xyzzy", 0, ISpellingStrand::kUnchecked},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StateOf(kText, c.word, c.nth), c.state) << std::string(c.word.begin(), c.word.end()) << " #" << c.nth;
  }
  // The language without a dictionary is one run over its text; text set in no language another.
  const int32 fr = int32(kText.find(u"Bonjour")), none = int32(kText.find(u"xyzzy"));
  // Asks from inside the word "Bonjour", at 70, to show that the run is reported from its own
  // start, 67, with length 18, up to and including the paragraph end.
  const Run r = At(fr + 3);
  EXPECT_EQ(r.start, fr);
  EXPECT_EQ(r.length, none - fr);
  EXPECT_EQ(At(none).length, int32(kText.size()) - none) << "with the closing paragraph end";
  // Runs tile the story; past it the strand ends.
  int32 at = 0;
  // Each step lands where the last run ended. The fatal checks matter: a run of length zero would
  // otherwise keep the loop from ever finishing.
  while (at < int32(kText.size())) {
    const Run run = At(at);
    ASSERT_NE(run.state, ISpellingStrand::kEnd) << at;
    ASSERT_EQ(run.start, at);
    ASSERT_GT(run.length, 0);
    at += run.length;
  }
  EXPECT_EQ(at, int32(kText.size()));
  EXPECT_EQ(At(at).state, ISpellingStrand::kEnd);
  EXPECT_EQ(At(-1).state, ISpellingStrand::kEnd);
}

TEST_F(SpellingTest, FollowsEditsPreferencesAndIgnoredWords) {
  ASSERT_TRUE(hostkernel::FinishStartup().ok());
  ASSERT_EQ(hosttext::InsertStoryText(Story(kStory), 0, u"Recieve "), kSuccess);
  // Mirrors the edited story, so offsets found in it fit again; "Teh" is now at 8 instead of 0.
  const std::u16string text = u"Recieve " + kText;
  EXPECT_EQ(StateOf(text, u"Recieve"), ISpellingStrand::kMisspelled);
  EXPECT_EQ(StateOf(text, u"Teh"), ISpellingStrand::kMisspelled) << "the word after it moved with it";
  EXPECT_EQ(StateOf(text, u"the", 1), ISpellingStrand::kRepeatedWord);

  fPrefs->SetFindsRepeatedWords(kFalse);
  fPrefs->SetFindsUncapitalizedSentences(kFalse);
  EXPECT_EQ(StateOf(text, u"the", 1), ISpellingStrand::kCorrect);
  EXPECT_EQ(StateOf(text, u"the", 2), ISpellingStrand::kCorrect);
  // The capital check for words was not switched off, so this shows that the settings act
  // separately.
  EXPECT_EQ(StateOf(text, u"monday"), ISpellingStrand::kUncapitalizedWord);

  InterfacePtr<ISpellingUtils> utils(UtilsBoss::QueryUtils<ISpellingUtils>());
  ASSERT_TRUE(utils);
  utils->IgnoreWord(QRString(std::u16string(u"Teh")));
  EXPECT_TRUE(utils->IsIgnoredWord(QRString(std::u16string(u"Teh"))));
  EXPECT_FALSE(utils->IsIgnoredWord(QRString(std::u16string(u"teh")))) << "case counts";
  // No edit lies between ignoring the word and this lookup, so the strand has to pick up the
  // ignored list by itself; "Recieve" below shows that other misspellings stay marked.
  EXPECT_EQ(StateOf(text, u"Teh"), ISpellingStrand::kCorrect);
  EXPECT_EQ(StateOf(text, u"Recieve"), ISpellingStrand::kMisspelled);
  // These settings belong to the session, not the document, so the test puts back the two it
  // switched off.
  fPrefs->SetFindsRepeatedWords(kTrue);
  fPrefs->SetFindsUncapitalizedSentences(kTrue);
}

}  // namespace
}  // namespace texttest
