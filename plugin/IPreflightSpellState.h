// What the spell watch last saw of one document (on each document): whether it looked at all,
// whether dynamic spelling was on, whether the document had misspelled words, and a request to count
// the next look as a change.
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
};
constexpr IID kPreflightSpellStateIID = IPreflightSpellState::kDefaultIID;
