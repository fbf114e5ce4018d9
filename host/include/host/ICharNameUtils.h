// The host's character-naming utilities on the utilities boss: the Unicode name of a code point.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"

class QUILL_HOST_API ICharNameUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{749};
  // Writes the name of `codePoint` into `out`, not translatable (the names are English only, so
  // translating leaves them as written): the Unicode character name ("LATIN SMALL LETTER A"), else
  // its corrected alias, else a label for an unnamed code point ("<control-000A>",
  // "<private use area-E000>"). False,
  // and `out` emptied, for a value that is no code point (above 0x10FFFF); false for a nil `out`.
  virtual bool16 GetCharName(uint32 codePoint, QRString* out) const = 0;
};
constexpr IID kCharNameUtilsIID = ICharNameUtils::kDefaultIID;
