// The font families a document uses, on the document's workspace.
#pragma once

#include "host/IQRFont.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IDocFontList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15876};

  virtual int32 GetFamilyCount() const = 0;
  // The family UID (kFontFamilyBoss) at `index`, in the order the document names them.
  virtual UID GetNthFamilyUID(int32 index) const = 0;
  // The family of that name (exact match); kInvalidUID when the document does not use it.
  virtual UID FindFamilyUID(const QRString& familyName) const = 0;
  // The family of a font object (by its family name); kInvalidUID when the document does not use it.
  virtual UID GetFontFamilyUID(const IQRFont* font) const = 0;
};
constexpr IID kDocFontListIID = IDocFontList::kDefaultIID;
