// The host-internal way to give a document its fonts: the document loader lists the fonts its file
// names (family, style, and whether the file marks the font missing), checks them with
// ValidateDocumentFonts and builds the document's font families with CreateDocumentFonts; the saver
// reads them back with DescribeDocumentFonts. Not part of host/include.
//
// Whether a font is installed is the catalog's answer (FontCatalog.h: fontconfig and FreeType). The
// file's "missing": true forces a face missing in that document whatever is installed (kept for
// files written when fonts were names only, and for tests); it never makes a font installed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/FontCatalog.h"
#include "host/ErrorCode.h"
#include "host/UID.h"

class IDataBase;

namespace hostfont {

struct DocumentFontSpec {
  std::string family;
  // Empty means the family's regular style.
  std::string style;
  // The document marks the face missing.
  bool forcedMissing = false;
  friend bool operator==(const DocumentFontSpec&, const DocumentFontSpec&) = default;
};

// Empty when the list is sound; else one message that starts with `where` (e.g. "fonts[3]") and names
// the fault: an empty family, a NUL in a name, or the same family and style twice.
std::string ValidateDocumentFonts(const std::vector<DocumentFontSpec>& fonts, std::string_view where);

struct [[nodiscard]] FontResult {
  ErrorCode code = kSuccess;
  std::string message;
  bool ok() const { return code == kSuccess; }
};
// Makes one kFontFamilyBoss per family in `db` (in the order the families first appear), with the
// styles in the order given. Refuses a list that fails ValidateDocumentFonts before making anything.
FontResult CreateDocumentFonts(IDataBase* db, const std::vector<DocumentFontSpec>& fonts,
                               std::string_view where);
// The fonts of `db` as CreateDocumentFonts was given them (families, then styles, in their order).
std::vector<DocumentFontSpec> DescribeDocumentFonts(IDataBase* db);

// One face a document names, with what the catalog found for it.
struct DocumentFont {
  DocumentFontSpec spec;
  UID familyUID;
  FontLookup lookup;
};
// The faces of `db` in the order DescribeDocumentFonts gives them, each looked up (a face the
// document marks missing is missing, with that reason, and keeps the catalog's fall-back face).
std::vector<DocumentFont> DocumentFonts(IDataBase* db);
// The look-up of one face of a document.
FontLookup LookUpDocumentFont(const DocumentFontSpec& spec);

// The session's record of the fonts open documents name, for look-ups by face name and the
// session's "is this font used" question. A database adds its fonts when they are made and takes
// them back when it closes (documents call ForgetDocumentFonts before their database goes away).
void ForgetDocumentFonts(IDataBase* db);
// Forgets every database (a new session starts with none).
void ResetDeclaredFonts();
// The kFontFamilyBoss UIDs of `db`, in the order the document names its families.
std::vector<UID> FamilyUIDs(IDataBase* db);
// True when `db` (or, for nil, any open database) names the font.
bool IsFontDeclared(const IDataBase* db, std::string_view family, std::string_view style);
// The face of `db` (or, for nil, of any open database) whose face name is `faceName`, else its
// family of that name (regular style); nullopt when none names it.
std::optional<DocumentFontSpec> FindDeclaredFace(const IDataBase* db, std::string_view faceName);

}  // namespace hostfont
