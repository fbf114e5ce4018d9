// Font look-ups by name. On the session: the installed fonts (fontconfig, host/font/FontCatalog.h).
// On a document: the same, except that a face the document marks missing is missing there; and
// whether the document uses a font. Its protocol (the same number) carries kFontListChangedMessage
// on the session's subject when the installed fonts change (a font folder is added).
#pragma once

#include <string>

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

constexpr MessageID kFontListChangedMessage{16074};

class QUILL_HOST_API IDocFontUsage : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15873};

  // The font of `name`, with a reference for the caller. Without `style` (or with an empty one) the
  // name is a face an open document names ("Family" or "Family Style"), else an installed face's
  // PostScript name, full name or face name, else a family; with `style`, `name` is the family.
  // Never nil for a non-empty name: a font that is not installed comes back with its status
  // (IQRFont::Status) and the names asked for. `scriptFlags`, `fuzz` and `reserved` are accepted for
  // callers that pass them (0x40000000, 0.7, 0) and change nothing. Nil for an empty name.
  virtual IQRFont* QueryFont(const QRString& name, const QRString* style, uint32 scriptFlags,
                             const QRReal* fuzz, int32 reserved) const = 0;
  // On a document: true when the document names the font (family and style); on the session: true
  // when any open document does.
  virtual bool16 IsFontUsed(const IQRFont* font) const = 0;
  // The name of the font the user interface uses for a script system (QRLocaleId::GetUIScript), for
  // QueryFont; empty for a script system the host has no font for.
  virtual std::string GetUIFontName(int32 scriptSystem) const = 0;
};
constexpr IID kDocFontUsageIID = IDocFontUsage::kDefaultIID;
