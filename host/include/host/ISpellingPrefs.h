// The session's spelling preferences, on the session workspace. The order of the operations is
// part of the contract: spelling on is the first, dynamic spelling the eleventh.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API ISpellingPrefs : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{20992};
  virtual bool16 IsSpellingEnabled() const = 0;
  virtual bool16 FindsMisspelledWords() const = 0;
  virtual bool16 FindsRepeatedWords() const = 0;
  virtual bool16 FindsUncapitalizedWords() const = 0;
  virtual bool16 FindsUncapitalizedSentences() const = 0;
  virtual void SetSpellingEnabled(bool16 on) = 0;
  virtual void SetFindsMisspelledWords(bool16 on) = 0;
  virtual void SetFindsRepeatedWords(bool16 on) = 0;
  virtual void SetFindsUncapitalizedWords(bool16 on) = 0;
  virtual void SetFindsUncapitalizedSentences(bool16 on) = 0;
  // Whether misspellings are found while the user types.
  virtual bool16 IsDynamicSpellingEnabled() const = 0;
  virtual void SetDynamicSpellingEnabled(bool16 on) = 0;
};
constexpr IID kSpellingPrefsIID = ISpellingPrefs::kDefaultIID;
