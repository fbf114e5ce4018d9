// A note (kNoteBoss): text a user left in a story, anchored at a placeholder, never composed.
#pragma once

#include <string>

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API INote : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70242};
  virtual UIDRef GetStoryRef() const = 0;
  virtual int32 GetAnchorIndex() const = 0;
  virtual std::string GetAuthor() const = 0;
  // The note's thread in the story.
  virtual int32 GetTextStart() const = 0;
  virtual int32 GetTextSpan() const = 0;
};
constexpr IID kNoteIID = INote::kDefaultIID;
