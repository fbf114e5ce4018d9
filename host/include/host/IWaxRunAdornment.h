// An adornment of a composed run (kenten, ruby, bullets and numbering), as IWaxRun::QueryAdornment
// answers it. The adornment boss also carries ITextRunAttributes (591) with the adornment's font
// and colours.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class QUILL_HOST_API IWaxRunAdornment : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{722};
  virtual ClassID GetAdornmentClass() const = 0;
  virtual UIDRef GetStoryRef() const = 0;
  // The first text index of the run it adorns.
  virtual int32 GetTextIndex() const = 0;
  virtual double GetPointSize() const = 0;
  virtual int32 GetGlyphCount() const = 0;
};
constexpr IID kWaxRunAdornmentIID = IWaxRunAdornment::kDefaultIID;
