// Spelling: the session's spelling preferences (20992, on the session workspace), the spelling of
// each story as runs of states (the strand 11554 / 11551), found with the host's spelling checker
// per word in the language the text's attributes give.
#include <algorithm>
#include <atomic>
#include <mutex>

#include <unicode/uchar.h>

#include "host/ISpellingPrefs.h"
#include "host/ISpellingStrand.h"
#include "host/ISpellingUtils.h"
#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "host/Session.h"
#include "host/TextIDs.h"
#include "host/WideString.h"
#include "kernel/Kernel.h"
#include "text/StoryAttributes.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextTransient.h"
#include "text/spell/SpellChecker.h"

namespace hosttext {
namespace {

// Everything starts switched on, so preferences that were never set or read back ask for each kind
// of check.
struct SpellingPrefsFields {
  bool enabled = true, misspelled = true, repeated = true, uncapitalizedWords = true, uncapitalizedSentences = true;
  bool dynamic = true;
};

class SpellingPrefsImpl final : public CQRUnknown<ISpellingPrefs> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsSpellingEnabled() const override { return fF.enabled ? kTrue : kFalse; }
  bool16 FindsMisspelledWords() const override { return fF.misspelled ? kTrue : kFalse; }
  bool16 FindsRepeatedWords() const override { return fF.repeated ? kTrue : kFalse; }
  bool16 FindsUncapitalizedWords() const override { return fF.uncapitalizedWords ? kTrue : kFalse; }
  bool16 FindsUncapitalizedSentences() const override { return fF.uncapitalizedSentences ? kTrue : kFalse; }
  void SetSpellingEnabled(bool16 on) override { Set(fF.enabled, on); }
  void SetFindsMisspelledWords(bool16 on) override { Set(fF.misspelled, on); }
  void SetFindsRepeatedWords(bool16 on) override { Set(fF.repeated, on); }
  void SetFindsUncapitalizedWords(bool16 on) override { Set(fF.uncapitalizedWords, on); }
  void SetFindsUncapitalizedSentences(bool16 on) override { Set(fF.uncapitalizedSentences, on); }
  bool16 IsDynamicSpellingEnabled() const override { return fF.dynamic ? kTrue : kFalse; }
  void SetDynamicSpellingEnabled(bool16 on) override { Set(fF.dynamic, on); }

  // The order of these transfers is the stored layout: preferences already saved read back
  // correctly only while the six flags keep their places.
  void ReadWrite(IQRStream* s, ImplementationID) {
    s->XferBool(fF.enabled), s->XferBool(fF.misspelled), s->XferBool(fF.repeated);
    s->XferBool(fF.uncapitalizedWords), s->XferBool(fF.uncapitalizedSentences), s->XferBool(fF.dynamic);
  }

 private:
  // The setters all come through here. Setting a flag to the value it already has does nothing; a
  // real change calls PreDirty before the field is touched, then moves the spelling epoch, which
  // makes each story's cached runs stale. Any nonzero bool16 counts as on.
  void Set(bool& field, bool16 on) {
    if (field == (on != kFalse)) return;
    PreDirty();
    field = on != kFalse;
    ChangeSpellingEpoch();
  }
  SpellingPrefsFields fF;
};

// The session's checker over the Debian dictionaries; made when first needed. Never destroyed: its
// memory goes back with the process, and freeing a loaded dictionary word by word at exit costs half
// as much again as loading it.
SpellChecker& Checker() {
  static SpellChecker& checker = *new SpellChecker;
  return checker;
}
// Guards the one checker the stories share. It is a plain mutex, so code that holds it must not
// lock it again.
std::mutex& CheckerMutex() {
  static std::mutex m;
  return m;
}

struct SpellRun {
  int32 start = 0, length = 0, state = ISpellingStrand::kUnchecked;
};

// Letters (of any script) and the apostrophes inside words; surrogate halves count as letters so
// that a word of supplementary characters stays whole.
bool IsWordChar(char16_t c) {
  return u_isalpha(UChar32(c)) || c == u'\'' || c == 0x2019 || (c >= 0xD800 && c <= 0xDFFF);
}
bool IsLower(char16_t c) { return u_islower(UChar32(c)); }
// Maps one unit to one unit, so a word keeps its length. A letter whose simple upper case lies
// beyond 0xFFFF stays as it is.
char16_t Upper(char16_t c) {
  const UChar32 u = u_toupper(UChar32(c));
  return u <= 0xFFFF ? char16_t(u) : c;
}

std::u16string Lower(std::u16string_view word) {
  std::u16string out(word);
  for (char16_t& c : out) {
    const UChar32 l = u_tolower(UChar32(c));
    if (l <= 0xFFFF) c = char16_t(l);
  }
  return out;
}
// Upper case after the first letter, and not all of it upper case (that is how headings are set).
bool IsMixedCase(std::u16string_view word) {
  // mIxed gives true; Mixed has no later capital and MIXED no small letter, so both give false.
  bool upperLater = false, lower = false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (u_isupper(UChar32(word[i])) && i > 0) upperLater = true;
    if (IsLower(word[i])) lower = true;
  }
  return upperLater && lower;
}

// Makes two passes over each stretch of one language, first with the dictionary and then word by
// word, both adding to marks. The marks are then sorted and the gaps filled with correct text, so
// the runs come out in text order without overlap, which the binary search in GetRunState depends
// on.
std::vector<SpellRun> SpellStory(IDataBase* db, UID story, const StoryFields& f, const StoryAttributeTable& attrs) {
  std::vector<SpellRun> marks;  // the runs that are not correct, in text order
  ISession* session = GetExecutionContextSession();
  InterfacePtr<IQRUnknown> ws(session ? session->QueryWorkspace() : nullptr);
  InterfacePtr<ISpellingPrefs> prefs(ws.get(), kSpellingPrefsIID);
  InterfacePtr<ISpellingUtils> utils(UtilsBoss::QueryUtils<ISpellingUtils>());
  // With no session, workspace or preferences to ask, each check is on.
  const bool misspelled = !prefs || prefs->FindsMisspelledWords();
  const bool repeated = !prefs || prefs->FindsRepeatedWords();
  const bool capWords = !prefs || prefs->FindsUncapitalizedWords();
  const bool capSentences = !prefs || prefs->FindsUncapitalizedSentences();
  const std::u16string& text = f.text;
  // Stretches of one language, within one thread (notes are text nobody prints, but still text).
  size_t s = 0;
  while (s < attrs.segments.size()) {
    const std::string lang = std::get<std::string>(attrs.Value(int32(s), kTextAttrLanguage));
    const ThreadInfo* t = f.ThreadAt(attrs.segments[s].start);
    // Segments also break where only the font changes, so neighbours are joined first: {0, 3} and
    // {3, 2} in one language and thread are checked as 0 to 5, and a word half in bold stays
    // whole.
    size_t e = s + 1;
    while (e < attrs.segments.size() && std::get<std::string>(attrs.Value(int32(e), kTextAttrLanguage)) == lang &&
           f.ThreadAt(attrs.segments[e].start) == t)
      ++e;
    const int32 from = attrs.segments[s].start;
    const int32 to = attrs.segments[e - 1].start + attrs.segments[e - 1].length;
    // Moved on before the early continues below, which would otherwise repeat the same stretch
    // forever.
    s = e;
    if (lang == "none") {  // text set in no language is not checked
      marks.push_back({from, to - from, ISpellingStrand::kUnchecked});
      continue;
    }
    if (misspelled || capWords) {
      // Held for CheckRange and the CheckWord calls after it, and released before the
      // repeated-word pass, which needs no dictionary.
      std::lock_guard<std::mutex> lock(CheckerMutex());
      SpellResult r = Checker().CheckRange(text, from, to - from, lang);
      if (r.status == SpellStatus::kNoDictionary) {
        marks.push_back({from, to - from, ISpellingStrand::kNoDictionary});
        continue;
      }
      for (const Misspelling& m : r.misspellings) {
        const std::u16string word = text.substr(size_t(m.start), size_t(m.length));
        // An ignored word loses only its dictionary mark; the pass below can still mark it as
        // repeated.
        if (utils && utils->IsIgnoredWord(QRString(word))) continue;
        int32 state = ISpellingStrand::kMisspelled;
        // If the dictionary refuses paris but knows Paris, the word is uncapitalised rather than
        // misspelled.
        if (!word.empty() && IsLower(word[0])) {
          std::u16string cap = word;
          cap[0] = Upper(cap[0]);
          if (Checker().CheckWord(cap, lang) == WordState::kCorrect) state = ISpellingStrand::kUncapitalizedWord;
        }
        if (state == ISpellingStrand::kMisspelled && IsMixedCase(word)) {
          // A known word in a case no dictionary gives (mIxed): all lower or capitalised is right.
          std::u16string lower = Lower(word), cap = lower;
          cap[0] = Upper(cap[0]);
          if (Checker().CheckWord(lower, lang) == WordState::kCorrect || Checker().CheckWord(cap, lang) == WordState::kCorrect)
            state = ISpellingStrand::kUnknownCase;
        }
        // The state is settled before the preferences are applied, so with uncapitalised words
        // switched off paris gets no mark here, instead of falling back to misspelled.
        if (((state == ISpellingStrand::kMisspelled || state == ISpellingStrand::kUnknownCase) && misspelled) ||
            (state == ISpellingStrand::kUncapitalizedWord && capWords))
          marks.push_back({m.start, m.length, state});
      }
    }
    // Repeated words and sentences that start in lower case, word by word.
    std::u16string previous;
    bool sentenceStart = true;
    for (int32 i = from; i < to;) {
      if (!IsWordChar(text[size_t(i)])) {
        const char16_t c = text[size_t(i)];
        if (c == u'.' || c == u'!' || c == u'?' || IsParagraphEnd(c)) sentenceStart = true;
        // Only spaces and tabs keep the previous word: "the the" is a repeat, while "the, the" is
        // not, nor are equal words on either side of a digit.
        if (c != u' ' && c != u'\t') previous.clear();
        ++i;
        continue;
      }
      int32 j = i;
      while (j < to && IsWordChar(text[size_t(j)])) ++j;
      std::u16string word = text.substr(size_t(i), size_t(j - i));
      // Folding makes "The the" a repeat; the mark goes on the second word, {4, 3} if the text
      // starts there.
      const std::u16string folded = Lower(word);
      if (repeated && !previous.empty() && folded == previous) marks.push_back({i, j - i, ISpellingStrand::kRepeatedWord});
      if (capSentences && sentenceStart && IsLower(word[0])) marks.push_back({i, j - i, ISpellingStrand::kUncapitalizedSentence});
      sentenceStart = false;
      previous = folded;
      i = j;
    }
  }
  // Equal starts stay in the order they were added, so a dictionary mark comes before a
  // repeated-word mark on the same word and wins below: in "teh teh" the second word stays
  // misspelled. An unstable sort could swap them.
  std::stable_sort(marks.begin(), marks.end(), [](const SpellRun& a, const SpellRun& b) { return a.start < b.start; });
  // The strand: the marks where they do not overlap one before them, correct text between them.
  std::vector<SpellRun> runs;
  int32 at = 0;
  for (const SpellRun& m : marks) {
    // A mark that starts inside an accepted one is dropped whole. In ten units of text with marks
    // {2, 3} and {4, 2}, the second is left out and correct runs fill 0 to 2 and 5 to 10.
    if (m.start < at || m.length <= 0) continue;
    if (m.start > at) runs.push_back({at, m.start - at, ISpellingStrand::kCorrect});
    runs.push_back(m);
    at = m.start + m.length;
  }
  if (at < int32(text.size())) runs.push_back({at, int32(text.size()) - at, ISpellingStrand::kCorrect});
  (void)db, (void)story;
  return runs;
}

class IStorySpelling : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kStorySpellingIID;
  virtual std::shared_ptr<const std::vector<SpellRun>> Current() = 0;
};

class StorySpellingImpl final : public CQRUnknown<IStorySpelling> {
 public:
  using CQRUnknown::CQRUnknown;
  // Runs are reused until the story's generation or the spelling epoch moves. The pointer is
  // shared, so runs a caller holds survive a rebuild.
  std::shared_ptr<const std::vector<SpellRun>> Current() override {
    IDataBase* db = ::GetDataBase(this);
    const StoryFields* f = StoryFieldsOf(db, ::GetUID(this));
    auto attrs = AttributesOf(db, ::GetUID(this));
    if (!f || !attrs) return nullptr;
    // Read before the checking starts: if the epoch moves meanwhile, the older value is stored and
    // the next call checks again.
    const uint64 epoch = SpellingEpoch();
    if (!fRuns || fGeneration != f->generation || fEpoch != epoch) {
      fRuns = std::make_shared<std::vector<SpellRun>>(SpellStory(db, ::GetUID(this), *f, *attrs));
      fGeneration = f->generation;
      fEpoch = epoch;
    }
    return fRuns;
  }

 private:
  std::shared_ptr<const std::vector<SpellRun>> fRuns;
  uint64 fGeneration = 0, fEpoch = 0;
};

class SpellingStrandImpl final : public hostkernel::CompactUnknown<ISpellingStrand> {
 public:
  using CompactUnknown::CompactUnknown;
  // Finds the last run starting at or before the position, then makes sure the position is inside
  // it. For runs {0, 4} and {4, 3}, position 5 gives start 4 and length 3, and position 7 gives
  // kEnd.
  int32 GetRunState(int32 position, int32* start, int32* length) const override {
    // Set first, so that the kEnd returns leave the position and a zero length behind.
    if (start) *start = position;
    if (length) *length = 0;
    const StoryState* s = StateOf<StoryState>(this, kStrandStateIID);
    if (!s) return kEnd;
    InterfacePtr<IStorySpelling> sp(static_cast<IStorySpelling*>(s->db->Instantiate(s->story, kStorySpellingIID)));
    auto runs = sp ? sp->Current() : nullptr;
    if (!runs || position < 0) return kEnd;
    auto it = std::upper_bound(runs->begin(), runs->end(), position,
                               [](int32 p, const SpellRun& r) { return p < r.start; });
    if (it == runs->begin()) return kEnd;
    --it;
    if (position >= it->start + it->length) return kEnd;
    if (start) *start = it->start;
    if (length) *length = it->length;
    return it->state;
  }
};

std::atomic<uint64> gSpellingEpoch{0};

}  // namespace

uint64 SpellingEpoch() { return gSpellingEpoch.load(); }
// Makes the runs of each story count as stale; they are found again when next asked for, not here.
void ChangeSpellingEpoch() { ++gSpellingEpoch; }

void AddSpellingDefinitions(hostkernel::DefinitionSet& set) {
  using hostkernel::MakeHostImplementation;
  set.implementations.push_back(MakeHostImplementation<SpellingPrefsImpl>(kSpellingPrefsImpl, "kSpellingPrefsImpl"));
  set.implementations.push_back(MakeHostImplementation<StorySpellingImpl>(kStorySpellingImpl, "kStorySpellingImpl"));
  set.implementations.push_back(MakeHostImplementation<SpellingStrandImpl>(kSpellingStrandImpl, "kSpellingStrandImpl"));
}

}  // namespace hosttext
