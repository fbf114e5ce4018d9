// One face of a font file, read with FreeType through the host's file reader: its facts (names,
// format and technology, embedding permissions, design axes, glyph ranges, metrics, files) and its
// glyphs (cmap coverage, advances, outlines). Host-internal: the font look-ups (FontCatalog.h), the
// text composer's resolver, the drawing and the package inventory use it.
//
// A FontFace is made once per file and face index and then only read; every method may be called
// from any thread (FreeType is only reached under the library's lock).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/FileReader.h"
#include "host/FontNumbers.h"
#include "host/Types.h"

namespace hostfont {

struct DesignAxis {
  std::string tag;   // "wght", "wdth"...; empty for a multiple-master Type 1 axis without one
  std::string name;  // the axis name the font gives
  double minimum = 0, defaultValue = 0, maximum = 0;
  friend bool operator==(const DesignAxis&, const DesignAxis&) = default;
};

struct GlyphRange {
  uint32 first = 0, last = 0;  // inclusive
  friend bool operator==(const GlyphRange&, const GlyphRange&) = default;
};

struct CodePointRange {
  char32_t first = 0, last = 0;  // inclusive
  friend bool operator==(const CodePointRange&, const CodePointRange&) = default;
};

// A glyph outline in font units, y up: contours of moves, lines, quadratic and cubic curves.
struct OutlineSegment {
  enum class Kind : uint8 { kMove, kLine, kQuadratic, kCubic };
  Kind kind = Kind::kMove;
  // The end point last; kQuadratic has one control point before it, kCubic two.
  double x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
};

struct FontFacts {
  // Names as the font gives them (FreeType; the 'name' table or the Type 1 font info).
  std::string family, style, postScriptName, fullName;
  // FreeType's name of the format: "TrueType", "CFF", "Type 1", "CID Type 1", "Type 42", "PCF",
  // "BDF", "Windows FNT", "PFR".
  std::string format;
  fontnum::EngineType type = fontnum::EngineType::kOther;
  fontnum::EngineTechnology technology = fontnum::EngineTechnology::kOtherOutlines;
  fontnum::HostTechnology hostTechnology = fontnum::HostTechnology::kUnknown;

  // The font file and its face index (for a named instance of a variable font, the instance in
  // the high 16 bits, as fontconfig and FreeType count them); companions are the metrics files
  // read with a Type 1 font (.afm or .pfm of the same name beside it).
  std::filesystem::path file;
  int32 faceIndex = 0;
  std::vector<std::filesystem::path> companions;
  // True unless the font needs a companion it lacks the form of (a Type 1 .pfb with a .pfm beside
  // it is in two files; every other font here is one file).
  bool selfContained = true;

  // Embedding permissions: the OS/2 fsType (hasFsType false when the format carries none), the
  // engine's permission word and the host's permission list (FontNumbers.h).
  bool hasFsType = false;
  uint16 fsType = 0;
  uint32 permissionWord = fontnum::kAllPermissions;
  std::vector<int32> permissionList;
  bool subscription = false;  // no font of this host comes from a subscription service

  bool cff = false;              // CFF or CFF2 outlines (OpenType or bare CFF)
  bool cidKeyed = false;         // CID-keyed outlines
  bool kerning = false;          // a 'kern' table, a 'GPOS' table or kerning in the Type 1 metrics file
  bool outlines = false;         // scalable outlines (false for bitmap-only fonts)
  bool embedded = false;         // came embedded in placed content (never for an installed file)
  bool multipleMaster = false;   // a Type 1 multiple-master font (design axes without tags)
  std::vector<DesignAxis> axes;  // multiple-master or variable design axes

  int32 glyphCount = 0;
  uint32 notdefGlyph = 0;
  std::vector<GlyphRange> validGlyphRanges;  // [0, glyphCount - 1] when the font has glyphs
  // Font units per em (for a bitmap-only font, the pixel size of its first strike) and the
  // vertical metrics in those units.
  int32 unitsPerEm = 0, ascender = 0, descender = 0, lineHeight = 0;
};

class FontFace {
 public:
  // Reads face `faceIndex` of `path`: through FileReader (regular file, at most kMaxFontBytes),
  // then FreeType from memory, then a check that every table of an sfnt lies within the file.
  // Never nil: a face that cannot be read has IsReadable false and Failure saying why.
  static std::shared_ptr<const FontFace> Read(const std::filesystem::path& path, int32 faceIndex);
  // Reads a face from bytes already in memory (a font embedded in placed content); `label` names it
  // in messages, `embedded` goes into the facts.
  static std::shared_ptr<const FontFace> ReadBytes(std::vector<uint8> bytes, int32 faceIndex,
                                                   std::string label, bool embedded);

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool IsReadable() const { return fHandle != nullptr; }
  // "<file>: <reason>" when the face could not be read; empty otherwise.
  const std::string& Failure() const { return fFailure; }
  // Facts of a readable face; only the file and face index otherwise.
  const FontFacts& Facts() const { return fFacts; }
  // The bytes the face was read from (the whole file), alive as long as the face; empty when it
  // could not be read.
  std::span<const uint8> Bytes() const;
  // Whether the bytes are those of the file at `path` as it was when it had `facts` (size and
  // modification time): true only for a face Read from that path that was the same before and
  // after it was read.
  bool IsFileAsRead(const std::filesystem::path& path, const FileReader::Facts& facts) const;

  // The face's glyph for a code point through its Unicode cmap (a synthesised one for Type 1
  // fonts); 0 (the notdef glyph) when the face does not cover it or cannot be read.
  uint32 GlyphOf(char32_t codePoint) const;
  bool Covers(char32_t codePoint) const { return GlyphOf(codePoint) != 0; }
  // The code points the cmap maps, as ranges in ascending order.
  std::vector<CodePointRange> Coverage() const;
  // True for a glyph inside the valid ranges that is not the notdef glyph.
  bool IsValidGlyph(uint32 glyph) const;
  // The horizontal advance of a glyph in font units; -1 for a glyph outside the face.
  int32 Advance(uint32 glyph) const;
  // The glyph's outline in font units; false (out emptied) for a glyph outside the face or a face
  // without outlines.
  bool Outline(uint32 glyph, std::vector<OutlineSegment>* out) const;

 private:
  FontFace() = default;
  static std::shared_ptr<FontFace> Open(std::vector<uint8> bytes, int32 faceIndex, const std::string& label,
                                        bool embedded);
  int32 EngineAdvance(uint32 glyph) const;

  struct Handle;
  std::unique_ptr<Handle> fHandle;
  FontFacts fFacts;
  std::string fFailure;
  // Read: the file's size and time, the same before and after the read; unset otherwise.
  std::optional<FileReader::Facts> fFileFacts;
  // Advances asked so far, by glyph: the engine's answer, under its lock, costs far more than a
  // look-up, and drawn text is measured glyph by glyph. A face's glyphs never change.
  mutable std::once_flag fAdvancesMade;
  mutable std::unique_ptr<std::atomic<int32>[]> fAdvances;
};

}  // namespace hostfont
