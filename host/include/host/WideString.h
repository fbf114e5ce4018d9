// The host's plain UTF-16 string (rule IDs, object-type names): no flags, no translation.
#pragma once

#include <string>
#include <string_view>

#include "host/Types.h"

class IQRStream;

class QUILL_HOST_API WideString {
 public:
  WideString() = default;
  explicit WideString(std::string_view utf8);
  explicit WideString(std::u16string units) : fUnits(std::move(units)) {}

  int32 CharCount() const { return int32(fUnits.size()); }
  bool empty() const { return fUnits.empty(); }
  const std::u16string& Units() const { return fUnits; }
  std::string GetUTF8String() const;
  void SetX16String(const char16_t* units, int32 count) { fUnits.assign(units, size_t(count)); }
  void Append(const WideString& w) { fUnits += w.fUnits; }
  void clear() { fUnits.clear(); }

  // Stream form: unit count, then the units.
  void ReadWrite(IQRStream* s);

  friend bool operator==(const WideString&, const WideString&) = default;
  friend auto operator<=>(const WideString& a, const WideString& b) { return a.fUnits <=> b.fUnits; }

 private:
  std::u16string fUnits;
};
