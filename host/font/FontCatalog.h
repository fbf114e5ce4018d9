// The installed fonts: fontconfig finds a face by family and style (or by one of its names), and
// FontFace reads it. Host-internal API of the font area for the text model, the composer's font
// resolver, the drawing and the package inventory.
//
// Which fonts are installed: fontconfig's configuration, that is the system's own unless
// FONTCONFIG_FILE names another file (the tests name tests/support/fonts.conf), plus the folders
// given to AddFontFolder. The configuration is loaded at the first look-up and kept for the process.
//
// A face is installed when fontconfig's best match for the family and style really is that family
// (fontconfig substitutes another family for one it lacks) and style, and its file reads. When the
// family matches but no face of it has the style, the face is style-substituted (status 17): the
// family's nearest face stands in. Otherwise it is missing, with the reason kept, and fontconfig's
// choice (if readable) is the fall-back face. All functions are safe to call from any thread.
//
// The font dictionary the drawing answers for a text mark maps onto a look-up L and its face F:
//   GetFontStatus         fontnum::EngineStatusOf(L.status) (0 available)
//   GetSubstituteData     the name asked, FaceName(L.family, L.style), when L is not installed
//   GetFontType           F.Facts().type        GetFontTechnology   F.Facts().technology
//   GetPermissions        F.Facts().permissionWord              IsGlyphraDesktopFont  subscription
//   GetFullName           F.Facts().fullName    GetFontName         F.Facts().postScriptName
//   IsCFF, IsKRNE         cff, kerning          HasOutlines         outlines
//   WasEmbedded           embedded              GetNumDesignAxes    axes.size()
//   GetNotdefGlyphID      notdefGlyph           valid glyph ranges  validGlyphRanges
// and the package inventory's host font object is IQRFont (Font.h, made by MakeFont from L).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "font/FontFace.h"

namespace hostfont {

struct FontLookup {
  // As asked; a style that names the regular face ("", "Regular", "Book"...) is kept as given.
  std::string family, style;
  int32 status = fontnum::kFontStatusMissing;  // FontNumbers.h: installed, 17 or missing
  // Why the face is not installed as asked (empty when it is).
  std::string reason;
  // The face that draws the text: the asked face when installed, the family's nearest face when
  // style-substituted, the fall-back face when missing (nil when not even that reads).
  std::shared_ptr<const FontFace> face;

  bool IsInstalled() const { return fontnum::IsFontStatusInstalled(status); }
};

// The face of a family and style (an empty style is the regular one).
FontLookup FindFont(std::string_view family, std::string_view style);
// The face of one name: an installed face whose PostScript name, full name or "Family Style" face
// name is `name` (ASCII case ignored), else the regular face of a family of that name; else missing,
// asked as family `name`.
FontLookup FindFontByName(std::string_view name);

// Adds a folder of fonts for the rest of the process (fonts that come with the host, a test's own
// fonts). False, with `error` set, when the folder is not a readable directory. When the installed
// fonts change, the session's subject announces kFontListChangedMessage (IDocFontUsage.h).
bool AddFontFolder(const std::filesystem::path& folder, std::string* error);
// Moves each time the installed fonts change: what was looked up before may be found otherwise now.
uint64 FontListGeneration();

// The face of a file as fontconfig and FreeType see it, read once per process and shared.
std::shared_ptr<const FontFace> FaceOfFile(const std::filesystem::path& path, int32 faceIndex);
// The same face when the catalog has read it already; nil otherwise (nothing is read).
std::shared_ptr<const FontFace> FaceOfFileIfRead(const std::filesystem::path& path, int32 faceIndex);

// The regular-style test: "", "Regular", "Roman", "Normal", "Book", "Plain" (ASCII case ignored).
bool IsRegularStyleName(std::string_view style);
// Two style names of one face in a document's list: equal, or both regular.
bool SameStyle(std::string_view a, std::string_view b);
// The face name of a family and style: "Family Style", or "Family" for a regular style.
std::string FaceName(std::string_view family, std::string_view style);

}  // namespace hostfont
