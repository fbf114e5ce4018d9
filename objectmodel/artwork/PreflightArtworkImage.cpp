// A rendered raster of a mark: its bounds, colour space and sample addresses.
#include "host/InterfacePtr.h"
#include "objectmodel/artwork/IPreflightArtworkCSInfo.h"
#include "objectmodel/artwork/IPreflightArtworkImage.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

// Holds the description of a rendered raster and turns pixel coordinates into byte addresses
// inside it. The setters fill the fields once the raster exists, and the getters read them back.
// GetRowAddress goes through GetSampleAddress, so both share one bounds test. The addresses are
// right only when bounds, row bytes, bytes per pixel and buffer all describe the same raster.
class PreflightArtworkImage : public CQRUnknown<IPreflightArtworkImage> {
 public:
  using CQRUnknown::CQRUnknown;

  void GetBounds(int32 out[4]) const override {
    if (!out) return;
    out[0] = fLeft;
    out[1] = fTop;
    out[2] = fRight;
    out[3] = fBottom;
  }
  IPreflightArtworkCSInfo* QueryColorSpaceInfo() const override {
    // The caller gets a counted reference of its own; the one in fCS stays with this object.
    return fCS ? InterfacePtr<IPreflightArtworkCSInfo>::Share(fCS.get()).forget() : nullptr;
  }
  // Addresses outside the raster are not handed out: a rule sampling past an edge gets nil.
  uint8* GetSampleAddress(uint32 component, int32 x, int32 y) const override {
    if (!fBase || x < fLeft || x >= fRight || y < fTop || y >= fBottom || component >= fBytesPerPixel)
      return nullptr;
    // The distances are taken in 64 bits so that wide bounds cannot overflow. With left 10, top
    // 20, 4 bytes per pixel and 64 bytes per row, component 1 at (12, 21) lies at 2 * 4 + 1 * 64 +
    // 1 = 73.
    const uint64 offset =
        uint64(int64(x) - fLeft) * fBytesPerPixel + uint64(int64(y) - fTop) * fRowBytes + component;
    return offset < fSize ? fBase + offset : nullptr;
  }
  uint32 GetBytesPerPixel() const override { return fBytesPerPixel; }
  uint32 GetRowBytes() const override { return fRowBytes; }
  uint8* GetRowAddress(int32 y) const override { return GetSampleAddress(0, fLeft, y); }
  void Reserved() override {}
  uint32 GetComponentCount() const override { return fCS ? fCS->GetComponentCount() : 0; }
  void SetColorSpaceInfo(IPreflightArtworkCSInfo* info) override {
    fCS = InterfacePtr<IPreflightArtworkCSInfo>::Share(info);
  }
  void SetBounds(int32 left, int32 top, int32 right, int32 bottom) override {
    fLeft = left;
    fTop = top;
    fRight = right;
    fBottom = bottom;
  }
  void SetBuffer(const qgmclient::GraphicsRef& buffer, uint8* base, uint64 size) override {
    fBuffer = buffer;
    fBase = base;
    fSize = size;
  }
  void SetBytesPerPixel(uint32 bytes) override { fBytesPerPixel = bytes; }
  void SetRowBytes(uint32 bytes) override { fRowBytes = bytes; }

 private:
  InterfacePtr<IPreflightArtworkCSInfo> fCS;
  // Holds the pixel memory that fBase points into; fBase itself owns nothing.
  qgmclient::GraphicsRef fBuffer;
  uint8* fBase = nullptr;
  uint64 fSize = 0;
  int32 fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
  uint32 fRowBytes = 0, fBytesPerPixel = 0;
};

const preflight::FactoryRecord<PreflightArtworkImage> gImageRecord{kPreflightArtworkImageImpl};

}  // namespace
