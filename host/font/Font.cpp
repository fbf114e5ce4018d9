#include "font/Font.h"

#include "font/FontModel.h"
#include "host/Session.h"

namespace hostfont {

QRString Font::GetFontName() const { return QRString(FaceName(fFamily, fStyle)); }

void Font::GetFontFiles(std::vector<QLFile>* out) const {
  // Fonts known by name have no files until they are read from real font files.
  if (out) out->clear();
}

void Font::GetPermissions(std::vector<int32>* out) const {
  if (out) out->clear();
}

void Font::Init(std::string family, std::string style, bool installed) {
  fFamily = std::move(family);
  fStyle = std::move(style);
  fInstalled = installed;
}

IQRFont* MakeFont(std::string family, std::string style, bool installed) {
  IQRFont* font = static_cast<IQRFont*>(CreateObject(kFontBoss, IQRFont::kDefaultIID));
  if (font) static_cast<Font*>(font)->Init(std::move(family), std::move(style), installed);
  return font;
}

}  // namespace hostfont
