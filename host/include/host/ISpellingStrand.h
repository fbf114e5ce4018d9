// The spelling of a story's text as runs of states (the text model's strand kSpellingStrand). The
// text is checked per word in the language its attributes give, against the host's dictionaries.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ISpellingStrand : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{11551};
  enum State : int32 {
    kEnd = -1,                    // at or past the story's end
    kUnchecked = 0,               // text that is not checked (not words, or spelling finds nothing)
    kCorrect = 1,
    kMisspelled = 2,
    kRepeatedWord = 3,
    kUncapitalizedWord = 4,       // a word the dictionary knows only capitalised
    kUncapitalizedSentence = 5,   // a sentence that does not start with a capital
    kUnknownCase = 6,             // a word in a case the dictionary does not know (mIxed)
    kNoDictionary = 7,            // a word in a language without a dictionary: not checked
  };
  // The run that holds `position`: its state, into `start` and `length` its extent. States 2 to 6
  // are misspellings.
  virtual int32 GetRunState(int32 position, int32* start, int32* length) const = 0;
};
constexpr IID kSpellingStrandIID = ISpellingStrand::kDefaultIID;
