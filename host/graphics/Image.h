// Images of the graphics manager with their shared sample buffers, the OPI data of placed images
// and the containers of placed EPS files. Host-internal.
#pragma once

#include <string>
#include <vector>

#include "graphics/ColorSpace.h"
#include "graphics/Object.h"

namespace qgm {

class SharedBuffer final : public Object {
 public:
  static constexpr Kind kKind = Kind::kSharedBuffer;
  // Nil when the bytes cannot be had.
  static Ref<SharedBuffer> Make(uint64 size);
  static Ref<SharedBuffer> Make(std::vector<uint8> bytes);
  uint8* Data() { return fBytes.data(); }
  const uint8* Data() const { return fBytes.data(); }
  uint64 Size() const { return fBytes.size(); }

 private:
  SharedBuffer() : Object(kKind) {}
  std::vector<uint8> fBytes;
};

class OPI final : public Object {
 public:
  static constexpr Kind kKind = Kind::kOPI;
  // OPI 1.3 and 2.0 comments.
  static constexpr int32 kVersion13 = 13;
  static constexpr int32 kVersion20 = 20;
  // Nil for a version other than 13 or 20.
  static Ref<OPI> Make(int32 version, std::string imageFile, bool proxy);
  int32 Version() const { return fVersion; }
  const std::string& ImageFile() const { return fFile; }
  bool IsProxy() const { return fProxy; }

 private:
  OPI() : Object(kKind) {}
  int32 fVersion = 0;
  std::string fFile;
  bool fProxy = false;
};

class Image final : public Object {
 public:
  static constexpr Kind kKind = Kind::kImage;
  struct Bounds {
    int32 left = 0, top = 0, right = 0, bottom = 0;
    int64 Width() const { return int64(right) - left; }
    int64 Height() const { return int64(bottom) - top; }
  };

  // Samples allocated and zeroed. Nil for an empty or inverted area, an unknown bit depth, a space
  // of no components, or a size beyond kQGMMaxImagePixels / kQGMMaxImageBytes.
  static Ref<Image> MakeAlloc(Bounds b, Ref<ColorSpace> space, int32 bitsPerComponent);
  // Size and format only: no samples are held (see QGMNewImageProcs::NewDeclared). Nil as above,
  // except that the size may reach kQGMMaxImagePixels whatever the bytes would be.
  static Ref<Image> MakeDeclared(Bounds b, Ref<ColorSpace> space, int32 bitsPerComponent);
  // Samples copied from rows `byteWidth` apart; nil when `size` is short of them.
  static Ref<Image> MakeFromData(Bounds b, Ref<ColorSpace> space, int32 bitsPerComponent, const uint8* data,
                                 uint64 size, uint32 byteWidth);

  const Bounds& GetBounds() const { return fBounds; }
  ColorSpace* Space() const { return fSpace.get(); }
  int32 BitsPerComponent() const { return fBits; }
  int32 BitsPerPixel() const { return fBits * fSpace->NumComponents(); }
  uint32 ByteWidth() const { return fByteWidth; }
  SharedBuffer* Buffer() const { return fBuffer.get(); }
  OPI* GetOPI() const { return fOPI.get(); }
  void SetOPI(Ref<OPI> opi) { fOPI = std::move(opi); }
  // Component c of the pixel at (x, y) (image coordinates from the bounds' top left), scaled to 0..1;
  // the space's mid tone when no samples are held. Coordinates are clamped into the image.
  float Sample(int64 x, int64 y, int32 c) const;

 private:
  Image() : Object(kKind) {}
  static bool Check(const Bounds& b, const ColorSpace* space, int32 bits, uint32* byteWidth, uint64* bytes);
  void GiveUpOwned(std::vector<const Object*>& out) override;

  Bounds fBounds;
  Ref<ColorSpace> fSpace;
  int32 fBits = 8;
  uint32 fByteWidth = 0;
  Ref<SharedBuffer> fBuffer;
  Ref<OPI> fOPI;
};

class EPSContainer final : public Object {
 public:
  static constexpr Kind kKind = Kind::kEPSContainer;
  static Ref<EPSContainer> Make(const float bbox[4], Ref<Image> proxy, Ref<OPI> opi);
  const float* BoundingBox() const { return fBox; }
  Image* Proxy() const { return fProxy.get(); }
  OPI* GetOPI() const { return fOPI.get(); }

 private:
  EPSContainer() : Object(kKind) {}
  void GiveUpOwned(std::vector<const Object*>& out) override {
    fProxy.GiveTo(out);
    fOPI.GiveTo(out);
  }
  float fBox[4] = {0, 0, 0, 0};
  Ref<Image> fProxy;
  Ref<OPI> fOPI;
};

}  // namespace qgm
