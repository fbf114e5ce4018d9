// The font reference of a text position (the text scanner's query at an index answers it): which
// document font families set the text there, in two pairs of family and style (FontNumbers.h:
// kind 1, the first font with the second for the characters it lacks; kind 2, the second alone).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

constexpr ClassID kFontReferenceBoss{15886};

class QUILL_HOST_API IFontReference : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{107522};
  // fontnum::kFontReferenceWithFallback (1), kFontReferenceReplaced (2), or kFontReferenceNone.
  virtual int32 GetKind() const = 0;
  // The first pair: the family (kFontFamilyBoss in the story's database) and its style.
  virtual UID GetFontUID() const = 0;
  virtual QRString GetStyleName() const = 0;
  // The second pair.
  virtual UID GetSecondFontUID() const = 0;
  virtual QRString GetSecondStyleName() const = 0;
};
constexpr IID kFontReferenceIID = IFontReference::kDefaultIID;
