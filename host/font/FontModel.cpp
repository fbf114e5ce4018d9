// A document's fonts as names: building its font families, describing them, and the session's record
// of which fonts the open documents declare installed.
#include "font/FontModel.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "font/FontCatalog.h"
#include "font/FontFamily.h"
#include "host/IDataBase.h"
#include "host/IDocFontUsage.h"
#include "host/IFontFamily.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace hostfont {

namespace {

// What each open database declares, in its order. Emptied at every session start.
std::map<const IDataBase*, std::vector<DocumentFontSpec>>& Declared() {
  static std::map<const IDataBase*, std::vector<DocumentFontSpec>> declared;
  return declared;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The faces some open document declares installed, regular styles under one name.
std::set<std::pair<std::string, std::string>> InstalledFaces() {
  std::set<std::pair<std::string, std::string>> faces;
  for (const auto& [db, fonts] : Declared())
    for (const DocumentFontSpec& f : fonts)
      if (f.installed) faces.insert({f.family, IsRegularStyleName(f.style) ? std::string() : f.style});
  return faces;
}

// Tells the session's observers that the fonts available for look-ups changed.
void AnnounceWhenChanged(const std::set<std::pair<std::string, std::string>>& before) {
  if (InstalledFaces() == before) return;
  ISession* session = GetExecutionContextSession();
  if (!session) return;
  InterfacePtr<ISubject> subject(static_cast<ISubject*>(session->QueryInterface(kSubjectIID)));
  if (subject) subject->Change(kFontListChangedMessage, IDocFontUsage::kDefaultIID, nullptr);
}

}  // namespace

bool SameStyle(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return IsRegularStyleName(a) && IsRegularStyleName(b);
}

void ResetDeclaredFonts() { Declared().clear(); }

std::string FaceName(std::string_view family, std::string_view style) {
  if (IsRegularStyleName(style)) return std::string(family);
  std::string name(family);
  name += ' ';
  name += style;
  return name;
}

bool IsRegularStyleName(std::string_view style) {
  for (std::string_view regular : {"", "Regular", "Roman", "Normal", "Book", "Plain"})
    if (EqualsIgnoringCase(style, regular)) return true;
  return false;
}

std::string ValidateDocumentFonts(const std::vector<DocumentFontSpec>& fonts, std::string_view where) {
  for (size_t i = 0; i < fonts.size(); ++i) {
    std::string at = std::string(where) + "[" + std::to_string(i) + "]";
    const DocumentFontSpec& f = fonts[i];
    if (f.family.empty()) return at + ".family: a font needs a family name";
    if (f.family.find('\0') != std::string::npos || f.style.find('\0') != std::string::npos)
      return at + ": contains a NUL character";
    for (size_t j = 0; j < i; ++j) {
      if (fonts[j].family == f.family && SameStyle(fonts[j].style, f.style))
        return at + ": \"" + FaceName(f.family, f.style) + "\" is listed twice (first at " +
               std::string(where) + "[" + std::to_string(j) + "])";
    }
  }
  return {};
}

FontResult CreateDocumentFonts(IDataBase* db, const std::vector<DocumentFontSpec>& fonts,
                               std::string_view where) {
  if (!db) return {kInvalidParameterError, std::string(where) + ": no database to hold the fonts"};
  if (std::string fault = ValidateDocumentFonts(fonts, where); !fault.empty())
    return {kInvalidParameterError, std::move(fault)};
  std::vector<std::string> order;
  std::map<std::string, std::vector<FontFamily::Style>> families;
  for (const DocumentFontSpec& f : fonts) {
    if (!families.contains(f.family)) order.push_back(f.family);
    families[f.family].push_back({f.style, f.installed});
  }
  for (const std::string& family : order) {
    UID uid = db->NewUID(kFontFamilyBoss);
    InterfacePtr<IFontFamily> boss(static_cast<IFontFamily*>(db->Instantiate(uid, IFontFamily::kDefaultIID)));
    if (!boss)
      return {kFailure, std::string(where) + ": the font family class is not defined in this session"};
    static_cast<FontFamily*>(boss.get())->Set(family, families[family]);
  }
  const auto before = InstalledFaces();
  std::vector<DocumentFontSpec>& declared = Declared()[db];
  declared.insert(declared.end(), fonts.begin(), fonts.end());
  AnnounceWhenChanged(before);
  return {};
}

std::vector<UID> FamilyUIDs(IDataBase* db) {
  if (!db) return {};
  return db->GetUIDsOfClass(kFontFamilyBoss);
}

std::vector<DocumentFontSpec> DescribeDocumentFonts(IDataBase* db) {
  std::vector<DocumentFontSpec> out;
  for (UID uid : FamilyUIDs(db)) {
    InterfacePtr<IFontFamily> family(
        static_cast<IFontFamily*>(db->Instantiate(uid, IFontFamily::kDefaultIID)));
    if (!family) continue;
    const FontFamily* impl = static_cast<const FontFamily*>(family.get());
    for (const FontFamily::Style& s : impl->Styles()) out.push_back({impl->Family(), s.name, s.installed});
  }
  return out;
}

void ForgetDocumentFonts(IDataBase* db) {
  const auto before = InstalledFaces();
  if (Declared().erase(db) == 0) return;
  AnnounceWhenChanged(before);
}

bool IsFontDeclaredInstalled(std::string_view family, std::string_view style) {
  for (const auto& [db, fonts] : Declared()) {
    for (const DocumentFontSpec& f : fonts)
      if (f.installed && f.family == family && SameStyle(f.style, style)) return true;
  }
  return false;
}

bool IsFontDeclared(const IDataBase* db, std::string_view family, std::string_view style) {
  for (const auto& [owner, fonts] : Declared()) {
    if (db && owner != db) continue;
    for (const DocumentFontSpec& f : fonts)
      if (f.family == family && SameStyle(f.style, style)) return true;
  }
  return false;
}

std::optional<DocumentFontSpec> FindDeclaredFace(std::string_view faceName) {
  for (const auto& [db, fonts] : Declared()) {
    for (const DocumentFontSpec& f : fonts)
      if (FaceName(f.family, f.style) == faceName) return f;
  }
  for (const auto& [db, fonts] : Declared()) {
    for (const DocumentFontSpec& f : fonts)
      if (f.family == faceName) return DocumentFontSpec{f.family, "", f.installed};
  }
  return std::nullopt;
}

}  // namespace hostfont
