// The text a text frame shows: which story thread it belongs to and where in that thread it stands,
// so that frames threaded through one story can be told apart from frames of other stories.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IFrameText : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{5837};
  // The story the frame shows (the key that threaded frames share); kInvalidUID when it shows none.
  virtual UID GetTextModelUID() const = 0;
  // The frame's place in the story's thread of frames, from 0 for the first frame.
  virtual int32 GetFrameIndex() const = 0;
};
constexpr IID kFrameTextIID = IFrameText::kDefaultIID;
