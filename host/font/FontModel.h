// The host-internal way to give a document its fonts: the document loader lists the fonts its file
// names (family, style, and whether the file says the font is installed), checks them with
// ValidateDocumentFonts and builds the document's font families with CreateDocumentFonts; the saver
// reads them back with DescribeDocumentFonts. Not part of host/include.
//
// Until fonts are read from real font files, availability is declared: a font is installed for the
// session while an open document declares it installed, and a font a document declares not installed
// is missing in that document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ErrorCode.h"
#include "host/UID.h"

class IDataBase;

namespace hostfont {

struct DocumentFontSpec {
  std::string family;
  // Empty means the family's regular style.
  std::string style;
  bool installed = true;
  friend bool operator==(const DocumentFontSpec&, const DocumentFontSpec&) = default;
};

// Empty when the list is sound; else one message that starts with `where` (e.g. "fonts[3]") and names
// the fault: an empty family, or the same family and style twice.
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

// The session's declared fonts: a database adds its declarations when its fonts are made and takes
// them back when it closes (documents call ForgetDocumentFonts before their database goes away).
// When the fonts installed for the session change either way, the session's subject tells its
// observers kFontListChangedMessage on the IDocFontUsage protocol.
void ForgetDocumentFonts(IDataBase* db);
// True when some open document declares the font (family and style; an empty style is "Regular")
// installed.
bool IsFontDeclaredInstalled(std::string_view family, std::string_view style);

// The face name of a family and style: "Family Style", or "Family" for a regular style.
std::string FaceName(std::string_view family, std::string_view style);
// True for the names that mean the regular style: "", "Regular", "Roman", "Normal", "Book", "Plain"
// (ASCII case ignored).
bool IsRegularStyleName(std::string_view style);

}  // namespace hostfont
