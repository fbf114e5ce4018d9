// The paragraph (kParaAttrStrand) or character (kCharAttrStrand) attributes of a story: each run
// has an applied style and the local overrides set over it. Paragraph runs are whole paragraphs.
// The same strand answers IStrand (520) for the runs' extents.
#pragma once

#include "host/IQRUnknown.h"
#include "host/UID.h"

class AttributeBossList;

class QUILL_HOST_API IAttributeStrand : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{522};
  // The style of the run that holds `index` (the root style when none is applied); `runStart` and
  // `runLength`, when given, receive the run's extent. kInvalidUID outside the story.
  virtual UID GetStyleUID(int32 index, int32* runStart = nullptr, int32* runLength = nullptr) const = 0;
  // The local overrides of that run (attributes set on the text, over its style) into `out`.
  virtual void GetLocalOverrides(int32 index, AttributeBossList* out, int32* runStart = nullptr,
                                 int32* runLength = nullptr) const = 0;
};
constexpr IID kAttributeStrandIID = IAttributeStrand::kDefaultIID;
