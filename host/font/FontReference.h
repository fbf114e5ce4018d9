// Font references of text positions (host-internal): the text model's scanner makes one for a
// position whose text is set in more than its run's font (IFontReference.h, FontNumbers.h).
#pragma once

#include <string>

#include "host/IFontReference.h"

namespace hostfont {

struct FontReferencePair {
  UID family;  // a kFontFamilyBoss of the story's database
  std::string style;
};

// A new font reference (with a reference for the caller); nil when its class is not defined.
IFontReference* MakeFontReference(int32 kind, FontReferencePair first, FontReferencePair second);

}  // namespace hostfont
