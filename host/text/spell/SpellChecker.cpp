/*
 * Finds the misspelt words of a text range by cutting it into words with ICU and asking Hunspell
 * about them. CheckRange maps the language to a dictionary name, loads that dictionary or takes
 * the one already held, and walks the word boundaries from the one at or before the range. Words
 * are converted to the dictionary's encoding for the lookup, and the verdicts are kept with the
 * dictionary. Dictionaries, failed loads and the ICU iterator stay in Impl for later calls, so a
 * dictionary file changed on disk is not read again.
 */
#include "text/spell/SpellChecker.h"

#include <hunspell/hunspell.hxx>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "host/FileReader.h"

namespace hosttext {

namespace {

constexpr size_t kMaxLanguageLength = 32;
constexpr size_t kMaxWordLength = 256;  // code units; longer "words" are not looked up

// The region a language alone takes when the folder has its dictionary.
constexpr std::pair<std::string_view, std::string_view> kUsualRegions[] = {
    {"en", "en_US"}, {"de", "de_DE"}, {"fr", "fr_FR"}, {"es", "es_ES"}, {"it", "it_IT"}, {"pt", "pt_PT"},
    {"nl", "nl_NL"}, {"sv", "sv_SE"}, {"da", "da_DK"}, {"nb", "nb_NO"}, {"pl", "pl_PL"}, {"ru", "ru_RU"},
};

// A language name as the folder's file names have it ("en-US" -> "en_US"); empty when it is no
// language name at all (so no name can reach outside the folder).
std::string NormalLanguage(std::string_view language) {
  if (language.empty() || language.size() > kMaxLanguageLength) return {};
  std::string name(language);
  for (char& c : name) {
    if (c == '-') c = '_';
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
  }
  return name;
}

bool HasDigit(std::u16string_view word) {
  for (size_t i = 0; i < word.size();) {
    UChar32 c;
    // U16_NEXT moves i on and joins a surrogate pair into one code point, so decimal digits of
    // other scripts count too, also those beyond U+FFFF.
    U16_NEXT(word.data(), i, word.size(), c);
    if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) return true;
  }
  return false;
}

}  // namespace

struct SpellChecker::Impl {
  std::filesystem::path folder;
  struct Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    UConverter* converter = nullptr;  // to the dictionary's encoding
    std::string reason;               // why it could not be loaded
    std::unordered_map<std::u16string, bool> known;
    ~Dictionary() {
      if (converter) ucnv_close(converter);
    }
  };
  std::unordered_map<std::string, std::unique_ptr<Dictionary>> dictionaries;
  UBreakIterator* words = nullptr;

  ~Impl() {
    if (words) ubrk_close(words);
  }

  bool HasFiles(const std::string& name) const {
    return FileReader::IsRegularFile(folder / (name + ".aff")) && FileReader::IsRegularFile(folder / (name + ".dic"));
  }

  // Returns the dictionary of this name, reading it only on the first call. The slot is filled
  // before the files are looked at, so a failure stays in it with its reason and later calls do
  // not try again. Callers must test hunspell before using the result.
  Dictionary& Load(const std::string& name) {
    auto& slot = dictionaries[name];
    if (slot) return *slot;
    slot = std::make_unique<Dictionary>();
    Dictionary& d = *slot;
    const std::filesystem::path aff = folder / (name + ".aff");
    const std::filesystem::path dic = folder / (name + ".dic");
    // Hunspell opens the files itself: make sure first that they are regular files of a sane size.
    for (const auto& path : {aff, dic}) {
      FileReader::Facts facts;
      if (FileReader::Failure failure = FileReader::Stat(path, facts)) {
        d.reason = failure.message;
        return d;
      }
      if (facts.size > FileReader::kMaxSmallFileBytes) {
        d.reason = FileReader::EscapeForDisplay(path.string()) + ": larger than a dictionary may be";
        return d;
      }
    }
    // Only the first byte decides, so a file that opens with a byte order mark or a blank line is
    // refused before Hunspell sees it.
    std::vector<uint8> head;
    if (FileReader::Failure failure = FileReader::ReadHead(dic, head, 32)) {
      d.reason = failure.message;
      return d;
    }
    // A dictionary starts with its word count.
    if (head.empty() || !std::isdigit(head[0])) {
      d.reason = FileReader::EscapeForDisplay(dic.string()) + ": not a dictionary (no word count on its first line)";
      return d;
    }
    d.hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    // The converter comes after Hunspell because the encoding's name is taken from the loaded
    // dictionary; an empty name falls back to ISO-8859-1.
    UErrorCode status = U_ZERO_ERROR;
    const std::string& encoding = d.hunspell->get_dict_encoding();
    d.converter = ucnv_open(encoding.empty() ? "ISO-8859-1" : encoding.c_str(), &status);
    if (U_FAILURE(status)) {
      d.hunspell.reset();
      d.converter = nullptr;
      d.reason = FileReader::EscapeForDisplay(aff.string()) + ": unknown encoding " + FileReader::Excerpt(encoding);
      return d;
    }
    // A character the encoding lacks cannot be in the dictionary: make it an error, not a '?'.
    ucnv_setFromUCallBack(d.converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return d;
  }

  // The word is taken by value because it is altered here and then moved into the cache as its
  // key. Both forms of the apostrophe therefore share one entry.
  bool IsCorrect(Dictionary& d, std::u16string word) {
    // The typographic apostrophe is the dictionary's plain one.
    std::replace(word.begin(), word.end(), u'\u2019', u'\'');
    if (auto it = d.known.find(word); it != d.known.end()) return it->second;
    std::string bytes(word.size() * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    // One converter serves all words of the dictionary, so nothing of an earlier, perhaps failed,
    // conversion may carry over into this one.
    ucnv_reset(d.converter);
    const int32_t n = ucnv_fromUChars(d.converter, bytes.data(), static_cast<int32_t>(bytes.size()), word.data(),
                                      static_cast<int32_t>(word.size()), &status);
    // Stays false when the conversion stopped, so a word with a character outside the encoding is
    // misspelt, and that verdict is cached as well.
    bool correct = false;
    if (U_SUCCESS(status) && n >= 0) {
      bytes.resize(size_t(n));
      correct = d.hunspell->spell(bytes);
    }
    d.known.emplace(std::move(word), correct);
    return correct;
  }
};

SpellChecker::SpellChecker(std::filesystem::path dictionaryFolder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(dictionaryFolder);
}

SpellChecker::~SpellChecker() = default;

// Tries the name itself, then its usual region, then the folder: "en" takes en, else en_US, else
// the first region found there, such as en_AU before en_GB.
std::string SpellChecker::DictionaryFor(std::string_view language) const {
  const std::string name = NormalLanguage(language);
  if (name.empty()) return {};
  if (impl_->HasFiles(name)) return name;
  if (name.find('_') != std::string::npos) return {};  // a region the folder lacks: not another one
  for (const auto& [alone, usual] : kUsualRegions) {
    if (alone == name && impl_->HasFiles(std::string(usual))) return std::string(usual);
  }
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(impl_->folder, ec)) {
    const std::string file = entry.path().filename().string();
    // The 5 stands for the underscore and ".aff": for "en" a file name must be longer than 7
    // characters, so "en_.aff" fails and "en_GB.aff" passes.
    if (file.size() > name.size() + 5 && file.compare(0, name.size() + 1, name + "_") == 0 &&
        entry.path().extension() == ".aff") {
      const std::string candidate = entry.path().stem().string();
      if (!NormalLanguage(candidate).empty() && impl_->HasFiles(candidate)) found.push_back(candidate);
    }
  }
  // The folder is listed in no fixed order; sorting keeps the choice from depending on it.
  std::sort(found.begin(), found.end());
  return found.empty() ? std::string() : found.front();
}

SpellResult SpellChecker::CheckRange(std::u16string_view text, int32 start, int32 length, std::string_view language) {
  SpellResult result;
  const std::string name = DictionaryFor(language);
  if (name.empty()) {
    result.status = SpellStatus::kNoDictionary;
    result.message = "no dictionary for the language \"" + FileReader::Excerpt(language) + "\" in " +
                     FileReader::EscapeForDisplay(impl_->folder.string());
    return result;
  }
  Impl::Dictionary& dictionary = impl_->Load(name);
  if (!dictionary.hunspell) {
    result.status = SpellStatus::kNoDictionary;
    result.message = dictionary.reason;
    return result;
  }
  result.dictionary = name;
  const auto size = static_cast<int32>(std::min(text.size(), size_t(INT32_MAX)));
  const int32 from = std::clamp(start, 0, size);
  // Added as int64 so that a large length cannot overflow: 10 plus INT32_MAX simply ends at size.
  // A negative length takes the rest of the text.
  const int32 to = length < 0 ? size : static_cast<int32>(std::min<int64>(int64(from) + length, size));
  if (from >= to) return result;

  UErrorCode status = U_ZERO_ERROR;
  // Opened by the first call that has text to look at, then reused until Impl closes it.
  if (!impl_->words) impl_->words = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
  if (U_FAILURE(status) || !impl_->words) {
    impl_->words = nullptr;
    result.status = SpellStatus::kNoDictionary;
    result.message = "no word boundaries: " + std::string(u_errorName(status));
    return result;
  }
  ubrk_setText(impl_->words, text.data(), size, &status);
  // Start at the boundary at or before the range, so a word the range cuts is checked whole.
  int32 wordStart = from == 0 ? 0 : ubrk_preceding(impl_->words, from + 1);
  if (wordStart == UBRK_DONE) wordStart = 0;
  for (int32 end = ubrk_following(impl_->words, wordStart); end != UBRK_DONE && wordStart < to;
       wordStart = end, end = ubrk_next(impl_->words)) {
    // The status describes the segment that ends at the boundary just returned, here [wordStart,
    // end).
    const int32 kind = ubrk_getRuleStatus(impl_->words);
    if (end <= from) continue;
    // Letters only: numbers, spaces and punctuation are never misspelt, and kana and ideographs
    // are no matter for an alphabetic dictionary.
    if (kind < UBRK_WORD_LETTER || kind >= UBRK_WORD_LETTER_LIMIT) continue;
    const std::u16string_view word = text.substr(size_t(wordStart), size_t(end - wordStart));
    if (word.size() > kMaxWordLength || HasDigit(word)) continue;
    // The whole word is reported even where the range cuts it: in "good wrod" the range [6, 7)
    // gives start 5 and length 4.
    if (!impl_->IsCorrect(dictionary, std::u16string(word))) result.misspellings.push_back({wordStart, end - wordStart});
  }
  return result;
}

WordState SpellChecker::CheckWord(std::u16string_view word, std::string_view language) {
  // A word that ICU cuts into several segments is misspelt if one of them is. An empty word has
  // nothing to check and counts as correct once its dictionary loads.
  const SpellResult result = CheckRange(word, 0, static_cast<int32>(word.size()), language);
  if (result.status == SpellStatus::kNoDictionary) return WordState::kNoDictionary;
  return result.misspellings.empty() ? WordState::kCorrect : WordState::kMisspelt;
}

}  // namespace hosttext
