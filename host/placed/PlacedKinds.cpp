// The kinds of placed files and the names of their colour spaces: answered by the host itself, the
// readers' libraries being in a module of their own (PlacedModules.h).
#include <cstring>
#include <string_view>

#include "placed/PlacedFacts.h"

namespace hostplaced {

const char* ColorSpaceName(ColorSpace cs) {
  switch (cs) {
    case ColorSpace::kGray:
      return "Gray";
    case ColorSpace::kRGB:
      return "RGB";
    case ColorSpace::kCMYK:
      return "CMYK";
    case ColorSpace::kLab:
      return "Lab";
    case ColorSpace::kIndexed:
      return "Indexed";
    case ColorSpace::kUnknown:
      break;
  }
  return "";
}

FileKind SniffKind(const std::vector<uint8>& head) {
  const auto starts = [&](std::string_view sig) {
    return head.size() >= sig.size() && std::memcmp(head.data(), sig.data(), sig.size()) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return FileKind::kPNG;
  if (starts("\xff\xd8\xff")) return FileKind::kJPEG;
  if (starts("II*\0") || starts("MM\0*")) return FileKind::kTIFF;
  if (starts("%PDF-")) return FileKind::kPDF;
  if (starts("%!PS-Adobe") || starts("\xc5\xd0\xd3\xc6")) return FileKind::kEPS;
  return FileKind::kUnknown;
}

}  // namespace hostplaced
