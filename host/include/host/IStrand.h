// A strand of a story: runs over the story's text indexes, each with one value (a style and its
// overrides, an owned item, a spelling state). This interface gives the runs' extents.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IStrand : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{520};
  // The text indexes the strand covers (the story's total length).
  virtual int32 GetLength() const = 0;
  // The run that holds `index`: its first index and its length; both 0 outside the story.
  virtual int32 GetRunStart(int32 index) const = 0;
  virtual int32 GetRunLength(int32 index) const = 0;
};
constexpr IID kStrandIID = IStrand::kDefaultIID;
