// Images made once per decoded pixels. The cache holds the images while the pixels they were made
// from live (a weak reference tells), so a replaced file's new pixels get a new image.
#include "draw/PlacedImages.h"

#include <map>
#include <mutex>

namespace hostdraw {
namespace {

struct Cached {
  std::weak_ptr<const void> source;
  qgm::Ref<qgm::Image> image;
};

std::mutex gMutex;
// Never destroyed: images may still be held when the process ends, after the graphics area's own
// statics are gone.
std::map<const void*, Cached>& gImages = *new std::map<const void*, Cached>;

qgm::Ref<qgm::Image> Find(const std::shared_ptr<const void>& source) {
  auto it = gImages.find(source.get());
  if (it == gImages.end()) return nullptr;
  if (it->second.source.lock() != source) {
    gImages.erase(it);
    return nullptr;
  }
  return it->second.image;
}

void Keep(const std::shared_ptr<const void>& source, qgm::Ref<qgm::Image> image) {
  // Entries whose pixels are gone are dropped as new ones come.
  for (auto it = gImages.begin(); it != gImages.end();)
    it = it->second.source.expired() ? gImages.erase(it) : ++it;
  gImages[source.get()] = {source, std::move(image)};
}

}  // namespace

qgm::Ref<qgm::Image> RasterImage(const std::shared_ptr<const hostplaced::Raster>& raster) {
  if (!raster || raster->width == 0 || raster->height == 0) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  if (qgm::Ref<qgm::Image> found = Find(raster)) return found;
  qgm::Ref<qgm::ColorSpace> space = qgm::ColorSpace::MakeDevice(FamilyOf(raster->space), raster->alpha);
  if (!space || uint32(space->NumComponents()) != raster->channels) return nullptr;
  const uint64 rowBytes = raster->RowBytes();
  if (rowBytes > UINT32_MAX) return nullptr;
  // The file's own depth: the image info and the rules see what the file holds; sampling expands it.
  qgm::Ref<qgm::Image> image = qgm::Image::MakeFromData(
      {0, 0, int32(raster->width), int32(raster->height)}, space, int32(raster->bitsPerComponent),
      raster->pixels.data(), raster->pixels.size(), uint32(rowBytes));
  if (image) Keep(raster, image);
  return image;
}

qgm::Ref<qgm::Image> PdfImage(const hostplaced::pdf::ImageMark& m, qgm::Ref<qgm::ColorSpace> space) {
  const qgm::Image::Bounds b{0, 0, m.width, m.height};
  const int32 bits = m.bitsPerComponent;
  if (!space || m.width <= 0 || m.height <= 0) return nullptr;
  if (m.samples) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (qgm::Ref<qgm::Image> found = Find(m.samples)) return found;
    const uint64 rowBytes = (uint64(m.width) * uint64(space->NumComponents()) * uint64(bits) + 7) / 8;
    if (rowBytes <= UINT32_MAX) {
      qgm::Ref<qgm::Image> image =
          qgm::Image::MakeFromData(b, space, bits, m.samples->data(), m.samples->size(), uint32(rowBytes));
      if (image) {
        Keep(m.samples, image);
        return image;
      }
    }
  }
  // Samples the library does not decode (or short of the image's size): declared only.
  return qgm::Image::MakeDeclared(b, space, bits);
}

int32 FamilyOf(hostplaced::ColorSpace cs) {
  switch (cs) {
    case hostplaced::ColorSpace::kGray:
      return kQGMFamilyGray;
    case hostplaced::ColorSpace::kCMYK:
      return kQGMFamilyCMYK;
    case hostplaced::ColorSpace::kLab:
      return kQGMFamilyLab;
    default:
      return kQGMFamilyRGB;
  }
}

}  // namespace hostdraw
