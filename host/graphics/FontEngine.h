// The font engine's fonts of drawn text: a font made from the document's font look-up and the face
// that draws it, its dictionary facts read from the font file (FreeType, through the font area), and
// the procedure tables of texts and font dictionaries. Host-internal.
#pragma once

#include "font/FontCatalog.h"
#include "graphics/Text.h"

namespace qgm {

// The font of text set in the looked-up family and style, one per face and asked name for the process
// (every text in one face shares it). A look-up without a readable face gives a font with the asked
// name and no outlines.
Ref<Font> FontOfLookup(const hostfont::FontLookup& lookup);

// Tests: forgets the fonts and name atoms kept for the process (texts still holding a font keep it).
void ForgetFonts();

// The dictionary facts of a look-up (what FontOfLookup's font answers).
FontFacts FactsOfLookup(const hostfont::FontLookup& lookup);

}  // namespace qgm
