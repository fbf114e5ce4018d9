// A colour space of a drawn mark's paint, sorted into process components, spot colorants, "All"
// colorants and alpha, with the spaces derived from it (the base of an indexed space, the process
// space, a space a rendering can be made in).
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QGMClient.h"
#include "host/Types.h"
#include "host/WideString.h"

namespace artwork {
// Families of a colour space.
enum class CSFamily : uint32 {
  kNone = 0,
  kOther = 1,
  kGray = 2,
  kRGB = 3,
  kCMYK = 4,
  kLab = 5,
  kNChannel = 6,
  kColorants = 7,  // a separation, or a DeviceN whose components are not all process ones
  kIndexed = 8,
};
// Component entry types.
enum class ComponentType : uint32 {
  kProcess = 0,          // value: its index in the process colour space
  kSpot = 1,             // a named spot colorant
  kAll = 2,              // the colorant "All"
  kColorantProcess = 3,  // a process component of a family-7 space; value: its process plate
  kAlpha = 4,
  kNone = 5,  // the colorant "None", no colorant, or an index out of range
};
// The four entries of the CMYK plate map.
constexpr int32 kCyanPlate = 0, kMagentaPlate = 1, kYellowPlate = 2, kBlackPlate = 3;
}  // namespace artwork

class IPreflightArtworkCSInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80449};

  // Reads the space once; a nil space leaves the info of family kNone.
  virtual void ReadColorSpace(const qgmclient::GraphicsRef& space) = 0;
  virtual uint32 GetFamily() const = 0;
  // For an indexed space a new info of its base; for an N-channel space one of its process space.
  virtual IPreflightArtworkCSInfo* QueryBaseColorSpace() const = 0;
  // This info for gray, RGB, CMYK and Lab; else the base's process space; nil when none.
  virtual IPreflightArtworkCSInfo* QueryProcessColorSpace() const = 0;
  // This info when it has alpha exactly as asked, else a new info of the space with or without alpha.
  virtual IPreflightArtworkCSInfo* QueryWithAlpha(bool withAlpha) const = 0;
  // An info of a space a rendering of this space's paint can be made in; nil for other families.
  virtual IPreflightArtworkCSInfo* QueryRenderColorSpace(bool withAlpha) const = 0;
  // Components of the space, alpha included.
  virtual uint32 GetComponentCount() const = 0;
  // Colour components only (alpha excluded): the length of a constant paint's values.
  virtual uint32 GetColorComponentCount() const = 0;
  virtual const std::vector<int32>& GetComponentIndexes() const = 0;
  // One entry per component of the process space: the component carrying it, or -1.
  virtual const std::vector<int32>& GetProcessMap() const = 0;
  // Cyan, magenta, yellow, black: the component carrying each plate, or -1.
  virtual const std::vector<int32>& GetCMYKPlateMap() const = 0;
  virtual const std::vector<int32>& GetSpotComponents() const = 0;
  virtual const std::vector<int32>& GetAllComponents() const = 0;
  // The entry type of component `index` (its value through `value` when given); kNone (5) and
  // nothing written for an index at or beyond the entries.
  virtual uint32 GetComponent(uint32 index, uint32* value) const = 0;
  // Empty when the space names no colorant there.
  virtual void GetColorantName(WideString* out, uint32 index) const = 0;
  virtual uint32 GetIndexedEntryCount() const = 0;
  // The colour of entry `index` of an indexed space in its base's components; the list is left as
  // it was for another family or an index out of range.
  virtual void GetIndexedColorValues(uint32 index, std::vector<double>* out) const = 0;
  virtual void GetColorSpace(qgmclient::GraphicsRef* out) const = 0;
  // -1 when the space has no alpha.
  virtual int32 GetAlphaIndex() const = 0;
};
constexpr IID kPreflightArtworkCSInfoIID = IPreflightArtworkCSInfo::kDefaultIID;
