// Strong numeric IDs of the component model. Each role has its own type, so a class ID can never be
// passed where an interface ID is expected even though the same number may name both.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>

#include "host/Types.h"

template <class Tag>
class IDValue {
 public:
  constexpr IDValue() = default;
  constexpr explicit IDValue(uint32 value) : fValue(value) {}

  constexpr uint32 Get() const { return fValue; }
  constexpr bool IsValid() const { return fValue != 0; }

  friend constexpr bool operator==(IDValue, IDValue) = default;
  friend constexpr auto operator<=>(IDValue, IDValue) = default;

 private:
  uint32 fValue = 0;
};

namespace ids {
struct ClassTag {};
struct InterfaceTag {};
struct ImplementationTag {};
struct ServiceTag {};
struct PluginTag {};
struct MessageTag {};
struct ScriptTag {};
}  // namespace ids

using ClassID = IDValue<ids::ClassTag>;
// Interface IDs also name notification protocols.
using IID = IDValue<ids::InterfaceTag>;
using PMIID = IID;
using ImplementationID = IDValue<ids::ImplementationTag>;
using ServiceID = IDValue<ids::ServiceTag>;
using PluginID = IDValue<ids::PluginTag>;
// Message (change) IDs carried by notifications and signals.
using MessageID = IDValue<ids::MessageTag>;
using ChangeID = MessageID;
// Four-character codes of the scripting interface.
using ScriptID = IDValue<ids::ScriptTag>;

constexpr ClassID kInvalidClass{0};
constexpr IID kInvalidInterfaceID{0};
constexpr ImplementationID kInvalidImpl{0};
constexpr ServiceID kInvalidService{0};
constexpr PluginID kInvalidPlugin{0};
constexpr MessageID kInvalidMessage{0};

template <class Tag>
struct std::hash<IDValue<Tag>> {
  std::size_t operator()(IDValue<Tag> id) const noexcept { return std::hash<uint32>{}(id.Get()); }
};

// A four-character code read big-endian: FourCC("PrP1") is 0x50725031.
constexpr uint32 FourCC(const char (&code)[5]) {
  return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16) | (uint32(uint8(code[2])) << 8) |
         uint32(uint8(code[3]));
}
