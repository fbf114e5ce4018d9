// The host's spelling checker: misspelt words of a range of UTF-16 text for a language, checked
// against the Hunspell dictionaries of one folder. Words are found at the text's word boundaries;
// numbers and words holding digits are never misspelt. A language without a dictionary is said to
// be so, never reported as correct.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Types.h"

namespace hosttext {

inline constexpr std::string_view kDefaultDictionaryFolder = "/usr/share/hunspell";

struct Misspelling {
  int32 start = 0;   // story index
  int32 length = 0;  // UTF-16 code units
  friend bool operator==(const Misspelling&, const Misspelling&) = default;
};

enum class SpellStatus : uint8 {
  kChecked,       // the range was checked; `misspellings` lists what is wrong
  kNoDictionary,  // no dictionary for the language: nothing was checked
};

struct SpellResult {
  SpellStatus status = SpellStatus::kChecked;
  std::string dictionary;  // the dictionary used ("en_US"); empty when none
  std::string message;     // kNoDictionary: why (no such files, a file could not be read)
  std::vector<Misspelling> misspellings;
};

enum class WordState : uint8 { kCorrect, kMisspelt, kNoDictionary };

class SpellChecker {
 public:
  explicit SpellChecker(std::filesystem::path dictionaryFolder = std::filesystem::path(kDefaultDictionaryFolder));
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // The misspelt words of text[start, start + length) (clamped to the text) for a language such as
  // "en_US", "en-US" or "en" (a language alone takes its usual region, else the first region the
  // folder has). A word cut by the range's ends is checked whole.
  SpellResult CheckRange(std::u16string_view text, int32 start, int32 length, std::string_view language);
  // One word, as CheckRange would judge it.
  WordState CheckWord(std::u16string_view word, std::string_view language);
  // The dictionary name a language maps to ("en" -> "en_US"); empty when the folder has none.
  std::string DictionaryFor(std::string_view language) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hosttext
