// Images: their size checked against the caps before anything is allocated, and sampling.
#include "graphics/Image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qgm {

// The cap is tested before allocating, so an oversized request costs nothing. A size of 0 gives an
// empty buffer, not nil.
Ref<SharedBuffer> SharedBuffer::Make(uint64 size) {
  if (size > uint64(kQGMMaxImageBytes)) return nullptr;
  Ref<SharedBuffer> b(new SharedBuffer);
  try {
    b->fBytes.assign(size_t(size), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return b;
}

// Takes over the caller's bytes without a copy; the size cap is not applied on this route.
Ref<SharedBuffer> SharedBuffer::Make(std::vector<uint8> bytes) {
  Ref<SharedBuffer> b(new SharedBuffer);
  b->fBytes = std::move(bytes);
  return b;
}

Ref<OPI> OPI::Make(int32 version, std::string imageFile, bool proxy) {
  if (version != kVersion13 && version != kVersion20) return nullptr;
  Ref<OPI> o(new OPI);
  o->fVersion = version;
  o->fFile = std::move(imageFile);
  o->fProxy = proxy;
  return o;
}

void Image::GiveUpOwned(std::vector<const Object*>& out) {
  fSpace.GiveTo(out);
  fBuffer.GiveTo(out);
  fOPI.GiveTo(out);
}

// Writes its outputs only on success. The row width is rounded up to whole bytes.
bool Image::Check(const Bounds& b, const ColorSpace* space, int32 bits, uint32* byteWidth, uint64* bytes) {
  if (!space || space->NumComponents() == 0) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return false;
  const int64 w = b.Width(), h = b.Height();
  if (w <= 0 || h <= 0) return false;
  // Each side is tested before the product is formed: two sides near 2^32, possible with int32
  // bounds, would overflow int64 when multiplied.
  if (w > kQGMMaxImagePixels || h > kQGMMaxImagePixels || w * h > kQGMMaxImagePixels) return false;
  const int64 rowBits = w * space->NumComponents() * bits;
  // For example, 10 pixels of 3 components at 1 bit are 30 bits, and (30 + 7) / 8 gives 4 bytes.
  const int64 row = (rowBits + 7) / 8;
  if (row > int64(UINT32_MAX)) return false;
  *byteWidth = uint32(row);
  *bytes = uint64(row) * uint64(h);
  return true;
}

Ref<Image> Image::MakeAlloc(Bounds b, Ref<ColorSpace> space, int32 bitsPerComponent) {
  uint32 byteWidth = 0;
  uint64 bytes = 0;
  if (!Check(b, space.get(), bitsPerComponent, &byteWidth, &bytes) || bytes > uint64(kQGMMaxImageBytes))
    return nullptr;
  Ref<SharedBuffer> buffer = SharedBuffer::Make(bytes);
  if (!buffer) return nullptr;
  Ref<Image> img(new Image);
  img->fBounds = b;
  img->fSpace = std::move(space);
  img->fBits = bitsPerComponent;
  img->fByteWidth = byteWidth;
  img->fBuffer = std::move(buffer);
  return img;
}

// The buffer stays nil, which is how Sample recognises an image without samples.
Ref<Image> Image::MakeDeclared(Bounds b, Ref<ColorSpace> space, int32 bitsPerComponent) {
  uint32 byteWidth = 0;
  uint64 bytes = 0;
  if (!Check(b, space.get(), bitsPerComponent, &byteWidth, &bytes)) return nullptr;
  Ref<Image> img(new Image);
  img->fBounds = b;
  img->fSpace = std::move(space);
  img->fBits = bitsPerComponent;
  img->fByteWidth = byteWidth;
  return img;
}

Ref<Image> Image::MakeFromData(Bounds b, Ref<ColorSpace> space, int32 bitsPerComponent, const uint8* data,
                               uint64 size, uint32 byteWidth) {
  Ref<Image> img = MakeAlloc(b, std::move(space), bitsPerComponent);
  if (!img || !data || byteWidth < img->fByteWidth) return nullptr;
  const uint64 rows = uint64(b.Height());
  // The last row needs only its own bytes, not the full stride: 3 rows of 4 bytes set 8 apart need
  // 8 * 2 + 4 = 20. MakeAlloc has ensured at least one row, so rows - 1 cannot wrap.
  if (size < uint64(byteWidth) * (rows - 1) + img->fByteWidth) return nullptr;
  // Rows are packed together in the copy, dropping the source's padding.
  for (uint64 y = 0; y < rows; ++y)
    std::memcpy(img->fBuffer->Data() + y * img->fByteWidth, data + y * byteWidth, img->fByteWidth);
  return img;
}

float Image::Sample(int64 x, int64 y, int32 c) const {
  const int32 comps = fSpace->NumComponents();
  if (c < 0 || c >= comps) return 0;
  if (!fBuffer) {
    // Samples not held: a mid tone that shows the placed area without inventing content (for CMYK
    // half black, for separations half the ink, for additive spaces half the light).
    if (fSpace->Family() == kQGMFamilyCMYK) return c == 3 ? 0.5f : 0.0f;
    if (fSpace->HasAlpha() && c == comps - 1) return 1.0f;
    if (fSpace->Family() == kQGMFamilyLab && c > 0) return 0.5f;
    return 0.5f;
  }
  // With a width of 10, x = -5 reads column 0 and x = 12 reads column 9. The clamp needs a width
  // and height of at least 1, which Check guarantees.
  x = std::clamp<int64>(x, 0, fBounds.Width() - 1);
  y = std::clamp<int64>(y, 0, fBounds.Height() - 1);
  const uint8* row = fBuffer->Data() + uint64(y) * fByteWidth;
  const int64 index = x * comps + c;
  switch (fBits) {
    // Samples of 16 bits are stored high byte first.
    case 16:
      return float((uint32(row[index * 2]) << 8) | row[index * 2 + 1]) / 65535.0f;
    case 8:
      return float(row[index]) / 255.0f;
    default: {
      // Smaller samples are packed from the high bit down and never straddle bytes, as 1, 2 and 4
      // divide 8. At 2 bits, index 5 starts at bit 10: byte 1, shift 8 - 2 - 2 = 4, mask 3.
      const int64 bit = index * fBits;
      const uint32 byte = row[bit / 8];
      const uint32 shift = uint32(8 - fBits - bit % 8);
      const uint32 max = (1u << fBits) - 1;
      return float((byte >> shift) & max) / float(max);
    }
  }
}

Ref<EPSContainer> EPSContainer::Make(const float bbox[4], Ref<Image> proxy, Ref<OPI> opi) {
  Ref<EPSContainer> e(new EPSContainer);
  // Without a box the four zeros of the field's initialiser remain.
  if (bbox) std::copy(bbox, bbox + 4, e->fBox);
  e->fProxy = std::move(proxy);
  e->fOPI = std::move(opi);
  return e;
}

}  // namespace qgm
