// A footnote (kFootnoteBoss): its reference in the story's text and its own story thread, composed
// below the body text of the column that holds the reference. The boss also holds the thread's
// parcel list (IParcelListHolder 401, IParcelList 630) and is an owned item of the text (51812).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IFootnote : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70241};
  virtual UIDRef GetStoryRef() const = 0;
  // The reference's placeholder index in the story; -1 when it is gone.
  virtual int32 GetReferenceIndex() const = 0;
  // The footnote's number, from 1 in story order.
  virtual int32 GetNumber() const = 0;
};
constexpr IID kFootnoteIID = IFootnote::kDefaultIID;
