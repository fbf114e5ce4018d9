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
  // A number that stays the same while every story's spelling strand (kSpellingStrand) answers as it
  // did: it changes when a story's text or attributes, the styles, the story list, the spelling
  // preferences, the ignored words or the dictionaries change. Numbers are never reused, not even by
  // another document. Where text is shown (ISpellingUtils::TestTextPosition) is not covered.
  virtual uint64 GetSpellingStamp() const = 0;
};
constexpr IID kStoryListIID = IStoryList::kDefaultIID;
