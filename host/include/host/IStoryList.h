// The document's stories, on the document boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IStoryList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{568};
  virtual int32 GetStoryCount() const = 0;
  // A story (kStoryBoss, IStoryText); kInvalidUID past the end.
  virtual UID GetNthStoryUID(int32 index) const = 0;
};
constexpr IID kStoryListIID = IStoryList::kDefaultIID;
