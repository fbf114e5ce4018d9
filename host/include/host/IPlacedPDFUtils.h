// The fonts of placed PDFs, one call back per font, on the utilities boss (UtilsBoss::QueryUtils).
// Fonts come from the file through qpdf: every font the pages' resources reach.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

// A font of a placed PDF. Handles are counted: one given to a callback is the callback's to keep
// for the call; a handle kept (GetFontInfo's `keep`) is given back with ReleaseFont.
struct PDFFontRecord;
using PDFFontHandle = PDFFontRecord*;

class QUILL_HOST_API PDFFontCallback {
 public:
  virtual ~PDFFontCallback() = default;
  // Called once per font; answering 0 stops the walk, any other value goes on.
  virtual int32 OnFont(PDFFontHandle font) = 0;
};

class QUILL_HOST_API IPlacedPDFUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{9659};

  // Calls `callback` for each font of the PDF that the item places, in the file's order; answers
  // how many fonts it called back for (0 for an item that places no readable PDF).
  virtual int32 ForEachFont(const UIDRef& item, PDFFontCallback* callback) const = 0;
  // The font's name as the file gives it (subset prefix included), its type ("Type1", "TrueType",
  // "Type0", "Type3", "MMType1", "CIDFontType0", "CIDFontType2"), its style as the name or the
  // descriptor tells it ("Bold", "Italic", "BoldItalic", or empty); `keep` (may be nil) gets a new
  // reference to the handle. False for a nil handle.
  virtual bool16 GetFontInfo(PDFFontHandle font, QRString* name, QRString* type, QRString* style,
                             PDFFontHandle* keep) const = 0;
  // True when the file carries the font's program (Type 3 glyphs always are).
  virtual bool16 IsFontEmbedded(PDFFontHandle font) const = 0;
  // A second way to name a font that is not embedded, for the look-up by family and style: the
  // family and style of a "Family,Style" name or of the descriptor's /FontFamily; false when the
  // font gives none.
  virtual bool16 GetSecondReference(PDFFontHandle font, QRString* family, QRString* style) const = 0;
  // Gives back a reference (nil does nothing).
  virtual void ReleaseFont(PDFFontHandle font) const = 0;
};
constexpr IID kPlacedPDFUtilsIID = IPlacedPDFUtils::kDefaultIID;
