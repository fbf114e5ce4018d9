// The text of a drawn text mark: its matrices, its glyphs and the facts of its font.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/QRMatrix.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/UID.h"

// Every operation answers its neutral value (identity, 0, false, an empty string) when the mark is
// not text.
class IPreflightArtworkTextInfo : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80480};

  virtual void GetCharMatrix(QRMatrix* out) = 0;
  virtual void GetTextMatrix(QRMatrix* out) = 0;
  virtual uint32 GetNumGlyphs() = 0;
  // Glyph i; 0, position (0, 0) and not present for an index at or beyond the glyphs. Present: the
  // font has the glyph (never for notdef).
  virtual uint32 GetGlyph(uint32 index, double position[2], bool* present) = 0;
  // 1 Type 1, 2 TrueType, 3 CID, 4 KTC composite, 5 bitmap, 6 OpenType CFF, 7 OpenType CID, 8 OpenType
  // TrueType, 9 Type 3, 10 the engine's tenth type; 0 unknown.
  virtual int32 GetFontType() = 0;
  // The engine's technology plus one (1 to 5); 0 unknown.
  virtual int32 GetFontTechnology() = 0;
  virtual bool IsProtected() = 0;
  virtual bool IsFontAvailable() = 0;
  // The name asked for a substituted font, else its full or PostScript name; an embedded font's
  // subset prefix ("ABCDEF+") removed. Not translatable.
  virtual void GetFontName(QRString* out) = 0;
  virtual bool IsCFF() = 0;
  virtual bool IsKRNE() = 0;
  virtual bool HasOutlines() = 0;
  virtual bool WasEmbedded() = 0;
  virtual bool HasDesignAxes() = 0;

  // What the rules read of the composed run that drew the mark: the run at the story and text index
  // of the mark's first text context. `found` is false without a text context or when no composed
  // run holds that index; `adornment` is the context's adornment class (kInvalidClass for plain text
  // and without a context). Looked up once for the life of the info, which is the artwork's: an edit
  // that changes the run draws the spread again.
  struct ComposedRun {
    bool found = false;
    double justificationGlyphScale = 1;
    ClassID adornment = kInvalidClass;
  };
  virtual const ComposedRun& GetComposedRun() = 0;
  // The story of the mark's first text context, without looking its run up: a rule can tell from
  // the story that no run of it has what it looks for. A nil reference without a text context.
  virtual void GetComposedRunStory(UIDRef* out) = 0;
  // Whether the composed run's font is missing; false when no run was found. Asked of the host the
  // first time only: the rules that need it ask only for a mark they would report.
  virtual bool IsComposedRunFontMissing() = 0;
};
constexpr IID kPreflightArtworkTextInfoIID = IPreflightArtworkTextInfo::kDefaultIID;
