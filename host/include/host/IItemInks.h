// A drawn item's inks: what the item prints with, reported to a caller-owned IInkResourceData.
#pragma once

#include "host/IQRUnknown.h"

class IInkResourceData;

class QUILL_HOST_API IItemInks : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{7959};
  // Reports the item's own inks (not those of its children): for a fill or a stroke that marks
  // (a swatch, a tint above 0, for the stroke a weight above 0) the swatch and its inks (AddSwatch,
  // then AddProcessInks for a process colour or AddSpotInk for a spot one); for a placed graphic the
  // inks its file prints with (AddInk for inks of the document's ink list). Nothing for an item
  // that marks nothing. Calls BeginItem and EndItem around the reports.
  virtual void ReportInks(IInkResourceData* resource) const = 0;
};
constexpr IID kItemInksIID = IItemInks::kDefaultIID;
