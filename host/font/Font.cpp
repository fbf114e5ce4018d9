// Font objects answer from the face the catalog found for the names asked.
#include "font/Font.h"

#include "font/FontIDs.h"
#include "host/Session.h"

namespace hostfont {

// Answers a font object's questions from the look-up stored in it by MakeFont. The methods that
// read facts go through InstalledFace, which yields a face only when the look-up is installed and
// its file was readable. For a missing or style-substituted font they fall back to neutral
// answers, so a substitute's facts are not reported under the asked name. LookupOf leads back from
// an interface pointer to the stored look-up.
const FontFace* Font::InstalledFace() const {
  if (fLookup.status != fontnum::kFontStatusInstalled || !fLookup.face || !fLookup.face->IsReadable())
    return nullptr;
  return fLookup.face.get();
}

QRString Font::GetFontName(int32 form) const {
  // The file's own full name is asked for here; without an installed face GetFullName falls back
  // to the asked family and style.
  if (form == kFontFileName) return GetFullName(kFontFileName);
  return QRString(FaceName(fLookup.family, fLookup.style));
}

QRString Font::GetFullName(int32 form) const {
  const FontFace* face = InstalledFace();
  if (form == kFontFileName && face) return QRString(face->Facts().fullName);
  return QRString(FaceName(fLookup.family, fLookup.style));
}

QRString Font::GetPostScriptName() const {
  const FontFace* face = InstalledFace();
  return QRString(face ? face->Facts().postScriptName : std::string());
}

IQRFont::Technology Font::GetTechnology() const {
  const FontFace* face = InstalledFace();
  return face ? Technology(face->Facts().hostTechnology) : kTechUnknown;
}

int32 Font::GetFontType() const {
  const FontFace* face = InstalledFace();
  return face ? int32(face->Facts().type) : -1;
}

bool16 Font::ForbidsCopy() const {
  const FontFace* face = InstalledFace();
  if (!face) return kFalse;
  // One forbidding entry is enough; an empty list forbids nothing.
  for (int32 entry : face->Facts().permissionList)
    if (fontnum::IsEmbeddingForbidden(entry)) return kTrue;
  return kFalse;
}

void Font::GetFontFiles(std::vector<QLFile>* out) const {
  if (!out) return;
  out->clear();
  const FontFace* face = InstalledFace();
  if (!face) return;
  out->push_back(QLFile(face->Facts().file));
  for (const std::filesystem::path& companion : face->Facts().companions) out->push_back(QLFile(companion));
}

bool16 Font::HasSelfContainedFiles() const {
  const FontFace* face = InstalledFace();
  // Only an installed face known to be split over files answers false.
  return face && !face->Facts().selfContained ? kFalse : kTrue;
}

void Font::GetPermissions(std::vector<int32>* out) const {
  if (!out) return;
  out->clear();
  if (const FontFace* face = InstalledFace()) *out = face->Facts().permissionList;
}

uint32 Font::GetPermissionWord() const {
  const FontFace* face = InstalledFace();
  return face ? face->Facts().permissionWord : fontnum::kAllPermissions;
}

int32 Font::GetNumDesignAxes() const {
  const FontFace* face = InstalledFace();
  return face ? int32(face->Facts().axes.size()) : 0;
}

IQRFont* MakeFont(FontLookup lookup) {
  IQRFont* font = static_cast<IQRFont*>(CreateObject(kFontBoss, IQRFont::kDefaultIID));
  // Init must run before the font is handed out, since a fresh object holds an empty look-up whose
  // status is missing.
  if (font) static_cast<Font*>(font)->Init(std::move(lookup));
  return font;
}

const FontLookup* LookupOf(const IQRFont* font) {
  // This check makes the downcast below valid.
  IQRBoss* boss = GetBossOf(font);
  // Only the host's own font implementation keeps a look-up.
  if (!boss || boss->GetImplementationID(font) != kFontImpl) return nullptr;
  return &static_cast<const Font*>(font)->Lookup();
}

}  // namespace hostfont
