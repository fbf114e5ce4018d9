// Reading a placed file of any kind, and the cache of facts and decoded pixels keyed by each file's
// size and time.
#include <deque>
#include <mutex>

#include "placed/PdfPageDrawing.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {

// The first bytes choose the one reader that runs. When the read itself fails, the function
// returns before sniffing, so the kind stays unknown and only the reason and fault are set. A
// reason set after that makes Readable() false even though image or EPS facts are filled in.
PlacedFileFacts ReadPlacedFile(const std::filesystem::path& path) {
  PlacedFileFacts out;
  std::vector<uint8> bytes;
  if (FileReader::Failure f = FileReader::ReadWhole(path, bytes, FileReader::kMaxPlacedFileBytes)) {
    out.reason = FileReader::Reason(f);
    out.fault = f.fault;
    return out;
  }
  out.kind = SniffKind(bytes);
  std::string why;
  switch (out.kind) {
    case FileKind::kPNG:
    case FileKind::kJPEG:
    case FileKind::kTIFF:
      out.image = ReadImageFacts(bytes, &why);
      // The returned bool is dropped because the refusal travels in `why`: the facts stay, but the
      // file counts as unreadable.
      if (out.image) (void)CanDecode(*out.image, bytes.size(), &why);
      break;
    case FileKind::kPDF:
      out.pdf = ReadPdfFacts(bytes, &why);
      break;
    case FileKind::kEPS:
      out.eps = ReadEpsFacts(bytes, &why);
      if (out.eps && !out.eps->hasBoundingBox) why = "the EPS file has no %%BoundingBox comment";
      break;
    case FileKind::kUnknown:
      why = "not an image, PDF or EPS file";
      break;
  }
  out.reason = why;
  return out;
}

namespace {
// Facts, Pixels, PdfPage and Clear hold this lock for their whole run, file reading and decoding
// included, so a second caller for the same file waits and then finds the finished result.
std::mutex gCacheMutex;
}

// What is known of one file at one stamp. Raster and pages are added on first request, and a
// changed stamp discards them together with the facts.
struct PlacedFileCache::Entry {
  std::filesystem::path path;
  FileReader::Facts stamp;
  std::shared_ptr<const PlacedFileFacts> facts;
  std::shared_ptr<const Raster> raster;
  // Remembers a failed read or decode, so Pixels does not try again until the stamp changes.
  bool decodeFailed = false;
  struct Page {
    int32 index;
    std::map<std::string, bool> overrides;
    std::shared_ptr<const PdfPageDrawing> drawing;
  };
  std::deque<Page> pages;
};

PlacedFileCache& PlacedFileCache::Shared() {
  static PlacedFileCache cache;
  return cache;
}

// The caller must hold gCacheMutex. The result is never null and its facts are always set.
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
  // The stamp was taken before the bytes are read: if the file changes in between, the next lookup
  // sees a different stamp and reads it again.
  e->stamp = stamp;
  if (f) {
    auto facts = std::make_shared<PlacedFileFacts>();
    facts->reason = FileReader::Reason(f);
    facts->fault = f.fault;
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
  const bool preview = e->facts->eps && !e->facts->eps->tiffPreview.empty();
  // The raster is null here when decoding failed before or when the file has no pixels to offer.
  if (e->raster || e->decodeFailed || !(e->facts->image || preview)) return e->raster;
  std::vector<uint8> bytes;
  if (preview) {
    bytes = e->facts->eps->tiffPreview;
  } else if (FileReader::ReadWhole(path, bytes, FileReader::kMaxPlacedFileBytes)) {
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

std::shared_ptr<const PdfPageDrawing> PlacedFileCache::PdfPage(const std::filesystem::path& path,
                                                               int32 pageIndex,
                                                               const std::map<std::string, bool>& overrides) {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  std::shared_ptr<Entry> e = Lookup(path);
  if (!e->facts->pdf || !e->facts->Readable()) return nullptr;
  for (const Entry::Page& p : e->pages) {
    // The overrides are part of the match, so one page shown with two layer settings takes two
    // places.
    if (p.index == pageIndex && p.overrides == overrides) return p.drawing;
  }
  std::vector<uint8> bytes;
  if (FileReader::ReadWhole(path, bytes, FileReader::kMaxPlacedFileBytes)) return nullptr;
  auto drawing = std::make_shared<PdfPageDrawing>(DrawPdfPage(bytes, pageIndex, overrides));
  ++fPages;
  // With eight pages kept, a ninth drops the one added first; a hit does not renew a page's place.
  // A dropped drawing lives on while a caller still holds it.
  if (e->pages.size() >= kMaxPdfPagesKept) e->pages.pop_front();
  e->pages.push_back({pageIndex, overrides, drawing});
  return drawing;
}

void PlacedFileCache::Clear() {
  std::lock_guard<std::mutex> lock(gCacheMutex);
  fEntries.clear();
}

}  // namespace hostplaced
