// One thread of a story's text: the story's own text, a footnote's, a note's or a table cell's. A
// thread is named by its owner (the story, the footnote, the note or the table) and a key within
// that owner, and its composed text is kept in the parcel list of its holder.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IStoryThread : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70230};

  virtual UIDRef GetStoryRef() const = 0;
  virtual UID GetOwnerUID() const = 0;
  virtual uint32 GetKey() const = 0;
  virtual int32 GetTextStart() const = 0;
  // The thread's span, its final paragraph end included.
  virtual int32 GetTextSpan() const = 0;
  // The object that holds the thread's parcel list (IParcelListHolder 401 and IParcelList 630);
  // kInvalidUID for a thread that is not composed (a note's).
  virtual UID GetParcelListHolderUID() const = 0;
  // That object asked for `iid`, with a reference; nil when there is none.
  virtual IQRUnknown* QueryParcelListHolder(IID iid) const = 0;
};
constexpr IID kStoryThreadIID = IStoryThread::kDefaultIID;
