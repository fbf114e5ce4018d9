// The key of a text parcel within its parcel list: four bytes that stay the same while the parcel
// exists, whatever text it holds. The default key names no parcel.
#pragma once

#include "host/Types.h"

class ParcelKey {
 public:
  constexpr ParcelKey() = default;
  constexpr explicit ParcelKey(uint32 value) : fValue(value) {}
  constexpr uint32 Get() const { return fValue; }
  constexpr bool IsValid() const { return fValue != 0; }
  friend constexpr bool operator==(ParcelKey, ParcelKey) = default;
  friend constexpr auto operator<=>(ParcelKey, ParcelKey) = default;

 private:
  uint32 fValue = 0;
};
static_assert(sizeof(ParcelKey) == 4, "a parcel key is four bytes in identifiers");
