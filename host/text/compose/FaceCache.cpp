#include "text/compose/FaceCache.h"

#include <hb-ot.h>
#include <hb.h>

#include <memory>
#include <span>
#include <vector>

#include "font/FontCatalog.h"
#include "font/FontFace.h"
#include "host/FileReader.h"
#include "text/compose/Composer.h"

namespace hosttext {

namespace {

void DeleteBytes(void* bytes) { delete static_cast<std::vector<uint8>*>(bytes); }
void ReleaseCatalogFace(void* face) { delete static_cast<std::shared_ptr<const hostfont::FontFace>*>(face); }

// HarfBuzz takes the bytes without copying; the blob owns them from then on.
hb_blob_t* MakeBlob(std::vector<uint8>&& bytes) {
  auto* owned = new std::vector<uint8>(std::move(bytes));
  return hb_blob_create(reinterpret_cast<const char*>(owned->data()), static_cast<unsigned>(owned->size()),
                        HB_MEMORY_MODE_READONLY, owned, DeleteBytes);
}

// The bytes the font catalog read the same file into (the catalog finds the faces the composer is
// given, so it has mostly read them already): the blob keeps the catalog's face alive. Nil when the
// catalog has not read the file, or read it as it was before a change.
hb_blob_t* CatalogBlob(const FontFace& face, const FileReader::Facts& facts) {
  std::shared_ptr<const hostfont::FontFace> read =
      hostfont::FaceOfFileIfRead(face.file, int32(face.faceIndex));
  if (!read || !read->IsFileAsRead(face.file, facts)) return nullptr;
  const std::span<const uint8> bytes = read->Bytes();
  if (bytes.empty() || bytes.size() > FileReader::kMaxFontBytes) return nullptr;
  auto* kept = new std::shared_ptr<const hostfont::FontFace>(std::move(read));
  return hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                        HB_MEMORY_MODE_READONLY, kept, ReleaseCatalogFace);
}

}  // namespace

FaceCache::FaceCache() = default;

FaceCache::~FaceCache() {
  for (auto& [key, entry] : entries_) {
    if (entry.face && entry.face->font) hb_font_destroy(entry.face->font);
  }
}

const LoadedFace* FaceCache::Load(const FontFace& face, std::string& reason) {
  // A file that cannot be looked at gets zero facts; reading it then fails with its reason.
  FileReader::Facts facts;
  (void)FileReader::Stat(face.file, facts);
  const Key key{face.file, face.faceIndex, facts.size, facts.modifiedSeconds, facts.modifiedNanoseconds};
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(key); it != entries_.end()) {
    reason = it->second.reason;
    return it->second.face.get();
  }
  Entry& entry = entries_[key];
  hb_blob_t* blob = CatalogBlob(face, facts);
  if (!blob) {
    std::vector<uint8> bytes;
    if (FileReader::Failure failure = FileReader::ReadWhole(face.file, bytes, FileReader::kMaxFontBytes)) {
      entry.reason = failure.message;
      reason = entry.reason;
      return nullptr;
    }
    blob = MakeBlob(std::move(bytes));
  }
  const std::string shownPath = FileReader::EscapeForDisplay(face.file.string());
  const unsigned faceCount = hb_face_count(blob);
  if (faceCount == 0 || face.faceIndex >= faceCount) {
    hb_blob_destroy(blob);
    entry.reason = faceCount == 0 ? shownPath + ": not a font file HarfBuzz can read"
                                  : shownPath + ": the file has no face " + std::to_string(face.faceIndex);
    reason = entry.reason;
    return nullptr;
  }
  hb_face_t* hbFace = hb_face_create(blob, face.faceIndex);
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(hbFace) == 0 || hb_face_get_upem(hbFace) == 0) {
    hb_face_destroy(hbFace);
    entry.reason = shownPath + ": the face has no glyphs";
    reason = entry.reason;
    return nullptr;
  }
  auto loaded = std::make_unique<LoadedFace>();
  loaded->unitsPerEm = hb_face_get_upem(hbFace);
  loaded->font = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  // Unscaled: positions come back in font units and are scaled to each run's size afterwards.
  hb_font_set_scale(loaded->font, static_cast<int>(loaded->unitsPerEm), static_cast<int>(loaded->unitsPerEm));
  hb_font_extents_t extents{};
  if (hb_font_get_h_extents(loaded->font, &extents) && extents.ascender > extents.descender) {
    loaded->ascender = extents.ascender;
    loaded->descender = extents.descender;
  } else {
    loaded->ascender = static_cast<int32>(loaded->unitsPerEm * 4 / 5);
    loaded->descender = -static_cast<int32>(loaded->unitsPerEm / 5);
  }
  entry.face = std::move(loaded);
  reason.clear();
  return entry.face.get();
}

}  // namespace hosttext
