// The object that holds a story thread's parcel list (the story for its own thread, a footnote, a
// table cell's text): its parcels in order by key, and where a paragraph's span-columns setting
// could not be applied. The same boss carries the parcel list (IParcelList, 630).
#pragma once

#include "host/IQRUnknown.h"
#include "host/ParcelKey.h"

class QUILL_HOST_API IParcelListHolder : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{401};
  virtual int32 GetParcelCount() const = 0;
  // The key of the parcel at `index`; the default key past the end.
  virtual ParcelKey GetNthParcelKey(int32 index) const = 0;
  // The index of the parcel of `key`; -1 when the list has none.
  virtual int32 GetParcelIndex(ParcelKey key) const = 0;
  // Whether a paragraph of the parcel at `index` has a span or split setting that cannot be
  // applied there; `kind` receives that setting's kind (1 span, 2 split). False (kind 0) otherwise.
  virtual bool16 GetColumnSpanProblem(int32 index, int32* kind) const = 0;
};
constexpr IID kParcelListHolderIID = IParcelListHolder::kDefaultIID;
