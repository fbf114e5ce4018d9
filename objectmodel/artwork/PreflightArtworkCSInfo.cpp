// The colour space of a paint: its family, its components sorted into process, spot, "All" and
// alpha entries, the process and CMYK plate maps, and the spaces derived from it.
#include <algorithm>
#include <string_view>
#include <utility>

#include "host/InterfacePtr.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using artwork::ComponentType;
using artwork::CSFamily;
using qgmclient::Call;
using qgmclient::GraphicsRef;

// Calls a procedure of a colour-space table already fetched: reading one space makes many calls, and
// each fetch through the binder locks and builds a string.
template <class... P, class... A>
void CallOn(const QGMColorSpaceProcs& procs, ZIBErr (*QGMColorSpaceProcs::*proc)(P...), A&&... args) {
  // Callers give each output a neutral value before the call (-1, 0 or nil), so a procedure that
  // writes nothing still leaves a defined answer.
  const ZIBErr e = (procs.*proc)(std::forward<A>(args)...);
  if (e != kZIBNoError) ZIBHandleErrorPublic(e, QGMColorSpaceProcs::kName);
}

int32 FamilyOfSpace(const QGMColorSpaceProcs& procs, ZIBRef space) {
  int32 family = -1;
  if (space) CallOn(procs, &QGMColorSpaceProcs::GetFamily, space, &family);
  return family;
}
int32 FamilyOfSpace(ZIBRef space) {
  return space ? FamilyOfSpace(qgmclient::Procs<QGMColorSpaceProcs>(), space) : -1;
}

int32 CountOf(const QGMColorSpaceProcs& procs, ZIBRef space,
              ZIBErr (*QGMColorSpaceProcs::*proc)(ZIBRef, int32*)) {
  int32 n = 0;
  if (space) CallOn(procs, proc, space, &n);
  // A negative count becomes 0, so loops over it do not run. The upper limit is one above
  // kQGMMaxComponents, so ReadColorSpace and GetColorComponentCount cut the count once more with
  // min.
  return std::clamp(n, 0, kQGMMaxComponents + 1);
}

int32 CountOf(ZIBRef space, ZIBErr (*QGMColorSpaceProcs::*proc)(ZIBRef, int32*)) {
  return space ? CountOf(qgmclient::Procs<QGMColorSpaceProcs>(), space, proc) : 0;
}

// The view does not own its characters: use or copy it while the space is still held. A nil name
// becomes an empty view, which AddColorant can treat as no colorant.
std::string_view ColorantOf(const QGMColorSpaceProcs& procs, ZIBRef space, int32 c) {
  const char* name = nullptr;
  CallOn(procs, &QGMColorSpaceProcs::GetDeviceNColorant, space, c, &name);
  return name ? std::string_view(name) : std::string_view();
}
std::string_view ColorantOf(ZIBRef space, int32 c) {
  return ColorantOf(qgmclient::Procs<QGMColorSpaceProcs>(), space, c);
}

// ReadColorSpace does the sorting once and fills every field; the other methods answer from those
// fields or ask the engine about fSpace again. Entry i of fEntries describes component i of the
// space, with alpha, if there is one, after the last colour component. Derived spaces are handed
// out as new info objects, or as this object with one more reference when nothing would change.
class PreflightArtworkCSInfo : public CQRUnknown<IPreflightArtworkCSInfo> {
 public:
  using CQRUnknown::CQRUnknown;

  // Everything is reset before the nil test, so an object read a second time keeps nothing of its
  // earlier space, and a nil space leaves family kNone, empty lists and four CMYK plates of -1.
  void ReadColorSpace(const GraphicsRef& space) override {
    fSpace = space;
    fEntries.clear();
    fAll.clear();
    fProcessMap.clear();
    fSpots.clear();
    fAllColorants.clear();
    fProcessSpace = GraphicsRef();
    fCMYKPlates.assign(4, -1);
    fAlphaIndex = -1;
    fFamily = CSFamily::kNone;
    if (!space) return;
    const QGMColorSpaceProcs& cs = qgmclient::Procs<QGMColorSpaceProcs>();
    const int32 qgmFamily = FamilyOfSpace(cs, space.get());
    fFamily = FamilyFromQGM(qgmFamily);
    const int32 n =
        std::min(CountOf(cs, space.get(), &QGMColorSpaceProcs::NumColorComponents), kQGMMaxComponents);
    bool processMapMade = false;
    // Each turn must push exactly one entry, also for a component without ink; otherwise the later
    // entries and the alpha index would no longer match the component numbers.
    for (int32 c = 0; c < n; ++c) {
      fAll.push_back(c);
      ZIBRef componentSpace = nullptr;
      int32 plate = -1;
      CallOn(cs, &QGMColorSpaceProcs::GetNChannelDef, space.get(), c, &componentSpace, &plate);
      if (!componentSpace) {
        // Without a component space the name comes from the whole space at index c, and an empty
        // name or "None" means no ink.
        AddColorant(c, ColorantOf(cs, space.get(), c), true);
        continue;
      }
      const int32 componentFamily = FamilyOfSpace(cs, componentSpace);
      if (componentFamily == kQGMFamilySeparation) {
        // A Separation component has a single colorant, so its name is at index 0. Here an empty
        // name or "None" still counts as a spot.
        AddColorant(c, ColorantOf(cs, componentSpace, 0), false);
        continue;
      }
      // The plate index comes from the space's own definition: one outside the component space's
      // colour components would write past the maps, so such a component carries no ink.
      const int32 plates = CountOf(cs, componentSpace, &QGMColorSpaceProcs::NumColorComponents);
      if (plate < 0 || plate >= plates) {
        fEntries.push_back({ComponentType::kNone, 0});
        continue;
      }
      // Inside this loop only a Separation space has the family kColorants, because a DeviceN
      // space starts as kNChannel and is changed after the loop at the earliest.
      if (fFamily == CSFamily::kColorants) {
        fEntries.push_back({ComponentType::kColorantProcess, uint32(plate)});
        if (componentFamily == kQGMFamilyCMYK && plate < 4) fCMYKPlates[size_t(plate)] = c;
        continue;
      }
      // The space of the first process component stands for the process space of the whole; the
      // CMYK test and the size of the map below both rest on it.
      if (!fProcessSpace) fProcessSpace = GraphicsRef::Share(componentSpace);
      fEntries.push_back({ComponentType::kProcess, uint32(plate)});
      if (FamilyOfSpace(cs, fProcessSpace.get()) == kQGMFamilyCMYK && plate < 4)
        fCMYKPlates[size_t(plate)] = c;
      if (!processMapMade) {
        fProcessMap.assign(size_t(CountOf(cs, fProcessSpace.get(), &QGMColorSpaceProcs::NumColorComponents)),
                           -1);
        processMapMade = true;
      }
      // The plate was checked against its own component space, which may have more components than
      // the first one that sized the map, hence this second bound.
      if (size_t(plate) < fProcessMap.size()) fProcessMap[size_t(plate)] = c;
    }
    // A DeviceN space stays kNChannel only if every plate of its process space has a component.
    // With cyan as component 0, black as 1 and a spot as 2, the map over CMYK is {0, -1, -1, 1},
    // so the family becomes kColorants and the map is emptied, while fCMYKPlates keeps {0, -1, -1,
    // 1}.
    if (fFamily == CSFamily::kNChannel) {
      // Starting from processMapMade matters for a space of spots alone: its map is empty, and the
      // loop by itself would call it whole.
      bool whole = processMapMade;
      for (int32 m : fProcessMap) whole = whole && m >= 0;
      if (!whole) {
        fFamily = CSFamily::kColorants;
        fProcessMap.clear();
      }
    }
    int32 hasAlpha = 0;
    CallOn(cs, &QGMColorSpaceProcs::HasAlpha, space.get(), &hasAlpha);
    if (hasAlpha) {
      // Taken after the colour components, so the index equals their number: three colour
      // components are 0 to 2 and alpha is 3. Alpha is not added to fAll.
      fAlphaIndex = int32(fEntries.size());
      fEntries.push_back({ComponentType::kAlpha, 0});
    }
  }

  uint32 GetFamily() const override { return uint32(fFamily); }

  // Nil for every family but these two. The process space is tested together with the family
  // because it stays set when a DeviceN space has become kColorants.
  IPreflightArtworkCSInfo* QueryBaseColorSpace() const override {
    if (fFamily == CSFamily::kIndexed) {
      ZIBRef base = nullptr;
      Call(&QGMColorSpaceProcs::GetBaseCs, fSpace.get(), &base);
      return base ? artwork::CreateCSInfo(GraphicsRef::Share(base)) : nullptr;
    }
    if (fFamily == CSFamily::kNChannel && fProcessSpace) return artwork::CreateCSInfo(fProcessSpace);
    return nullptr;
  }

  IPreflightArtworkCSInfo* QueryProcessColorSpace() const override {
    // The comparison relies on the enum keeping the process families together from kGray to kLab.
    if (fFamily >= CSFamily::kGray && fFamily <= CSFamily::kLab) return Self();
    // Recursion peels one layer at a time: an indexed space over an NChannel space over CMYK ends
    // at the CMYK info, which returns itself with its own reference, so releasing the layers
    // between does not affect it.
    InterfacePtr<IPreflightArtworkCSInfo> base(QueryBaseColorSpace());
    return base ? base->QueryProcessColorSpace() : nullptr;
  }

  IPreflightArtworkCSInfo* QueryWithAlpha(bool withAlpha) const override {
    if (!fSpace) return nullptr;
    if ((fAlphaIndex >= 0) == withAlpha) return Self();
    return artwork::CreateCSInfo(
        qgmclient::New(&QGMColorSpaceProcs::CloneAlpha, fSpace.get(), withAlpha ? 1 : 0));
  }

  IPreflightArtworkCSInfo* QueryRenderColorSpace(bool withAlpha) const override {
    if (fFamily < CSFamily::kGray || fFamily > CSFamily::kIndexed || !fSpace) return nullptr;
    GraphicsRef space = fSpace;
    bool made = false;
    // The engine's family is asked again because fFamily cannot tell a Separation space from a
    // DeviceN space turned into kColorants, and the two are rebuilt differently.
    const int32 family = FamilyOfSpace(space.get());
    if (family == kQGMFamilyIndexed) {
      ZIBRef base = nullptr;
      Call(&QGMColorSpaceProcs::GetBaseCs, space.get(), &base);
      if (!base) return nullptr;
      space = qgmclient::New(&QGMColorSpaceProcs::CloneAlpha, base, withAlpha ? 1 : 0);
      made = true;
    } else if (family == kQGMFamilySeparation) {
      GraphicsRef list = qgmclient::New(&QGMNewColorSpaceListProcs::New);
      // The list takes the separation without alpha; alpha is then given once, to the NChannel
      // space made from the list.
      GraphicsRef plain = qgmclient::New(&QGMColorSpaceProcs::CloneAlpha, space.get(), 0);
      Call(&QGMColorSpaceListProcs::Append, list.get(), plain.get());
      space = qgmclient::New(&QGMNewColorSpaceProcs::NewNChannel, list.get(), withAlpha ? 1 : 0);
      made = true;
    } else if (family == kQGMFamilyDeviceN) {
      ZIBRef nlist = nullptr;
      Call(&QGMColorSpaceProcs::GetNChannelCsList, space.get(), &nlist);
      // A DeviceN space that already has a component list is used as it is; only one without a
      // list is rebuilt.
      if (!nlist) {
        GraphicsRef list = qgmclient::New(&QGMNewColorSpaceListProcs::New);
        int32 appended = 0;
        bool otherTaken = false;
        const int32 n = CountOf(space.get(), &QGMColorSpaceProcs::NumColorComponents);
        for (int32 c = 0; c < n; ++c) {
          ZIBRef component = nullptr;
          int32 plate = -1;
          Call(&QGMColorSpaceProcs::GetNChannelDef, space.get(), c, &component, &plate);
          if (!component) continue;
          const bool separation = FamilyOfSpace(component) == kQGMFamilySeparation;
          // Process components share one list entry, so only the first that is not a separation is
          // appended. Four CMYK components and one spot give two entries: the CMYK space and the
          // separation.
          if (!separation && otherTaken) continue;
          otherTaken = otherTaken || !separation;
          Call(&QGMColorSpaceListProcs::Append, list.get(), component);
          ++appended;
        }
        // When no component had a space, a base space is appended so that the NChannel space is
        // not made from an empty list.
        if (appended == 0) {
          GraphicsRef base = qgmclient::New(&QGMNewColorSpaceProcs::NewBase, 0, 0, 1, 0, 0, 0);
          Call(&QGMColorSpaceListProcs::Append, list.get(), base.get());
        }
        space = qgmclient::New(&QGMNewColorSpaceProcs::NewNChannel, list.get(), withAlpha ? 1 : 0);
        made = true;
      }
    }
    int32 hasAlpha = 0;
    Call(&QGMColorSpaceProcs::HasAlpha, space.get(), &hasAlpha);
    // This object can answer only if no space was built above; a built one needs a new info even
    // when its alpha already agrees.
    if ((hasAlpha != 0) == withAlpha && !made) return Self();
    if ((hasAlpha != 0) != withAlpha)
      space = qgmclient::New(&QGMColorSpaceProcs::CloneAlpha, space.get(), withAlpha ? 1 : 0);
    return artwork::CreateCSInfo(space);
  }

  uint32 GetComponentCount() const override {
    return uint32(CountOf(fSpace.get(), &QGMColorSpaceProcs::NumComponents));
  }
  uint32 GetColorComponentCount() const override {
    return uint32(
        std::min(CountOf(fSpace.get(), &QGMColorSpaceProcs::NumColorComponents), kQGMMaxComponents));
  }
  const std::vector<int32>& GetComponentIndexes() const override { return fAll; }
  const std::vector<int32>& GetProcessMap() const override { return fProcessMap; }
  const std::vector<int32>& GetCMYKPlateMap() const override { return fCMYKPlates; }
  const std::vector<int32>& GetSpotComponents() const override { return fSpots; }
  const std::vector<int32>& GetAllComponents() const override { return fAllColorants; }

  uint32 GetComponent(uint32 index, uint32* value) const override {
    // Beyond the entries the answer is kNone and the caller's value is left as it was.
    if (index >= fEntries.size()) return uint32(ComponentType::kNone);
    if (value) *value = fEntries[index].value;
    return uint32(fEntries[index].type);
  }

  void GetColorantName(WideString* out, uint32 index) const override {
    if (!out) return;
    *out = WideString();
    // The limit is the colour components, so the alpha index gives an empty name.
    if (!fSpace || index >= uint32(GetColorComponentCount())) return;
    *out = WideString(ColorantOf(fSpace.get(), int32(index)));
  }

  uint32 GetIndexedEntryCount() const override {
    if (fFamily != CSFamily::kIndexed) return 0;
    int32 entries = 0;
    Call(&QGMColorSpaceProcs::GetIndexedNumEntries, fSpace.get(), &entries);
    // A negative count must be cut before the cast, which would turn -1 into 4294967295 and let
    // every index pass the check in GetIndexedColorValues.
    return uint32(std::max(entries, 0));
  }

  void GetIndexedColorValues(uint32 index, std::vector<double>* out) const override {
    // On these refusals the caller's vector keeps its contents; it is emptied only once the index
    // is known to be good.
    if (!out || fFamily != CSFamily::kIndexed || index >= GetIndexedEntryCount()) return;
    out->clear();
    const uint8* table = nullptr;
    uint64 bytes = 0;
    int32 perEntry = 0;
    ZIBRef base = nullptr;
    Call(&QGMColorSpaceProcs::GetIndexedTable, fSpace.get(), &table, &bytes);
    Call(&QGMColorSpaceProcs::GetIndexedNumComps, fSpace.get(), &perEntry);
    Call(&QGMColorSpaceProcs::GetBaseCs, fSpace.get(), &base);
    if (!table || !base || perEntry <= 0) return;
    // Only components the entry holds, and only bytes inside the table.
    const int32 components = std::min(CountOf(base, &QGMColorSpaceProcs::NumComponents), perEntry);
    for (int32 c = 0; c < components; ++c) {
      // Entries lie one after another: component 1 of entry 2 with three bytes per entry is at 2 *
      // 3 + 1 = 7. The 64-bit product cannot wrap before it is compared with the table size.
      const uint64 at = uint64(index) * uint64(perEntry) + uint64(c);
      if (at >= bytes) break;
      const double b = table[at];
      ZIBRef componentSpace = nullptr;
      int32 channel = -1;
      Call(&QGMColorSpaceProcs::GetNChannelDef, base, c, &componentSpace, &channel);
      // Lab bytes are spread over the ranges of their channel: in channel 0 the byte 255 gives
      // 100, in the others 0 gives -128 and 128 gives 0. Elsewhere the byte 51 gives 0.2 on a
      // scale from 0 to 1.
      if (FamilyOfSpace(componentSpace) == kQGMFamilyLab)
        out->push_back(channel == 0 ? b * 100.0 / 255.0 : b - 128.0);
      else
        out->push_back(b / 255.0);
    }
  }

  void GetColorSpace(GraphicsRef* out) const override {
    if (out) *out = fSpace;
  }
  int32 GetAlphaIndex() const override { return fAlphaIndex; }

 private:
  // The value is the plate within the component's process space for kProcess and kColorantProcess,
  // and 0 for the other types.
  struct Entry {
    ComponentType type;
    uint32 value;
  };

  static CSFamily FamilyFromQGM(int32 family) {
    switch (family) {
      case kQGMFamilyGray:
        return CSFamily::kGray;
      case kQGMFamilyRGB:
        return CSFamily::kRGB;
      case kQGMFamilyCMYK:
        return CSFamily::kCMYK;
      case kQGMFamilyLab:
        return CSFamily::kLab;
      case kQGMFamilySeparation:
        return CSFamily::kColorants;
      case kQGMFamilyDeviceN:
        return CSFamily::kNChannel;  // decided after the components are read
      case kQGMFamilyIndexed:
        return CSFamily::kIndexed;
      default:
        return CSFamily::kOther;
    }
  }

  // A named colorant (or none) of component c.
  void AddColorant(int32 c, std::string_view name, bool noneCounts) {
    // Names are compared exactly, with case. "All" gets a list of its own and is not among the
    // spots.
    if (noneCounts && (name.empty() || name == "None")) {
      fEntries.push_back({ComponentType::kNone, 0});
    } else if (name == "All") {
      fEntries.push_back({ComponentType::kAll, 0});
      fAllColorants.push_back(c);
    } else {
      fEntries.push_back({ComponentType::kSpot, 0});
      fSpots.push_back(c);
    }
  }

  IPreflightArtworkCSInfo* Self() const {
    // The added reference belongs to the caller, as with a newly made info, so callers release
    // both in the same way.
    AddRef();
    return const_cast<PreflightArtworkCSInfo*>(this);
  }

  GraphicsRef fSpace;
  CSFamily fFamily = CSFamily::kNone;
  std::vector<Entry> fEntries;
  // fAll, fSpots and fAllColorants list component indexes; fProcessMap and fCMYKPlates go the
  // other way, from plate to component, with -1 for a plate that has none.
  std::vector<int32> fAll, fProcessMap, fCMYKPlates = std::vector<int32>(4, -1), fSpots, fAllColorants;
  int32 fAlphaIndex = -1;
  GraphicsRef fProcessSpace;
};

const preflight::FactoryRecord<PreflightArtworkCSInfo> gCSInfoRecord{kPreflightArtworkCSInfoImpl};

}  // namespace
