// The kenten (emphasis marks set over each character) in effect at a text index, on the attribute
// set ITextScanner::QueryAttributeSetAt answers.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IKentenAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{16911};
  // The mark's kind: 0 none; 1 to 10 the built-in marks; 11 a character of the kenten's own font.
  enum Kind : int32 { kNone = 0, kSesame = 1, kCustomCharacter = 11 };
  virtual int32 GetKind() const = 0;
  // Overprint of the marks' fill (0) and stroke (1): 1 when on, else 0.
  virtual int32 GetOverprint(int32 which) const = 0;
  // The family (kFontFamilyBoss in the story's database) and style of the marks' font; kInvalidUID
  // when the kenten names no font of its own.
  virtual UID GetFontFamilyUID() const = 0;
  virtual void GetFontStyle(QRString* out) const = 0;
};
constexpr IID kKentenAttributesIID = IKentenAttributes::kDefaultIID;
