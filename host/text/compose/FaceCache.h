// Font faces loaded for shaping: the file's bytes read through the host's file reader and handed to
// HarfBuzz, kept per file, face index, size and modification time for the life of the cache (a file
// replaced on disk is read again; what was loaded from the old one stays valid). One cache may serve
// composers on several threads.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

#include "host/Types.h"

struct hb_font_t;

namespace hosttext {

struct FontFace;

// One face ready to shape with. A box face stands in when not even the fallback file can be read:
// every character is one glyph 0 half an em wide.
struct LoadedFace {
  hb_font_t* font = nullptr;  // nullptr for a box face
  uint32 unitsPerEm = 1000;
  int32 ascender = 800;       // font units, positive up
  int32 descender = -200;     // font units, negative below the baseline
  bool IsBox() const { return font == nullptr; }
};

class FaceCache {
 public:
  FaceCache();
  ~FaceCache();
  FaceCache(const FaceCache&) = delete;
  FaceCache& operator=(const FaceCache&) = delete;

  // The face at `face`, loaded on first use; nullptr with `reason` set when the file cannot be read
  // or holds no such face. A failure is remembered too, so a bad file is read once.
  const LoadedFace* Load(const FontFace& face, std::string& reason);
  // The face of glyphs set as boxes.
  const LoadedFace* Box() const { return &box_; }

 private:
  struct Entry {
    std::unique_ptr<LoadedFace> face;
    std::string reason;
  };
  // File, face index, size, modification seconds and nanoseconds.
  using Key = std::tuple<std::filesystem::path, uint32, uint64, int64, int64>;
  std::mutex mutex_;
  std::map<Key, Entry> entries_;
  LoadedFace box_;
};

}  // namespace hosttext
