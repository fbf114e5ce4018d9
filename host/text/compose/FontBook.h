// The fonts of one composition: each family and style asked for, resolved once through the
// caller's resolver and loaded through the face cache, or marked missing and set in the fallback.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text/compose/Composer.h"
#include "text/compose/FaceCache.h"

namespace hosttext {

class FontBook {
 public:
  FontBook(const FontResolver& resolver, const FontFace& fallback, FaceCache& cache);

  // The index of the font (into Fonts()), resolving and loading it on first use.
  int32 Find(const std::string& family, const std::string& style);
  const std::vector<ResolvedFont>& Fonts() const { return fonts_; }
  const LoadedFace& Face(int32 font) const { return *faces_[size_t(font)]; }
  bool IsMissing(int32 font) const { return fonts_[size_t(font)].missing; }
  void Clear();

 private:
  const FontResolver& resolver_;
  FontFace fallback_;
  FaceCache& cache_;
  std::map<std::pair<std::string, std::string>, int32> index_;
  std::vector<ResolvedFont> fonts_;
  std::vector<const LoadedFace*> faces_;
};

}  // namespace hosttext
