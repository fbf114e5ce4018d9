// The frames a story's own thread runs through, in thread order: the columns of its text frames
// (ITextColumn 399, with the hierarchy 11268 that leads to the frame and its page).
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IFrameList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70231};

  virtual int32 GetFrameCount() const = 0;
  virtual UID GetNthFrameUID(int32 index) const = 0;
  // The frame at `index` asked for `iid`, with a reference; nil past the end.
  virtual IQRUnknown* QueryNthFrame(int32 index, IID iid) const = 0;
  // The index of the frame whose composed text holds the text index; -1 when no frame does (the
  // index is overset, or lies outside the story's own thread).
  virtual int32 GetFrameIndexOfTextIndex(int32 index) const = 0;
  // The text frames (kTextFrameBoss) of the thread, in order.
  virtual int32 GetTextFrameCount() const = 0;
  virtual UID GetNthTextFrameUID(int32 index) const = 0;
  virtual UIDRef GetStoryRef() const = 0;
};
constexpr IID kFrameListIID = IFrameList::kDefaultIID;
