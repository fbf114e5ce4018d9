// File-name helpers: the extension of a file's name.
#include "host/WFileUtility.h"

namespace WFileUtility {

QRString GetExtension(const QLFile& file) {
  QRString extension("");
  if (file.IsEmpty()) return extension;
  const std::u16string name = file.GetFileNameT();
  const std::size_t point = name.rfind(u'.');
  // No point, a point that opens the name (".profile") or one that ends it: no extension.
  if (point == std::u16string::npos || point == 0 || point + 1 == name.size()) return extension;
  extension.SetUnits(name.substr(point + 1));
  return extension;
}

}  // namespace WFileUtility
