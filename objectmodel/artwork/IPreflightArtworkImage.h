// A drawn mark rendered into pixels: bounds, colour space and sample addresses of the raster.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QGMClient.h"
#include "host/Types.h"

class IPreflightArtworkCSInfo;

class IPreflightArtworkImage : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80478};

  // Left, top, right, bottom; right and bottom exclusive.
  virtual void GetBounds(int32 out[4]) const = 0;
  virtual IPreflightArtworkCSInfo* QueryColorSpaceInfo() const = 0;
  // Nil for a pixel outside the bounds, a component past the pixel, or without a buffer.
  virtual uint8* GetSampleAddress(uint32 component, int32 x, int32 y) const = 0;
  virtual uint32 GetBytesPerPixel() const = 0;
  virtual uint32 GetRowBytes() const = 0;
  virtual uint8* GetRowAddress(int32 y) const = 0;
  virtual void Reserved() = 0;
  virtual uint32 GetComponentCount() const = 0;
  virtual void SetColorSpaceInfo(IPreflightArtworkCSInfo* info) = 0;
  virtual void SetBounds(int32 left, int32 top, int32 right, int32 bottom) = 0;
  virtual void SetBuffer(const qgmclient::GraphicsRef& buffer, uint8* base, uint64 size) = 0;
  virtual void SetBytesPerPixel(uint32 bytes) = 0;
  virtual void SetRowBytes(uint32 bytes) = 0;
};
constexpr IID kPreflightArtworkImageIID = IPreflightArtworkImage::kDefaultIID;
