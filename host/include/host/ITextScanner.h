// Reading a story's text and the attributes in effect over it, on the story boss. Attributes are
// the effective ones: the applied styles (with their parents) and the local overrides together.
#pragma once

#include "host/IQRUnknown.h"
#include "host/WideString.h"

class AttributeBossList;

class QUILL_HOST_API ITextScanner : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{563};

  // Copies text[start, start + length) (clipped to the story) into `out`; answers the units copied.
  virtual int32 CopyText(int32 start, int32 length, WideString* out) const = 0;

  // The attributes in effect at `index` as one object (kTextAttributeSetBoss) that answers the
  // kenten (16911), ruby (16914) and font reference (107522) interfaces of the character there,
  // with a reference; nil outside the story. `flags` and `reserved` are 0.
  virtual IQRUnknown* QueryAttributeSetAt(int32 index, int32 flags, int32 reserved = 0) const = 0;

  // The font of a composed run's font index (ITextRunAttributes::GetFontIndex) as a font reference
  // (107522), with a reference; nil for kInvalidFontIndex or an index the story does not use.
  virtual IQRUnknown* QueryFont(uint32 fontIndex, int32 flags) const = 0;

  // One attribute over [start, start + length), as an attribute boss of its class asked for `iid`,
  // with a reference. A list-valued attribute (the applied conditions) answers the union over the
  // range; any other answers its value when it is the same over the whole range, and nil when it
  // varies. Nil for an empty or outside range.
  virtual IQRUnknown* QueryAttributeOverRange(ClassID attributeClass, int32 start, int32 length,
                                              IID iid) const = 0;

  // Adds to `out` one attribute boss for each of `classes` over [start, end): a boolean attribute
  // is on when it is on anywhere in the range; any other takes its value at `start`. Classes the
  // story does not know are left out. `flags` and `reserved` are 0.
  virtual void CollectAttributes(AttributeBossList* out, const ClassID* classes, int32 count, int32 start,
                                 int32 end, int32 flags, int32 reserved) const = 0;
};
constexpr IID kTextScannerIID = ITextScanner::kDefaultIID;

// The font index of a run without a font (an inline object's).
constexpr uint32 kInvalidFontIndex = 0xFFFFFFFF;
