// The font text names, as two pairs of family and style. A reference of kind 1 names a font
// directly, and both pairs name it. Kind 2 is a font reached through a composite font: the first
// pair names the composite, the second the real font used (this host has no composite fonts, so
// it answers kind 1 only).
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IFontReference : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{107522};
  enum Kind : int32 { kNoFont = 0, kDirect = 1, kComposite = 2 };
  virtual int32 GetKind() const = 0;
  // Families are kFontFamilyBoss UIDs in the story's database; kInvalidUID when the document has no
  // family of that name.
  virtual UID GetFontUID() const = 0;
  virtual void GetStyle(QRString* out) const = 0;
  virtual UID GetSecondFontUID() const = 0;
  virtual void GetSecondStyle(QRString* out) const = 0;
};
constexpr IID kFontReferenceIID = IFontReference::kDefaultIID;
