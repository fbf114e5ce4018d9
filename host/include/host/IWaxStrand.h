// A story's composed text (the wax), on the object ITextModel::QueryWaxStrand answers: lines and runs
// of every composed thread, reached through iterators.
#pragma once

#include "host/IQRUnknown.h"

class IWaxIterator;

class QUILL_HOST_API IWaxStrand : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{583};
  // A new iterator over the composed lines; the caller deletes it. The story is brought up to date
  // first (what an edit damaged is composed again), and the iterator keeps that composition while
  // it lives, so later edits never invalidate the lines it hands out.
  virtual IWaxIterator* NewWaxIterator() const = 0;
  // True while some text of the story waits to be composed again after an edit.
  virtual bool16 IsDamaged() const = 0;
};
constexpr IID kWaxStrandIID = IWaxStrand::kDefaultIID;
