// The fonts a document names that are not installed as named, on the document boss: faces fontconfig
// does not find, faces whose file does not read, faces of an installed family in a style it lacks
// (style-substituted), and faces the document itself marks missing.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"

class QUILL_HOST_API IMissingFontList : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{15874};
  // The number of missing fonts (family and style pairs). `kind` 0 counts all; any other value
  // counts those whose status word (fontnum::kFontStatus...) shares a bit with it
  // (kFontStatusMissing: not found or unreadable; kFontStatusSubstituted: style-substituted).
  virtual int32 GetMissingFontCount(int32 kind) const = 0;
  // The missing font at `index` (of all of them, in the order the document names its fonts): the UID
  // of its family (kFontFamilyBoss), its style, its status word and the reason it is missing. False
  // (outputs untouched) past the end; any output may be nil.
  virtual bool16 GetMissingFont(int32 index, UID* family, QRString* style, int32* status,
                                QRString* reason) const = 0;
};
constexpr IID kMissingFontListIID = IMissingFontList::kDefaultIID;
