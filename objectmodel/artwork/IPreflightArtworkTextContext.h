// A context of the artwork tree drawn for one composed text run: the run's story, its place and
// length, and the adornment (underline, strikethrough, paragraph rules ...) being drawn.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/Types.h"
#include "host/UID.h"

// The host's adornment classes that a text run can be drawn with (GetAdornmentClass).
constexpr ClassID kKentenAdornmentClass{689};
constexpr ClassID kRubyAdornmentClass{692};
constexpr ClassID kBulletsAndNumberingAdornmentClass{8215};
constexpr ClassID kUnderlineAdornmentClass{7014};
constexpr ClassID kStrikethroughAdornmentClass{7015};
constexpr ClassID kParagraphRuleAboveAdornmentClass{647};
constexpr ClassID kParagraphRuleBelowAdornmentClass{651};

// Each answers its neutral value when the node is not a text-run context.
class IPreflightArtworkTextContext : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80450};

  virtual bool IsTextRunContext() const = 0;
  virtual void GetStoryRef(UIDRef* out) const = 0;
  virtual void GetThreadOwnerUID(UID* out) const = 0;
  virtual uint32 GetThreadKey() const = 0;
  // The 4-byte value of the parcel's key.
  virtual void GetParcelKey(uint32* out) const = 0;
  virtual uint32 GetParcelOffset() const = 0;
  // The run's absolute start in its story; 0 when its parcel list cannot be found.
  virtual uint32 GetTextIndex() const = 0;
  virtual uint32 GetRunLength() const = 0;
  virtual uint32 GetRunIndex() const = 0;
  // kInvalidClass for plain text.
  virtual void GetAdornmentClass(ClassID* out) const = 0;
};
constexpr IID kPreflightArtworkTextContextIID = IPreflightArtworkTextContext::kDefaultIID;
