// Reading a placed file of any kind, and the cache of facts and decoded pixels keyed by each file's
// size and time.
#include <mutex>

#include "placed/PlacedFacts.h"

namespace hostplaced {

PlacedFileFacts ReadPlacedFile(const std::filesystem::path& path) {
  PlacedFileFacts out;
  std::vector<uint8> bytes;
  if (FileReader::Failure f = FileReader::ReadWhole(path, bytes, FileReader::kMaxPlacedFileBytes)) {
    out.reason = FileReader::Reason(f);
    return out;
  }
  out.kind = SniffKind(bytes);
  std::string why;
  switch (out.kind) {
    case FileKind::kPNG:
    case FileKind::kJPEG:
    case FileKind::kTIFF:
      out.image = ReadImageFacts(bytes, &why);
      break;
    case FileKind::kPDF:
      out.pdf = ReadPdfFacts(bytes, &why);
      break;
    case FileKind::kEPS:
      out.eps = ReadEpsFacts(bytes, &why);
      break;
    case FileKind::kUnknown:
      why = "not an image, PDF or EPS file";
      break;
  }
  out.reason = why;
  return out;
}

namespace {
std::mutex gCacheMutex;
}

struct PlacedFileCache::Entry {
  std::filesystem::path path;
  FileReader::Facts stamp;
  std::shared_ptr<const PlacedFileFacts> facts;
  std::shared_ptr<const Raster> raster;
  bool decodeFailed = false;
};

PlacedFileCache& PlacedFileCache::Shared() {
  static PlacedFileCache cache;
  return cache;
}

std::shared_ptr<PlacedFileCache::Entry> PlacedFileCache::Lookup(const std::filesystem::path& path) {
  FileReader::Facts stamp;
  const FileReader::Failure f = FileReader::Stat(path, stamp);
  if (auto it = fEntries.find(path); it != fEntries.end()) {
    const FileReader::Facts& was = it->second->stamp;
    if (!f && was.size == stamp.size && was.modifiedSeconds == stamp.modifiedSeconds &&
        was.modifiedNanoseconds == stamp.modifiedNanoseconds)
      return it->second;
    // Replaced or gone: read again.
    fEntries.erase(it);
  }
  auto e = std::make_shared<Entry>();
  e->path = path;
  e->stamp = stamp;
  if (f) {
    auto facts = std::make_shared<PlacedFileFacts>();
    facts->reason = FileReader::Reason(f);
    e->facts = facts;
    return e;  // a file that cannot be read is not kept: it may appear later
  }
  e->facts = std::make_shared<PlacedFileFacts>(ReadPlacedFile(path));
  ++fFactReads;
  fEntries.emplace(path, e);
  return e;
}

std::shared_ptr<const PlacedFileFacts> PlacedFileCache::Facts(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  return Lookup(path)->facts;
}

std::shared_ptr<const Raster> PlacedFileCache::Pixels(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  std::shared_ptr<Entry> e = Lookup(path);
  if (e->raster || e->decodeFailed || !e->facts->image) return e->raster;
  std::vector<uint8> bytes;
  if (FileReader::ReadWhole(path, bytes, FileReader::kMaxPlacedFileBytes)) {
    e->decodeFailed = true;
    return nullptr;
  }
  std::string why;
  std::optional<Raster> r = DecodeImage(bytes, &why);
  ++fDecodes;
  if (!r) {
    e->decodeFailed = true;
    return nullptr;
  }
  e->raster = std::make_shared<const Raster>(std::move(*r));
  return e->raster;
}

void PlacedFileCache::Clear() {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  fEntries.clear();
}

}  // namespace hostplaced
