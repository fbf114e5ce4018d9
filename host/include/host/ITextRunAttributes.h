// The text attributes of a composed run as it was set (on wax runs, and on the bullets-and-numbering
// adornment of a run, for the bullet's own font and colours).
#pragma once

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API ITextRunAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{591};

  // True when the run's font could not be found, or its file could not be read: the run was set in
  // the fallback face.
  virtual bool16 IsFontMissing() const = 0;
  // The name of the font the text asks for ("Family Style"), not translatable.
  virtual void GetFontName(QRString* out) const = 0;
  // The run's font in the story's font table (ITextScanner::QueryFont); kInvalidFontIndex (ITextScanner.h)
  // for a run without a font.
  virtual uint32 GetFontIndex() const = 0;
  // The font object of the run's font, with a reference; nil for a run without a font.
  virtual IQRFont* QueryFont() const = 0;
  // Overprint of the fill (0) or the stroke (1): 1 when on, 0 when off.
  virtual int32 GetOverprint(int32 which) const = 0;
  virtual QRReal GetPointSize() const = 0;
  // 1 = 100 %.
  virtual QRReal GetHorizontalScale() const = 0;
  virtual QRReal GetVerticalScale() const = 0;
  // The horizontal glyph scale that justification added (1 when none).
  virtual QRReal GetJustificationGlyphScale() const = 0;
};
constexpr IID kTextRunAttributesIID = ITextRunAttributes::kDefaultIID;
