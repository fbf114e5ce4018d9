// An item that a story's text owns, standing at one placeholder character of it.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IOwnedItem : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{51812};
  virtual UIDRef GetStoryRef() const = 0;
  // The placeholder's text index; -1 when the item no longer stands in text.
  virtual int32 GetTextIndex() const = 0;
  // The object the item is (for a variable instance: ITextVariableInstance 642, with its name 4103)
  // asked for `iid`, with a reference.
  virtual IQRUnknown* QueryOwnedObject(IID iid) const = 0;
};
constexpr IID kOwnedItemIID = IOwnedItem::kDefaultIID;
