// An item anchored in text (an inline, kInlineBoss): where it stands. An inline has no parent in
// the item hierarchy; its page item is its child, and the text frame that sets it leads on to the
// spread.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class ITextModel;

class QUILL_HOST_API IAnchoredItemPosition : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{596};
  // The story's text model, with a reference; nil when the story is gone.
  virtual ITextModel* QueryTextModel() const = 0;
  // The index of the inline's placeholder in the story; -1 when its text was deleted.
  virtual int32 GetTextIndex() const = 0;
  // The text frame the inline is set in; kInvalidUID while its text is overset or hidden.
  virtual UID GetFrameUID() const = 0;
  // The object whose hierarchy leads on from the inline (the text frame) asked for `iid`, with a
  // reference; nil where GetFrameUID is kInvalidUID.
  virtual IQRUnknown* QueryParentObject(IID iid) const = 0;
};
constexpr IID kAnchoredItemPositionIID = IAnchoredItemPosition::kDefaultIID;
