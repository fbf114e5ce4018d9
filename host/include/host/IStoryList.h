// The document's stories, on the document boss, and whether their composition is up to date.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IStoryList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{568};
  virtual int32 GetStoryCount() const = 0;
  // A story (kStoryBoss, ITextModel); kInvalidUID past the end.
  virtual UID GetNthStoryUID(int32 index) const = 0;
  virtual UIDRef GetNthStoryRef(int32 index) const = 0;
  // True while text of some story waits to be composed again after an edit (the host composes it
  // in idle time, or when composed text is asked for). The same number is the story-list protocol.
  virtual bool16 IsCompositionPending() const = 0;
};
constexpr IID kStoryListIID = IStoryList::kDefaultIID;
