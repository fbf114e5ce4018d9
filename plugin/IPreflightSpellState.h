// What the spell watch last saw of one document (on each document): whether it looked at all,
// whether dynamic spelling was on, whether the document had misspelled words, and a request to count
// the next look as a change. Whether the document has misspelled words may be left to be found when
// it is first asked: the walk over the stories loads the dictionaries, which a profile without the
// spelling rule never needs.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"

class IPreflightSpellState : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80483};

  virtual bool16 IsInitialized() const = 0;
  virtual void SetInitialized(bool16 initialized) = 0;
  virtual bool16 GetSpellingOn() const = 0;
  virtual void SetSpellingOn(bool16 on) = 0;
  virtual bool16 GetHasSpellingErrors() const = 0;
  virtual void SetHasSpellingErrors(bool16 hasErrors) = 0;
  virtual bool16 GetForceRecheck() const = 0;
  virtual void SetForceRecheck(bool16 force) = 0;

  // Leaves has spelling errors to be found (a walk over the document's stories, as the watch walks
  // them) by the next GetHasSpellingErrors; SetHasSpellingErrors settles it at once.
  virtual void DeferHasSpellingErrors() = 0;
  // Whether has spelling errors is still left to be found: nobody asked it since it was deferred.
  virtual bool16 IsHasSpellingErrorsDeferred() const = 0;
};
constexpr IID kPreflightSpellStateIID = IPreflightSpellState::kDefaultIID;
