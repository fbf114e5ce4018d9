// Glyph outlines of drawn text as cairo paths: the font file read once through the file reader and
// handed to FreeType from memory. Host-internal.
#pragma once

#include "graphics/Text.h"

typedef struct _cairo cairo_t;

namespace qgm {

// Adds the outlines of the text's glyphs to cr's path, each glyph's em scaled by the text's character
// matrix, placed at its origin and mapped by `textToDevice`. False when the font has no readable file
// or no glyph has an outline (nothing is added then).
bool AddGlyphOutlines(cairo_t* cr, const Text& text, const QRMatrix& textToDevice);

}  // namespace qgm
