// Character classes the host's text code uses: which characters a text display leaves out as
// ignorable. (Added beside the text model for the plug-in's quotes of text.)
#pragma once

#include "host/Types.h"

namespace UnicodeClass {

// What counts as ignorable; a detail mask combines them (kAllIgnorable, 127, takes every kind).
enum IgnoredDetail : int32 {
  kDefaultIgnorable = 0x01,   // Unicode's default-ignorable code points (soft hyphen, ZWSP, ZWJ, BOM)
  kFormatCharacter = 0x02,    // general category Cf
  kControlCharacter = 0x04,   // general category Cc
  kObjectReplacement = 0x08,  // U+FFFC, the placeholder of an item anchored in text
  kNoncharacter = 0x10,       // U+FDD0..U+FDEF and U+xFFFE, U+xFFFF
  kLoneSurrogate = 0x20,      // a surrogate code unit that is not half of a pair
  kUnassigned = 0x40,         // a code point Unicode has not assigned
  kAllIgnorable = 0x7F,
};

// True when `codePoint` (a Unicode scalar value, or a lone surrogate) is ignorable in any of the
// kinds `detailMask` selects; false for values above U+10FFFF.
QUILL_HOST_API bool IsIgnoredCharacter(uint32 codePoint, int32 detailMask);

}  // namespace UnicodeClass
