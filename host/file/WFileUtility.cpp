// File helpers: the extension of a file's name, a file's times and size.
#include "host/WFileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>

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

namespace {

bool StatFile(const QLFile& file, struct statx* out, unsigned mask) {
  if (file.IsEmpty()) return false;
  return ::statx(AT_FDCWD, file.GetPath().c_str(), AT_STATX_SYNC_AS_STAT, mask, out) == 0;
}

}  // namespace

bool16 GetCreationDate(const QLFile& file, uint64* seconds) {
  struct statx st {};
  if (!seconds || !StatFile(file, &st, STATX_BTIME) || !(st.stx_mask & STATX_BTIME) ||
      st.stx_btime.tv_sec < 0)
    return kFalse;
  *seconds = uint64(st.stx_btime.tv_sec);
  return kTrue;
}

bool16 GetModificationDate(const QLFile& file, uint64* seconds) {
  struct statx st {};
  if (!seconds || !StatFile(file, &st, STATX_MTIME) || !(st.stx_mask & STATX_MTIME) ||
      st.stx_mtime.tv_sec < 0)
    return kFalse;
  *seconds = uint64(st.stx_mtime.tv_sec);
  return kTrue;
}

bool16 GetFileSize(const QLFile& file, uint64* bytes) {
  struct statx st {};
  if (!bytes || !StatFile(file, &st, STATX_TYPE | STATX_SIZE) || !S_ISREG(st.stx_mode)) return kFalse;
  *bytes = uint64(st.stx_size);
  return kTrue;
}

}  // namespace WFileUtility
