// Colour spaces: construction with their limits checked, alpha clones and component definitions.
#include "graphics/ColorSpace.h"

#include <algorithm>

namespace qgm {

// The member spaces are handed to the caller's flat release instead of being released one inside
// another, so the list and its parts go together.
void ColorSpaceList::GiveUpOwned(std::vector<const Object*>& out) {
  for (auto& s : fSpaces) s.GiveTo(out);
}

// Every Ref field of the class appears here. A new field that holds a Ref belongs here too; the
// strings and vectors are freed by their own destructors.
void ColorSpace::GiveUpOwned(std::vector<const Object*>& out) {
  fAlternate.GiveTo(out);
  fBase.GiveTo(out);
  fList.GiveTo(out);
}

// Lab is built here as well, with three components. Separation, DeviceN and indexed families give
// nil, because they need colorants, a list or a table that this call has no way to receive.
Ref<ColorSpace> ColorSpace::MakeDevice(int32 family, bool alpha) {
  int32 n = 0;
  switch (family) {
    case kQGMFamilyGray:
      n = 1;
      break;
    case kQGMFamilyRGB:
    case kQGMFamilyLab:
      n = 3;
      break;
    case kQGMFamilyCMYK:
      n = 4;
      break;
    default:
      return nullptr;
  }
  Ref<ColorSpace> cs(new ColorSpace(family));
  cs->fComponents = n;
  cs->fAlpha = alpha;
  return cs;
}

Ref<ColorSpace> ColorSpace::MakeSeparation(const std::string& colorant, Ref<ColorSpace> alternate, bool alpha,
                                            std::vector<float> alternateValues) {
  if (colorant.empty()) return nullptr;
  // Values that don't fit the alternate are dropped rather than failing the call: three values
  // beside a CMYK alternate, which has four components, leave AlternateValues() empty, which means
  // unknown. Values without an alternate go the same way.
  if (!alternateValues.empty() && (!alternate || int32(alternateValues.size()) != alternate->NumColorComponents()))
    alternateValues.clear();
  Ref<ColorSpace> cs(new ColorSpace(kQGMFamilySeparation));
  cs->fComponents = 1;
  cs->fAlpha = alpha;
  cs->fColorants = {colorant};
  cs->fAlternate = std::move(alternate);
  cs->fAlternateValues = std::move(alternateValues);
  return cs;
}

Ref<ColorSpace> ColorSpace::MakeDeviceN(const std::vector<std::string>& colorants, Ref<ColorSpace> alternate,
                                        bool alpha) {
  if (colorants.empty() || colorants.size() > size_t(kQGMMaxComponents)) return nullptr;
  Ref<ColorSpace> cs(new ColorSpace(kQGMFamilyDeviceN));
  cs->fComponents = int32(colorants.size());
  cs->fAlpha = alpha;
  cs->fColorants = colorants;
  cs->fAlternate = std::move(alternate);
  return cs;
}

Ref<ColorSpace> ColorSpace::MakeIndexed(Ref<ColorSpace> base, int32 entries, std::vector<uint8> table) {
  if (!base || base->fFamily == kQGMFamilyIndexed || base->fAlpha || entries < 0) return nullptr;
  Ref<ColorSpace> cs(new ColorSpace(kQGMFamilyIndexed));
  cs->fComponents = 1;
  // Taken while `base` is still held, since it is moved into the new space below. The count leaves
  // alpha out, and the check above has already refused a base with alpha.
  const size_t comps = size_t(base->NumColorComponents());
  // A table shorter than its entries keeps only the entries it holds whole, so every read of an
  // entry stays inside the table.
  const size_t whole = comps ? table.size() / comps : 0;
  // With an RGB base, 256 entries asked and a table of 100 bytes, 33 entries are whole, so
  // fEntries becomes 33 and the table is cut to 99 bytes. A table that is too long is cut as well,
  // so its size is exactly entries times components.
  cs->fEntries = int32(std::min<size_t>(size_t(entries), whole));
  table.resize(size_t(cs->fEntries) * comps);
  cs->fTable = std::move(table);
  cs->fBase = std::move(base);
  return cs;
}

Ref<ColorSpace> ColorSpace::MakeNChannel(Ref<ColorSpaceList> list, bool alpha) {
  if (!list || list->Count() == 0) return nullptr;
  int32 n = 0;
  for (int32 i = 0; i < list->Count(); ++i) {
    const ColorSpace* s = list->Nth(i);
    // Members that have a list of their own are refused, so NChannelDef finds a component by
    // looking just one level down.
    if (!s || s->fFamily == kQGMFamilyIndexed || s->fList) return nullptr;
    // A member's alpha isn't counted; the only alpha of the N-channel space is the `alpha` passed
    // in.
    n += s->NumColorComponents();
  }
  if (n > kQGMMaxComponents) return nullptr;
  Ref<ColorSpace> cs(new ColorSpace(kQGMFamilyDeviceN));
  cs->fComponents = n;
  cs->fAlpha = alpha;
  cs->fList = std::move(list);
  return cs;
}

// The alternate, base and list are shared with the original, while the vectors are copied. A field
// added to the class must be copied here too, or clones lose it.
Ref<ColorSpace> ColorSpace::CloneAlpha(bool alpha) const {
  Ref<ColorSpace> cs(new ColorSpace(fFamily));
  cs->fComponents = fComponents;
  cs->fAlpha = alpha;
  cs->fColorants = fColorants;
  cs->fAlternate = fAlternate;
  cs->fAlternateValues = fAlternateValues;
  cs->fBase = fBase;
  cs->fEntries = fEntries;
  cs->fTable = fTable;
  cs->fList = fList;
  // An indexed space holds an index, never alpha samples of its own.
  if (fFamily == kQGMFamilyIndexed) cs->fAlpha = false;
  return cs;
}

// False only when c is out of range. True with a nil space and plate -1 means the component exists
// but belongs to no space that can be named, as in a named DeviceN or an indexed space.
bool ColorSpace::NChannelDef(int32 c, const ColorSpace** space, int32* plate) const {
  *space = nullptr;
  *plate = -1;
  if (c < 0 || c >= fComponents) return false;
  switch (fFamily) {
    case kQGMFamilyGray:
    case kQGMFamilyRGB:
    case kQGMFamilyCMYK:
    case kQGMFamilyLab:
      *space = this;
      *plate = c;
      return true;
    case kQGMFamilySeparation:
      *space = this;
      *plate = 0;
      return true;
    case kQGMFamilyDeviceN: {
      if (!fList) return true;
      int32 first = 0;
      // `first` is the index of the member's first component in the whole space. For a list of
      // CMYK and one separation, component 4 fails 4 < 0 + 4, then passes 4 < 4 + 1, giving the
      // separation and plate 0.
      for (int32 i = 0; i < fList->Count(); ++i) {
        const ColorSpace* s = fList->Nth(i);
        const int32 n = s->NumColorComponents();
        if (c < first + n) {
          *space = s;
          *plate = c - first;
          return true;
        }
        first += n;
      }
      return true;
    }
    default:
      return true;
  }
}

// The pointer is into a string kept by this space or by a member of its list, so it must not
// outlive the space.
const char* ColorSpace::Colorant(int32 c) const {
  if (c < 0 || c >= fComponents) return nullptr;
  if (fFamily == kQGMFamilySeparation || (fFamily == kQGMFamilyDeviceN && !fList))
    return size_t(c) < fColorants.size() ? fColorants[size_t(c)].c_str() : nullptr;
  if (fFamily == kQGMFamilyDeviceN) {
    const ColorSpace* s = nullptr;
    int32 plate = -1;
    NChannelDef(c, &s, &plate);
    // In an N-channel space only a separation member gives a name; a process plate such as a CMYK
    // member's gives nil.
    return s && s->fFamily == kQGMFamilySeparation ? s->Colorant(0) : nullptr;
  }
  return nullptr;
}

// An indexed space answers false whatever its base, since its value is an index and not an amount
// of ink.
bool ColorSpace::IsSubtractive() const {
  switch (fFamily) {
    case kQGMFamilyCMYK:
    case kQGMFamilySeparation:
    case kQGMFamilyDeviceN:
      return true;
    default:
      return false;
  }
}

}  // namespace qgm
