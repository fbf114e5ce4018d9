// The installed fonts through fontconfig: finding a face by family and style or by name, checking
// that fontconfig's match really is the face asked for, and reading it once per process.
#include "font/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

#include "host/FileReader.h"
#include "host/IDocFontUsage.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"

namespace hostfont {

namespace {

// Answers font look-ups from one process-wide catalog around a fontconfig configuration that is
// loaded at first need. A request passes a cache of earlier answers on its way to Resolve, which
// takes fontconfig's nearest face, reads its file and judges whether family and style really
// match. A look-up by name first turns the name into a family and style, then takes the same path.
// Adding a folder that brings fonts drops the cached answers and the name index, moves the
// generation counter and then tells the session's observers.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Weight and slant words of style names, so that fontconfig's nearest face of a family that lacks
// the style is the one a reader would expect. Longer words first ("extrabold" before "bold").
struct WeightWord {
  // Searched for as a substring of a lower-cased style without separators, so a new word must be
  // lower case, unspaced, and placed before any shorter word it contains.
  const char* word;
  // On fontconfig's own weight scale, not the 100 to 900 scale of CSS.
  int weight;
};
constexpr WeightWord kWeightWords[] = {
    {"extrabold", FC_WEIGHT_EXTRABOLD},
    {"ultrabold", FC_WEIGHT_EXTRABOLD},
    {"semibold", FC_WEIGHT_DEMIBOLD},
    {"demibold", FC_WEIGHT_DEMIBOLD},
    {"extralight", FC_WEIGHT_EXTRALIGHT},
    {"ultralight", FC_WEIGHT_EXTRALIGHT},
    {"hairline", FC_WEIGHT_THIN},
    {"thin", FC_WEIGHT_THIN},
    {"light", FC_WEIGHT_LIGHT},
    {"medium", FC_WEIGHT_MEDIUM},
    {"black", FC_WEIGHT_BLACK},
    {"heavy", FC_WEIGHT_HEAVY},
    {"bold", FC_WEIGHT_BOLD},
    {"demi", FC_WEIGHT_DEMIBOLD},
    {"book", FC_WEIGHT_BOOK},
};

// "Extra-Bold Italic" becomes "extrabolditalic", which finds "extrabold" and "italic" and so adds
// one weight and one slant. A style with none of the words adds nothing.
void AddStyleHints(FcPattern* pattern, std::string_view style) {
  std::string squeezed;
  for (char c : Lower(style))
    if (c != ' ' && c != '-' && c != '_') squeezed += c;
  for (const WeightWord& w : kWeightWords) {
    if (squeezed.find(w.word) != std::string::npos) {
      FcPatternAddInteger(pattern, FC_WEIGHT, w.weight);
      // Without this stop "extrabold" would add the weight of "bold" as well.
      break;
    }
  }
  if (squeezed.find("italic") != std::string::npos)
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
  else if (squeezed.find("oblique") != std::string::npos)
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_OBLIQUE);
}

// Copies the values, because fontconfig's pointers belong to the pattern and die with it. A
// property the pattern lacks gives an empty list.
std::vector<std::string> Strings(FcPattern* p, const char* object) {
  std::vector<std::string> out;
  FcChar8* s = nullptr;
  for (int i = 0; FcPatternGetString(p, object, i, &s) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(s));
  return out;
}

std::string Quoted(std::string_view s) { return "\"" + FileReader::Excerpt(s, 80) + "\""; }

struct NameEntry {
  std::string family, style;
};

// The public methods take fLock, and the private ones expect it to be held. The mutex is not
// recursive, so no method here may call a public one while holding it.
class Catalog {
 public:
  static Catalog& Get() {
    static Catalog instance;
    return instance;
  }

  FontLookup Find(std::string_view family, std::string_view style) {
    std::lock_guard<std::mutex> guard(fLock);
    return FindLocked(family, style);
  }

  // A hit in the index is still resolved through FindLocked, so the answer carries the entry's
  // family and style, not the name asked. A failed load also ends in FindLocked, which then gives
  // the load error as the reason.
  FontLookup FindByName(std::string_view name) {
    std::lock_guard<std::mutex> guard(fLock);
    if (Load()) {
      BuildNames();
      if (auto it = fNames.find(Lower(name)); it != fNames.end()) {
        const NameEntry entry = it->second;
        return FindLocked(entry.family, entry.style);
      }
    }
    return FindLocked(name, "");
  }

  std::shared_ptr<const FontFace> Face(const std::filesystem::path& path, int32 index) {
    std::lock_guard<std::mutex> guard(fLock);
    return FaceLocked(path, index);
  }

  // A face whose reading failed is kept in fFaces too, so an answer that is not null may still be
  // unreadable.
  std::shared_ptr<const FontFace> FaceIfRead(const std::filesystem::path& path, int32 index) {
    std::lock_guard<std::mutex> guard(fLock);
    auto it = fFaces.find(std::make_pair(path.string(), index));
    return it == fFaces.end() ? nullptr : it->second;
  }

  // True when the installed fonts changed.
  bool AddFolder(const std::filesystem::path& folder, std::string* error) {
    std::lock_guard<std::mutex> guard(fLock);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
      if (error) *error = FileReader::EscapeForDisplay(folder.string()) + ": not a folder";
      return false;
    }
    // The configuration must exist first: given a null one, fontconfig would add the fonts to its
    // current configuration instead.
    if (!Load()) {
      if (error) *error = fLoadError;
      return false;
    }
    // fontconfig would list a folder's fonts once more for each time it is added.
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    // The canonical path makes two spellings of one folder, such as "fonts" and "fonts/../fonts",
    // a single entry. If it cannot be made, the path is used as given.
    if (!fFolders.insert(ec ? folder.string() : canonical.string()).second) {
      // False with an empty error means that nothing changed, which AddFontFolder reports as
      // success.
      if (error) error->clear();
      return false;
    }
    // The application set may be null while no folder has been added, which counts as 0 fonts. It
    // is fetched again after the call for the same reason.
    FcFontSet* before = FcConfigGetFonts(fConfig, FcSetApplication);
    const int countBefore = before ? before->nfont : 0;
    if (!FcConfigAppFontAddDir(fConfig, reinterpret_cast<const FcChar8*>(folder.c_str()))) {
      if (error)
        *error = FileReader::EscapeForDisplay(folder.string()) + ": fontconfig could not read the folder";
      return false;
    }
    if (error) error->clear();
    FcFontSet* after = FcConfigGetFonts(fConfig, FcSetApplication);
    // A folder without fonts leaves the count as it was, so the cached answers still hold and
    // nobody needs to be told.
    if ((after ? after->nfont : 0) == countBefore) return false;
    // A look-up that was missing or substituted may now find its face. fFaces stays, since its
    // entries depend on a file and index and not on what is installed.
    fLookups.clear();
    fNamesBuilt = false;
    fNames.clear();
    return true;
  }

 private:
  Catalog() = default;
  ~Catalog() {
    if (fConfig) FcConfigDestroy(fConfig);
  }

  // fLoaded is set before the attempt, so a failure is remembered: later calls return false at
  // once and fLoadError keeps the reason.
  bool Load() {
    if (fLoaded) return fConfig != nullptr;
    fLoaded = true;
    // FcInitLoadConfigAndFonts reads FONTCONFIG_FILE when it is set, the system's file otherwise.
    fConfig = FcInitLoadConfigAndFonts();
    if (!fConfig) fLoadError = "fontconfig could not load its configuration";
    return fConfig != nullptr;
  }

  // Needs a loaded configuration. The index is built once and stays until AddFolder clears it.
  void BuildNames() {
    if (fNamesBuilt) return;
    fNamesBuilt = true;
    // An empty pattern matches every installed font; the object set limits what is listed about
    // each.
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_POSTSCRIPT_NAME, nullptr);
    FcFontSet* set = FcFontList(fConfig, all, objects);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        std::vector<std::string> families = Strings(p, FC_FAMILY), styles = Strings(p, FC_STYLE);
        if (families.empty()) continue;
        // A font can list several families and styles. All its names lead to the first pair: with
        // families "A" and "B" and style "Bold", both "a bold" and "b bold" give A and Bold.
        const NameEntry entry{families.front(), styles.empty() ? std::string() : styles.front()};
        // The first font to claim a name keeps it, so that a name means one face.
        auto add = [&](const std::string& n) {
          if (!n.empty()) fNames.emplace(Lower(n), entry);
        };
        for (const std::string& n : Strings(p, FC_POSTSCRIPT_NAME)) add(n);
        for (const std::string& n : Strings(p, FC_FULLNAME)) add(n);
        // FaceName drops a regular style, so a regular face claims the bare family name here.
        for (const std::string& f : families)
          for (const std::string& s : styles) add(FaceName(f, s));
      }
      // This frees the listed patterns too; fNames holds only copies.
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
  }

  // Failed reads are stored as well, so a broken file is not read again for each look-up. Reading
  // takes the FreeType lock while fLock is held, so code holding the FreeType lock must not call
  // into the catalog.
  std::shared_ptr<const FontFace> FaceLocked(const std::filesystem::path& path, int32 index) {
    auto key = std::make_pair(path.string(), index);
    if (auto it = fFaces.find(key); it != fFaces.end()) return it->second;
    std::shared_ptr<const FontFace> face = FontFace::Read(path, index);
    fFaces.emplace(std::move(key), face);
    return face;
  }

  // Regular style names share one cache entry and other styles ignore case, but the family is kept
  // as spelled. "Serif" with "Book" and "Serif" with "" are thus one key, while "serif" is
  // another.
  FontLookup FindLocked(std::string_view family, std::string_view style) {
    const bool regular = IsRegularStyleName(style);
    auto key = std::make_pair(std::string(family), regular ? std::string() : Lower(style));
    if (auto it = fLookups.find(key); it != fLookups.end()) {
      FontLookup cached = it->second;
      // The entry holds the spelling of whoever asked first, so this caller's own is put back.
      cached.family = std::string(family), cached.style = std::string(style);
      return cached;
    }
    FontLookup r = Resolve(family, style, regular);
    fLookups.emplace(std::move(key), r);
    return r;
  }

  FontLookup Resolve(std::string_view family, std::string_view style, bool regular) {
    FontLookup r;
    r.family = std::string(family), r.style = std::string(style);
    // Set at the start, so that each early return below answers missing.
    r.status = fontnum::kFontStatusMissing;
    if (family.empty()) {
      r.reason = "no family name";
      return r;
    }
    if (!Load()) {
      r.reason = fLoadError;
      return r;
    }
    FcPattern* pattern = FcPatternCreate();
    // The views need not end in a zero byte, which fontconfig's C strings must.
    const std::string familyText(family), styleText(style);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyText.c_str()));
    // For a regular style no style is named, so a family whose plain face is called "Roman" or
    // "Book" is not matched against one particular word.
    if (!regular) {
      FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(styleText.c_str()));
      AddStyleHints(pattern, style);
    }
    // FcFontMatch expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(fConfig, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fConfig, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
      r.reason = "no installed font of the family " + Quoted(family);
      return r;
    }
    // Points into the match, so the path is copied out before the match is destroyed.
    FcChar8* file = nullptr;
    int index = 0;
    std::optional<std::filesystem::path> path;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      path = std::filesystem::path(reinterpret_cast<const char*>(file));
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    std::vector<std::string> families = Strings(match, FC_FAMILY), styles = Strings(match, FC_STYLE);
    FcPatternDestroy(match);
    std::shared_ptr<const FontFace> face = path ? FaceLocked(*path, int32(index)) : nullptr;

    // fontconfig answers its best face even for a family it does not have.
    const bool familyFound = std::any_of(families.begin(), families.end(),
                                         [&](const std::string& f) { return EqualsIgnoringCase(f, family); });
    if (!familyFound) {
      r.reason = "no installed font of the family " + Quoted(family);
      // The status stays missing; fontconfig's choice goes along only as a face to draw with, and
      // only when it can be read.
      if (face && face->IsReadable()) r.face = face;
      return r;
    }
    // The family exists but its file is of no use, so the answer is missing and carries no face.
    if (!face || !face->IsReadable()) {
      r.reason = face ? face->Failure() : "fontconfig names no file for " + Quoted(FaceName(family, style));
      return r;
    }
    // Any regular name satisfies any other: a request for "Book" counts as installed when the face
    // calls itself "Regular".
    const bool styleFound = std::any_of(styles.begin(), styles.end(), [&](const std::string& s) {
      return EqualsIgnoringCase(s, style) || (regular && IsRegularStyleName(s));
    });
    // From here on the face belongs to the asked family, so both remaining outcomes carry it.
    r.face = face;
    if (!styleFound) {
      r.status = fontnum::kFontStatusStyleSubstituted;
      r.reason = "the family " + Quoted(family) + " has no style " + Quoted(regular ? "Regular" : style) +
                 " (its " + Quoted(styles.empty() ? std::string() : styles.front()) + " stands in)";
      return r;
    }
    r.status = fontnum::kFontStatusInstalled;
    return r;
  }

  std::mutex fLock;
  std::set<std::string> fFolders;
  // Kept apart from fConfig, because a null configuration can mean either not tried or failed.
  bool fLoaded = false;
  FcConfig* fConfig = nullptr;
  std::string fLoadError;
  // Keyed by family and normalised style; missing answers are kept too.
  std::map<std::pair<std::string, std::string>, FontLookup> fLookups;
  // Keyed by path text and face index. Callers share ownership of the faces.
  std::map<std::pair<std::string, int32>, std::shared_ptr<const FontFace>> fFaces;
  bool fNamesBuilt = false;
  std::unordered_map<std::string, NameEntry> fNames;
};

void AnnounceFontListChanged() {
  ISession* session = GetExecutionContextSession();
  if (!session) return;
  InterfacePtr<ISubject> subject(static_cast<ISubject*>(session->QueryInterface(kSubjectIID)));
  if (subject) subject->Change(kFontListChangedMessage, IDocFontUsage::kDefaultIID, nullptr);
}

}  // namespace

FontLookup FindFont(std::string_view family, std::string_view style) {
  return Catalog::Get().Find(family, style);
}

FontLookup FindFontByName(std::string_view name) { return Catalog::Get().FindByName(name); }

namespace {
// Lives outside the catalog so that it can be read without taking the catalog's lock.
std::atomic<uint64> gFontListGeneration{0};
}  // namespace

uint64 FontListGeneration() { return gFontListGeneration.load(std::memory_order_acquire); }

bool AddFontFolder(const std::filesystem::path& folder, std::string* error) {
  std::string fault;
  // AddFolder returns whether the fonts changed, not whether it succeeded. Success is read from
  // the fault text, which is why a local string is passed even when the caller wants no error.
  const bool changed = Catalog::Get().AddFolder(folder, &fault);
  if (error) *error = fault;
  // Moved before the announcement, so that an observer comparing generations already sees the new
  // one.
  if (changed) gFontListGeneration.fetch_add(1, std::memory_order_acq_rel);
  // Observers may look fonts up again, so they hear it outside the catalog's lock.
  if (changed) AnnounceFontListChanged();
  return fault.empty();
}

std::shared_ptr<const FontFace> FaceOfFile(const std::filesystem::path& path, int32 faceIndex) {
  return Catalog::Get().Face(path, faceIndex);
}

std::shared_ptr<const FontFace> FaceOfFileIfRead(const std::filesystem::path& path, int32 faceIndex) {
  return Catalog::Get().FaceIfRead(path, faceIndex);
}

// As "Book" alone is regular, the weight word "book" matters only in longer styles such as "Book
// Italic".
bool IsRegularStyleName(std::string_view style) {
  for (std::string_view regular : {"", "Regular", "Roman", "Normal", "Book", "Plain"})
    if (EqualsIgnoringCase(style, regular)) return true;
  return false;
}

// Styles that are not both regular must be equal to the letter, case included.
bool SameStyle(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return IsRegularStyleName(a) && IsRegularStyleName(b);
}

// "Serif" with "Bold" gives "Serif Bold"; with "Book" it gives just "Serif".
std::string FaceName(std::string_view family, std::string_view style) {
  if (IsRegularStyleName(style)) return std::string(family);
  std::string name(family);
  name += ' ';
  name += style;
  return name;
}

}  // namespace hostfont
