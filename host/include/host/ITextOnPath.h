// The text that runs along a page item's path.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API ITextOnPath : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{45825};
  // The page item that holds the text on the path; kInvalidUID when the path carries none.
  virtual UID GetTextItemUID() const = 0;
};
constexpr IID kTextOnPathIID = ITextOnPath::kDefaultIID;
