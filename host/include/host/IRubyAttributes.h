// The ruby (small text set over a run) in effect at a text index, on the attribute set
// ITextScanner::QueryAttributeSetAt answers.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IRubyAttributes : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{16914};
  virtual bool16 HasRuby() const = 0;
  virtual void GetRubyText(QRString* out) const = 0;
  // Overprint of the ruby's fill (0) and stroke (1): 1 when on, else 0.
  virtual int32 GetOverprint(int32 which) const = 0;
  // The family (kFontFamilyBoss in the story's database) and style of the ruby's font; kInvalidUID
  // when the ruby names no font of its own.
  virtual UID GetFontFamilyUID() const = 0;
  virtual void GetFontStyle(QRString* out) const = 0;
};
constexpr IID kRubyAttributesIID = IRubyAttributes::kDefaultIID;
