// The procedure tables of the font engine as drawn text reaches it through the binder: the text of a
// text path bound to the text interface, and the font dictionary of its font. Conventions as in
// QGMProcs.h: a ZIBErr from every procedure, answers through out-parameters.
#pragma once

#include "host/QGMTypes.h"

// Binds the font-engine text of a text path (QGMPathProcs::GetPathText) to the text interface.
struct ZTNewTextProcs {
  static constexpr const char* kName = "ZTNewText";
  static constexpr int32 kVersion = 1;
  // A new reference to a text object bound to ZTTextProcs.
  ZIBErr (*New)(ZIBRef text, ZIBRef* out);
};

struct ZTTextProcs {
  static constexpr const char* kName = "ZTText";
  static constexpr int32 kVersion = 1;
  // The text's font: a new reference (release it with ZTBaseProcs::Release).
  ZIBErr (*GetFont)(ZIBRef text, ZIBRef* font);
  // The character matrix (six floats): the glyphs' em square to text space (size, horizontal scale,
  // skew of the run).
  ZIBErr (*GetCharMatrix)(ZIBRef text, float m[6]);
  ZIBErr (*GetNumGlyphs)(ZIBRef text, uint32* count);
  // Three new shared buffers (ZIBSharedBuffProcs): the glyph records (12 bytes each: glyph ID as an
  // unsigned 32-bit number, x and y as 32-bit floats, the glyph's origin in text space), the advances
  // (one 32-bit float per glyph, text space), and per glyph a 32-bit word whose bit 0 says that the
  // font lacks the glyph the text asked for (it is drawn as the notdef glyph).
  ZIBErr (*GetGlyphs)(ZIBRef text, ZIBRef* records, ZIBRef* advances, ZIBRef* flags);
  // The box of the glyphs in text space (left, top, right, bottom) and the matrix that places text
  // space (`textMatrix`, six floats, as the text path gives it; identity when nil).
  ZIBErr (*GetOrientedBBox)(ZIBRef text, const float* textMatrix, float box[4], float m[6]);
};

// Counting of fonts and texts.
struct ZTBaseProcs {
  static constexpr const char* kName = "ZTBase";
  static constexpr int32 kVersion = 1;
  ZIBErr (*AddRef)(ZIBRef object);
  ZIBErr (*Release)(ZIBRef object);
};

// The font dictionary: what the font engine knows of a font, from the font file (FreeType) and the
// document's font look-up. Atoms answered are borrowed from the font.
struct ZTFontDictProcs {
  static constexpr const char* kName = "ZTFontDict";
  static constexpr int32 kVersion = 1;
  // The engine's type 0-9 and technology 0-4 (host/FontNumbers.h).
  ZIBErr (*GetFontType)(ZIBRef font, int32* type);
  ZIBErr (*GetFontTechnology)(ZIBRef font, int32* technology);
  // The engine's permission word (host/FontNumbers.h).
  ZIBErr (*GetPermissions)(ZIBRef font, uint32* permissions);
  ZIBErr (*IsGlyphraDesktopFont)(ZIBRef font, int32* subscription);
  // 0 available, 1 drawn with another face of the family, 2 missing (drawn with the fall-back face).
  ZIBErr (*GetFontStatus)(ZIBRef font, int32* status);
  // For a font that stands in for another: the name asked (an atom, nil when the font is the one
  // asked), how it stands in (0 none, 1 another style, 2 another family), and the width scale that
  // would match its widths to the asked font's (1 here: no metrics of the asked font are known).
  ZIBErr (*GetSubstituteData)(ZIBRef font, ZIBRef* askedName, int32* kind, float* widthScale);
  // The full name in UTF-16: `count` goes in as the buffer's size and comes back as the name's
  // length; at most the buffer's size units are written (a caller clamps a longer length).
  ZIBErr (*GetFullName)(ZIBRef font, char16_t* buffer, int32* count);
  // The PostScript name (an atom; nil when the font has none).
  ZIBErr (*GetFontName)(ZIBRef font, ZIBRef* name);
  ZIBErr (*IsCFF)(ZIBRef font, int32* cff);
  ZIBErr (*IsKRNE)(ZIBRef font, int32* kerning);
  ZIBErr (*HasOutlines)(ZIBRef font, int32* outlines);
  ZIBErr (*WasEmbedded)(ZIBRef font, int32* embedded);
  ZIBErr (*GetNumDesignAxes)(ZIBRef font, int32* axes);
  ZIBErr (*GetNotdefGlyphID)(ZIBRef font, uint32* glyph);
  ZIBErr (*GetNumValidGlyphIDRanges)(ZIBRef font, int32* ranges);
  ZIBErr (*GetNthValidGlyphIDRange)(ZIBRef font, int32 n, int32* first, int32* last);
};
