// The host's font manager and text utilities on the utilities boss (one interface for both uses of
// the number): whether a font may be copied, the regular-style test, and the items anchored in a
// range of a story's text.
#pragma once

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class ITextModel;

class QUILL_HOST_API IFontMgr : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{650};
  // True when the font's permissions let it be copied (into a package); false for nil, a missing
  // font, or a font whose permission list holds a restricted-licence or bitmap-only entry.
  virtual bool16 MayCopyFont(const IQRFont* font) const = 0;
  // True for a style name that means the regular face ("", "Regular", "Roman", "Normal", "Book",
  // "Plain"; ASCII case ignored).
  virtual bool16 IsRegularStyle(const QRString& style) const = 0;
  // Appends to `out` the UIDs of the items anchored in [start, start + length) of `model`'s text, in
  // text order; `flags` is 0. Nothing for a nil model or an empty range.
  virtual void GetAnchoredItems(const ITextModel* model, int32 start, int32 length, UIDList* out,
                                int32 flags) const = 0;
};
constexpr IID kFontMgrIID = IFontMgr::kDefaultIID;
