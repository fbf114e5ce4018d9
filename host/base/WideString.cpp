// WideString's conversions and stream form.
#include "host/WideString.h"

#include "host/IQRStream.h"
#include "host/QRString.h"

WideString::WideString(std::string_view utf8) : fUnits(Utf8ToUtf16(utf8)) {}

std::string WideString::GetUTF8String() const { return Utf16ToUtf8(fUnits); }

void WideString::ReadWrite(IQRStream* s) {
  if (!s) return;
  int32 count = int32(fUnits.size());
  if (!s->XferCount(count, 2, "WideString units")) return;
  if (s->IsWriting()) {
    for (char16_t c : fUnits) {
      int16 unit = int16(c);
      s->XferInt16(unit);
    }
    return;
  }
  std::u16string read(size_t(count), u'\0');
  for (char16_t& c : read) {
    int16 unit = 0;
    s->XferInt16(unit);
    c = char16_t(uint16(unit));
  }
  // A short read leaves the old text: nothing half-read is kept.
  if (s->IsOk()) fUnits = std::move(read);
}
