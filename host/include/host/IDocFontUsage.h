// Font lookups by name. On the session: the session's fonts (QueryFont). On a document: also whether
// the document uses a font. Its protocol (the same number) carries kFontListChangedMessage on the
// session's subject when the set of available fonts changes.
#pragma once

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"

constexpr MessageID kFontListChangedMessage{16074};

class QUILL_HOST_API IDocFontUsage : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15873};

  // The font of `name` ("Family" or "Family Style"; with `style`, the family and that style), with a
  // reference for the caller. Never nil for a non-empty name: a font nobody has installed comes back
  // with status kFontNotAvailable and the names asked for. `scriptFlags`, `fuzz` and `reserved` are
  // accepted for callers that pass them (0x40000000, 0.7, 0) and change nothing. Nil for an empty name.
  virtual IQRFont* QueryFont(const QRString& name, const QRString* style, uint32 scriptFlags,
                             const QRReal* fuzz, int32 reserved) const = 0;
  // On a document: true when the document names the font (family and style); on the session: true
  // when any open document does.
  virtual bool16 IsFontUsed(const IQRFont* font) const = 0;
};
constexpr IID kDocFontUsageIID = IDocFontUsage::kDefaultIID;
