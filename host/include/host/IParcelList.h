// The composed parcels of one story thread, in thread order: a parcel is the text one column (or one
// band of columns, a footnote area, a table cell) holds. On the holder of the parcel list, beside
// IParcelListHolder (401). Queries bring the composition up to date first, except the damage test,
// which tells what an edit left to compose.
#pragma once

#include "host/IQRUnknown.h"
#include "host/ParcelKey.h"
#include "host/QRRect.h"
#include "host/UID.h"

class IStoryThread;

class QUILL_HOST_API IParcelList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{630};

  virtual UIDRef GetStoryRef() const = 0;
  // The thread whose parcels these are, with a reference.
  virtual IStoryThread* QueryStoryThread() const = 0;

  virtual int32 GetParcelCount() const = 0;
  virtual ParcelKey GetNthParcelKey(int32 index) const = 0;
  // The parcel that holds a text index of the thread; the default key when none does (overset).
  virtual ParcelKey GetParcelKeyAt(int32 textIndex) const = 0;
  // The first text index of a parcel; -1 for a key the list does not have.
  virtual int32 GetParcelFirstIndex(ParcelKey key) const = 0;
  // The text a parcel holds; 0 for an unknown key and for a parcel nothing fitted into.
  virtual int32 GetParcelTextSpan(ParcelKey key) const = 0;
  // True when an edit made the parcel out of date and it has not been composed again.
  virtual bool16 IsParcelDamaged(ParcelKey key) const = 0;
  // The frame (kTextFrameBoss) a parcel lies in and its bounds in that frame's inner coordinates;
  // kInvalidUID and an empty rectangle for footnote areas and cells of no frame.
  virtual UID GetParcelFrameUID(ParcelKey key) const = 0;
  virtual QRRect GetParcelBounds(ParcelKey key) const = 0;

  // True when text of the thread fits in none of its parcels; `firstOverset` receives the first
  // such index, or 0xFFFFFFFF when the thread fits.
  virtual bool16 IsOverset(uint32* firstOverset = nullptr) const = 0;
  // The thread's span (its final paragraph end included); `start` receives its first index.
  virtual int32 GetThreadSpan(int32* start) const = 0;
};
constexpr IID kParcelListIID = IParcelList::kDefaultIID;

// The index IParcelList::IsOverset gives when nothing is overset.
constexpr uint32 kNoOversetIndex = 0xFFFFFFFF;
