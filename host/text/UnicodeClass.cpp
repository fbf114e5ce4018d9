// The host's character classes, from ICU's character properties. Added beside the text model so
// that quoted text can leave out what a reader would not see.
#include "host/UnicodeClass.h"

#include <unicode/uchar.h>

namespace UnicodeClass {

bool IsIgnoredCharacter(uint32 codePoint, int32 detailMask) {
  if (codePoint > 0x10FFFF) return false;
  const UChar32 c = UChar32(codePoint);
  const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if ((detailMask & kLoneSurrogate) && isSurrogate) return true;
  if (isSurrogate) return false;
  if ((detailMask & kObjectReplacement) && codePoint == 0xFFFC) return true;
  if ((detailMask & kDefaultIgnorable) && u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
    return true;
  if ((detailMask & kNoncharacter) && u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT)) return true;
  const int8_t category = u_charType(c);
  if ((detailMask & kFormatCharacter) && category == U_FORMAT_CHAR) return true;
  if ((detailMask & kControlCharacter) && category == U_CONTROL_CHAR) return true;
  if ((detailMask & kUnassigned) && category == U_UNASSIGNED &&
      !u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT))
    return true;
  return false;
}

}  // namespace UnicodeClass
