// A document's fonts: building its font families, describing and looking them up, and the
// session's record of which fonts the open documents name.
#include "font/FontModel.h"

#include <map>

#include "font/FontFamily.h"
#include "host/FileReader.h"
#include "host/IDataBase.h"
#include "host/IFontFamily.h"
#include "host/InterfacePtr.h"

namespace hostfont {

namespace {

// What each open database names, in its order. Emptied at every session start.
std::map<const IDataBase*, std::vector<DocumentFontSpec>>& Declared() {
  // Keyed by the database's address, so an entry must go through ForgetDocumentFonts before that
  // address can serve another database, which would otherwise inherit the old fonts.
  static std::map<const IDataBase*, std::vector<DocumentFontSpec>> declared;
  return declared;
}

const FontFamily* FamilyImpl(const InterfacePtr<IFontFamily>& family) {
  // The cast is unchecked: it relies on the font family boss implementing IFontFamily with
  // FontFamily and nothing else.
  return static_cast<const FontFamily*>(family.get());
}

}  // namespace

void ResetDeclaredFonts() { Declared().clear(); }

// Stops at the first fault and returns it as text, empty when the list is good. With `where`
// "fonts", a third entry lacking a family gives "fonts[2].family: a font needs a family name".
std::string ValidateDocumentFonts(const std::vector<DocumentFontSpec>& fonts, std::string_view where) {
  for (size_t i = 0; i < fonts.size(); ++i) {
    std::string at = std::string(where) + "[" + std::to_string(i) + "]";
    const DocumentFontSpec& f = fonts[i];
    if (f.family.empty()) return at + ".family: a font needs a family name";
    if (f.family.find('\0') != std::string::npos || f.style.find('\0') != std::string::npos)
      return at + ": contains a NUL character";
    // Compares with earlier entries only, so the later one is reported and the message points back
    // to the first. Families must match exactly, while styles go through SameStyle, so two
    // spellings it treats as equal count as a duplicate.
    for (size_t j = 0; j < i; ++j) {
      if (fonts[j].family == f.family && SameStyle(fonts[j].style, f.style))
        return at + ": \"" + FaceName(f.family, f.style) + "\" is listed twice (first at " +
               std::string(where) + "[" + std::to_string(j) + "])";
    }
  }
  return {};
}

// Checks the whole list before touching the database, so a faulty list creates nothing. It then
// makes one family object for each distinct family and finally records the fonts for the session
// look-ups below.
FontResult CreateDocumentFonts(IDataBase* db, const std::vector<DocumentFontSpec>& fonts,
                               std::string_view where) {
  if (!db) return {kInvalidParameterError, std::string(where) + ": no database to hold the fonts"};
  if (std::string fault = ValidateDocumentFonts(fonts, where); !fault.empty())
    return {kInvalidParameterError, std::move(fault)};
  // The map sorts by name, so `order` keeps the families as first mentioned. Fonts B Regular, A
  // Regular, B Bold give B with two styles, then A with one, and UIDs are requested in that order.
  std::vector<std::string> order;
  std::map<std::string, std::vector<FontFamily::Style>> families;
  for (const DocumentFontSpec& f : fonts) {
    // This test must come before the next line, whose operator[] creates the entry.
    if (!families.contains(f.family)) order.push_back(f.family);
    families[f.family].push_back({f.style, f.forcedMissing});
  }
  for (const std::string& family : order) {
    UID uid = db->NewUID(kFontFamilyBoss);
    InterfacePtr<IFontFamily> boss(static_cast<IFontFamily*>(db->Instantiate(uid, IFontFamily::kDefaultIID)));
    if (!boss)
      return {kFailure, std::string(where) + ": the font family class is not defined in this session"};
    static_cast<FontFamily*>(boss.get())->Set(family, families[family]);
  }
  // Reached only when every family was created. Fonts are appended, so a second call for the same
  // database extends its record.
  std::vector<DocumentFontSpec>& declared = Declared()[db];
  declared.insert(declared.end(), fonts.begin(), fonts.end());
  return {};
}

std::vector<UID> FamilyUIDs(IDataBase* db) {
  if (!db) return {};
  return db->GetUIDsOfClass(kFontFamilyBoss);
}

// Reads the fonts back from the family objects, not from the session record. The styles of one
// family come out together, so the order can differ from the list given to CreateDocumentFonts.
std::vector<DocumentFontSpec> DescribeDocumentFonts(IDataBase* db) {
  std::vector<DocumentFontSpec> out;
  for (UID uid : FamilyUIDs(db)) {
    InterfacePtr<IFontFamily> family(
        static_cast<IFontFamily*>(db->Instantiate(uid, IFontFamily::kDefaultIID)));
    if (!family) continue;
    for (const FontFamily::Style& s : FamilyImpl(family)->Styles())
      out.push_back({FamilyImpl(family)->Family(), s.name, s.forcedMissing});
  }
  return out;
}

FontLookup LookUpDocumentFont(const DocumentFontSpec& spec) {
  FontLookup found = FindFont(spec.family, spec.style);
  if (!spec.forcedMissing) return found;
  // The document's word holds; the face that would have drawn it stays the stand-in.
  found.status = fontnum::kFontStatusMissing;
  found.reason =
      "the document marks \"" + FileReader::Excerpt(FaceName(spec.family, spec.style), 80) + "\" missing";
  return found;
}

// Like DescribeDocumentFonts, but each entry also carries its look-up result and the UID of its
// family object, which styles of the same family share.
std::vector<DocumentFont> DocumentFonts(IDataBase* db) {
  std::vector<DocumentFont> fonts;
  for (UID uid : FamilyUIDs(db)) {
    InterfacePtr<IFontFamily> family(
        static_cast<IFontFamily*>(db->Instantiate(uid, IFontFamily::kDefaultIID)));
    if (!family) continue;
    for (const FontFamily::Style& s : FamilyImpl(family)->Styles()) {
      DocumentFontSpec spec{FamilyImpl(family)->Family(), s.name, s.forcedMissing};
      // The look-up must finish before `spec` is moved into the entry on the next line.
      FontLookup lookup = LookUpDocumentFont(spec);
      fonts.push_back({std::move(spec), uid, std::move(lookup)});
    }
  }
  return fonts;
}

// Erasing a database that has no entry does nothing.
void ForgetDocumentFonts(IDataBase* db) { Declared().erase(db); }

bool IsFontDeclared(const IDataBase* db, std::string_view family, std::string_view style) {
  for (const auto& [owner, fonts] : Declared()) {
    // A null `db` asks about all recorded databases.
    if (db && owner != db) continue;
    for (const DocumentFontSpec& f : fonts)
      if (f.family == family && SameStyle(f.style, style)) return true;
  }
  return false;
}

// The first pass compares complete face names in all the databases searched, so such a match wins
// over a bare family name found earlier in the record. With a null `db`, databases are visited in
// the map's pointer order, not the order they were opened, so which of several matches is returned
// should not be relied on.
std::optional<DocumentFontSpec> FindDeclaredFace(const IDataBase* db, std::string_view faceName) {
  for (const auto& [owner, fonts] : Declared()) {
    if (db && owner != db) continue;
    for (const DocumentFontSpec& f : fonts)
      if (FaceName(f.family, f.style) == faceName) return f;
  }
  // A family's name alone asks for its regular face, which the documents may not list.
  for (const auto& [owner, fonts] : Declared()) {
    if (db && owner != db) continue;
    // The result is built fresh with an empty style and no missing mark, whatever style or mark
    // the matching entry has.
    for (const DocumentFontSpec& f : fonts)
      if (f.family == faceName) return DocumentFontSpec{f.family, "", false};
  }
  return std::nullopt;
}

}  // namespace hostfont
