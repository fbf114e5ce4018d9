// One column of a text frame (kTextColumnBoss, a child of the frame's text content): the parcel of
// its story thread it shows.
#pragma once

#include "host/IQRUnknown.h"
#include "host/ParcelKey.h"
#include "host/QRRect.h"
#include "host/UID.h"

class QUILL_HOST_API ITextColumn : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{399};
  // The holder of the parcel list the column's parcel belongs to (IParcelListHolder, 401), and the
  // parcel's key in it.
  virtual UID GetParcelListHolderUID() const = 0;
  virtual ParcelKey GetParcelKey() const = 0;
  virtual UID GetTextFrameUID() const = 0;
  // The column's place among the frame's columns, from 0, and its area in the frame's inner
  // coordinates (insets and gutters taken off).
  virtual int32 GetColumnIndex() const = 0;
  virtual QRRect GetColumnBounds() const = 0;
};
constexpr IID kTextColumnIID = ITextColumn::kDefaultIID;
