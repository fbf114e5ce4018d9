// The spelling checker: misspelt words of a range for a language, from the Hunspell dictionary on
// disk; numbers are never misspelt; a language without a dictionary says so.
#include "text/spell/SpellChecker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

using namespace hosttext;

TEST(SpellCheckerTest, JudgesATableOfWords) {
  struct Case {
    std::u16string word;
    const char* language;
    WordState state;
  };
  const std::vector<Case> cases = {
      {u"house", "en_US", WordState::kCorrect},
      {u"House", "en_US", WordState::kCorrect},            // capitalised at a sentence's start
      {u"HOUSE", "en_US", WordState::kCorrect},
      {u"houze", "en_US", WordState::kMisspelt},
      {u"recieve", "en_US", WordState::kMisspelt},
      {u"receive", "en", WordState::kCorrect},             // a language alone takes its usual region
      {u"receive", "en-US", WordState::kCorrect},
      {u"don't", "en_US", WordState::kCorrect},            // apostrophes, plain and typographic
      {u"don\u2019t", "en_US", WordState::kCorrect},
      {u"dont't", "en_US", WordState::kMisspelt},
      {u"1999", "en_US", WordState::kCorrect},             // numbers are never misspelt
      {u"3.14", "en_US", WordState::kCorrect},
      {u"abc123", "en_US", WordState::kCorrect},           // nor words with digits
      {u"\u00E9t\u00E9", "en_US", WordState::kMisspelt},   // a French word in English
      {u"house", "xx_YY", WordState::kNoDictionary},       // no dictionary: never "correct"
      {u"house", "en_GB", WordState::kNoDictionary},       // not another region's dictionary
      {u"house", "", WordState::kNoDictionary},
      {u"house", "../en_US", WordState::kNoDictionary},    // no name reaches outside the folder
  };
  SpellChecker checker;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::string(c.word.begin(), c.word.end()));
    EXPECT_EQ(checker.CheckWord(c.word, c.language), c.state);
  }
  EXPECT_EQ(checker.DictionaryFor("en"), "en_US");
  EXPECT_EQ(checker.DictionaryFor("xx"), "");
}

TEST(SpellCheckerTest, FindsTheMisspeltWordsOfARange) {
  SpellChecker checker;
  //                              0         1         2         3         4
  //                              0123456789012345678901234567890123456789012345
  const std::u16string text = u"The qick brown fox jumpd over 12 lazzy dogs.";
  SpellResult all = checker.CheckRange(text, 0, static_cast<int32>(text.size()), "en_US");
  ASSERT_EQ(all.status, SpellStatus::kChecked);
  EXPECT_EQ(all.dictionary, "en_US");
  EXPECT_EQ(all.misspellings, (std::vector<Misspelling>{{4, 4}, {19, 5}, {33, 5}}));
  // A range that cuts "jumpd" and "lazzy" still reports them whole; "qick" lies outside.
  SpellResult part = checker.CheckRange(text, 21, 14, "en_US");
  EXPECT_EQ(part.misspellings, (std::vector<Misspelling>{{19, 5}, {33, 5}}));
  // Out-of-range requests are clamped; an empty range has nothing.
  EXPECT_TRUE(checker.CheckRange(text, 500, 10, "en_US").misspellings.empty());
  EXPECT_EQ(checker.CheckRange(text, -5, 9, "en_US").misspellings, (std::vector<Misspelling>{{4, 4}}));
  const SpellResult none = checker.CheckRange(text, 0, 10, "tlh");
  EXPECT_EQ(none.status, SpellStatus::kNoDictionary);
  EXPECT_TRUE(none.misspellings.empty());
  EXPECT_NE(none.message.find("no dictionary for the language \"tlh\""), std::string::npos);
}

TEST(SpellCheckerTest, AFolderOfItsOwnAndBrokenDictionaries) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quill-spell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "zz_ZZ.aff") << "SET UTF-8\n";
  std::ofstream(dir / "zz_ZZ.dic") << "2\nquux\nfrobnicate\n";
  std::ofstream(dir / "yy_YY.aff") << "SET UTF-8\n";
  std::ofstream(dir / "yy_YY.dic") << "this is no dictionary\n";
  std::filesystem::create_directory(dir / "ww_WW.dic");
  std::ofstream(dir / "ww_WW.aff") << "SET UTF-8\n";
  SpellChecker checker(dir);
  EXPECT_EQ(checker.CheckWord(u"frobnicate", "zz"), WordState::kCorrect);  // the folder's one region
  EXPECT_EQ(checker.CheckWord(u"house", "zz_ZZ"), WordState::kMisspelt);
  EXPECT_EQ(checker.CheckWord(u"house", "en_US"), WordState::kNoDictionary);
  const SpellResult broken = checker.CheckRange(u"word", 0, 4, "yy_YY");
  EXPECT_EQ(broken.status, SpellStatus::kNoDictionary);
  EXPECT_NE(broken.message.find("not a dictionary"), std::string::npos) << broken.message;
  EXPECT_EQ(checker.CheckWord(u"word", "ww_WW"), WordState::kNoDictionary);  // a folder, not a file
  std::filesystem::remove_all(dir);
}

}  // namespace
