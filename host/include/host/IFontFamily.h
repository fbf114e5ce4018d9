// A font family a document uses, with the styles it uses of it. One persistent boss per family in the
// document's database; IDocFontList finds them.
#pragma once

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

constexpr ClassID kFontFamilyBoss{15875};

class QUILL_HOST_API IFontFamily : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15875};

  virtual QRString GetFamilyName() const = 0;
  virtual int32 GetNumFaces() const = 0;
  // The style at `index` in the document's order; empty past the end.
  virtual QRString GetNthStyleName(int32 index) const = 0;
  // The index of `style` (exact match first, then ignoring ASCII case); -1 when the family lacks it.
  virtual int32 GetStyleIndex(const QRString& style) const = 0;
  // The face name for a style: "Family Style", or the family alone for "Regular" (and an empty
  // style). The name is not translatable.
  virtual QRString GetFaceName(const QRString& style) const = 0;
  // Writes the font's name for the style into `out` (the face name); the text is not translatable.
  virtual void GetFontName(const QRString& style, QRString* out) const = 0;
  // The font of a style, with a reference for the caller; never nil: the installed face's font, or
  // one with its status (IQRFont::Status) and reason. A style the document marks missing comes back
  // kFontNotAvailable; a style the family does not list is looked up all the same. `secondStyle` and
  // `fuzz` are accepted for callers that pass them.
  virtual IQRFont* QueryFace(const QRString& style, const QRString* secondStyle,
                             const QRReal* fuzz) const = 0;
};
constexpr IID kFontFamilyIID = IFontFamily::kDefaultIID;
