/*
 * Looks up each family and style pair once and gives it an index that index_, fonts_ and faces_
 * share, so the two vectors must grow together. A font that the resolver or the cache cannot
 * supply is marked missing and set in the fallback face, or in the box face when that does not
 * load either.
 */
#include "text/compose/FontBook.h"

#include "host/FileReader.h"

namespace hosttext {

FontBook::FontBook(const FontResolver& resolver, const FontFace& fallback, FaceCache& cache)
    : resolver_(resolver), fallback_(fallback), cache_(cache) {}

// An index left behind here would point into emptied vectors.
void FontBook::Clear() {
  index_.clear();
  fonts_.clear();
  faces_.clear();
}

int32 FontBook::Find(const std::string& family, const std::string& style) {
  auto key = std::make_pair(family, style);
  if (auto it = index_.find(key); it != index_.end()) return it->second;

  ResolvedFont font;
  font.family = family;
  font.style = style;
  const LoadedFace* face = nullptr;
  std::optional<FontFace> found = resolver_ ? resolver_(family, style) : std::nullopt;
  if (!found) {
    font.missing = true;
    font.reason = "the font \"" + FileReader::Excerpt(family + (style.empty() ? "" : " " + style), 80) +
                  "\" is not installed";
  } else {
    std::string reason;
    face = cache_.Load(*found, reason);
    font.face = *found;
    if (!face) {
      font.missing = true;
      font.reason = reason;
    }
  }
  if (!face) {
    std::string fallbackReason;
    face = cache_.Load(fallback_, fallbackReason);
    font.face = face ? fallback_ : FontFace{};
    if (!face) face = cache_.Box();
  }
  const auto at = static_cast<int32>(fonts_.size());
  fonts_.push_back(std::move(font));
  faces_.push_back(face);
  index_.emplace(std::move(key), at);
  return at;
}

}  // namespace hosttext
