// Font and text utilities, on the utilities boss: the items anchored in text, whether a font may be
// copied, and which style names mean a family's regular style.
#pragma once

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class ITextModel;

class QUILL_HOST_API IFontMgr : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{650};
  // The items anchored in [start, start + length) of the model, in text order: tables (their
  // frames, kTableFrameBoss, in order), footnotes (kFootnoteBoss), inline items (kInlineBoss), notes
  // and variable instances. `flags` is 0.
  virtual void GetAnchoredItems(const ITextModel* model, int32 start, int32 length, UIDList* out,
                                int32 flags) const = 0;
  // True when the font's embedding permissions allow copying it (and for a font without any).
  virtual bool16 MayCopyFont(const IQRFont* font) const = 0;
  // True for the names that mean a family's regular style ("Regular", "Roman", "Book" and the like).
  virtual bool16 IsRegularStyleName(const QRString& style) const = 0;
};
constexpr IID kFontMgrIID = IFontMgr::kDefaultIID;
