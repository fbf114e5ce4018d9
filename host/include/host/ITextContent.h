// The text content of one text frame (kTextContentBoss, the frame's child that holds its columns):
// the part of the story's own thread the frame shows.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class ITextModel;

class QUILL_HOST_API ITextContent : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{51730};
  // True when the frame is the last of its thread and text of the thread fits in none of its frames.
  virtual bool16 IsOverset() const = 0;
  // The holder of the thread's parcel list (IParcelList 630 on it), with a reference.
  virtual IQRUnknown* QueryStoryThreadObject() const = 0;
  // The text the frame's columns hold: first index and span (0 for a frame nothing fitted into,
  // which starts where the text it would have shown begins).
  virtual int32 GetTextStart() const = 0;
  virtual int32 GetTextSpan() const = 0;
  // With a reference; nil for a frame that shows no story.
  virtual ITextModel* QueryTextModel() const = 0;
  virtual UID GetTextFrameUID() const = 0;
};
constexpr IID kTextContentIID = ITextContent::kDefaultIID;
