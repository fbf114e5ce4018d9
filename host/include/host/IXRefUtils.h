// Cross-reference utilities, on the utilities boss.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class ITextModel;

class QUILL_HOST_API IXRefUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{79135};
  enum SourceProblem : int32 { kSourceFine = 0, kNoSource = 1, kNoDestination = 2, kNotInText = 3 };
  // Whether the source can be shown: kSourceFine, or what keeps it from being shown. `flags` is 0.
  virtual int32 CheckSource(const IQRUnknown* source, int32 flags) const = 0;
  // The sources (kXRefSourceBoss) whose text starts in [start, start + length) of the model, in
  // text order.
  virtual void GetSourcesInRange(const ITextModel* model, int32 start, int32 length, UIDList* out) const = 0;
};
constexpr IID kXRefUtilsIID = IXRefUtils::kDefaultIID;
