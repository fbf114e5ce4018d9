// Colour spaces of the graphics manager: gray, RGB, CMYK and Lab device spaces, separations, named
// DeviceN spaces, N-channel spaces made of a list of spaces, and indexed spaces, each with or without
// an alpha channel. Host-internal.
#pragma once

#include <string>
#include <vector>

#include "graphics/Object.h"

namespace qgm {

class ColorSpace;

// A list of colour spaces, the parts of an N-channel space.
class ColorSpaceList final : public Object {
 public:
  static constexpr Kind kKind = Kind::kColorSpaceList;
  ColorSpaceList() : Object(kKind) {}
  void Append(Ref<ColorSpace> space) { fSpaces.push_back(std::move(space)); }
  int32 Count() const { return int32(fSpaces.size()); }
  ColorSpace* Nth(int32 n) const { return n >= 0 && n < Count() ? fSpaces[size_t(n)].get() : nullptr; }

 private:
  void GiveUpOwned(std::vector<const Object*>& out) override;
  std::vector<Ref<ColorSpace>> fSpaces;
};

class ColorSpace final : public Object {
 public:
  static constexpr Kind kKind = Kind::kColorSpace;

  static Ref<ColorSpace> MakeDevice(int32 family, bool alpha);
  // Nil for an empty name. `alternateValues` (one per colour component of the alternate, or none) is
  // the colorant's colour at full strength in the alternate space.
  static Ref<ColorSpace> MakeSeparation(const std::string& colorant, Ref<ColorSpace> alternate, bool alpha = false,
                                        std::vector<float> alternateValues = {});
  // Nil for no colorant or more than kQGMMaxComponents.
  static Ref<ColorSpace> MakeDeviceN(const std::vector<std::string>& colorants, Ref<ColorSpace> alternate,
                                     bool alpha = false);
  // Nil for a base that is itself indexed, has alpha, or a negative entry count.
  static Ref<ColorSpace> MakeIndexed(Ref<ColorSpace> base, int32 entries, std::vector<uint8> table);
  // Nil for an empty list, an indexed or N-channel member, or too many components.
  static Ref<ColorSpace> MakeNChannel(Ref<ColorSpaceList> list, bool alpha);
  // The same space with alpha as asked.
  Ref<ColorSpace> CloneAlpha(bool alpha) const;

  int32 Family() const { return fFamily; }
  bool HasAlpha() const { return fAlpha; }
  int32 NumColorComponents() const { return fComponents; }
  int32 NumComponents() const { return fComponents + (fAlpha ? 1 : 0); }
  ColorSpace* Base() const { return fBase.get(); }
  ColorSpace* Alternate() const { return fAlternate.get(); }
  // A separation's colour at full strength in its alternate space; empty when unknown.
  const std::vector<float>& AlternateValues() const { return fAlternateValues; }
  ColorSpaceList* NChannelList() const { return fList.get(); }
  // See QGMColorSpaceProcs::GetNChannelDef.
  bool NChannelDef(int32 c, const ColorSpace** space, int32* plate) const;
  // Nil when component c names no colorant.
  const char* Colorant(int32 c) const;
  int32 IndexedEntries() const { return fEntries; }
  int32 IndexedComponents() const { return fBase ? fBase->NumColorComponents() : 0; }
  const std::vector<uint8>& IndexedTable() const { return fTable; }
  // Whether a value 0 of each component means no ink (CMYK, separations, DeviceN) rather than black.
  bool IsSubtractive() const;

 private:
  explicit ColorSpace(int32 family) : Object(kKind), fFamily(family) {}
  void GiveUpOwned(std::vector<const Object*>& out) override;

  int32 fFamily;
  int32 fComponents = 0;
  bool fAlpha = false;
  std::vector<std::string> fColorants;  // separation, named DeviceN
  Ref<ColorSpace> fAlternate;
  std::vector<float> fAlternateValues;
  Ref<ColorSpace> fBase;  // indexed
  int32 fEntries = 0;
  std::vector<uint8> fTable;
  Ref<ColorSpaceList> fList;  // N-channel
};

}  // namespace qgm
