// The kind of a composed run, the value a run identifier keeps: what the run sets.
#pragma once

#include "host/IQRUnknown.h"

class QUILL_HOST_API IWaxRunValue : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{590};
  enum Kind : uint32 {
    kTextRun = 0,    // glyphs of text
    kInlineRun = 1,  // an item anchored in the line
    kTableRun = 2,   // the rows of a table that the line holds
  };
  virtual uint32 GetValue() const = 0;
};
constexpr IID kWaxRunValueIID = IWaxRunValue::kDefaultIID;
