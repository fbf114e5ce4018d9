// File-name helpers of the host's file utility.
#pragma once

#include "host/QLFile.h"
#include "host/QRString.h"

namespace WFileUtility {

// What follows the last point of the file's name, as written (no case change), without the point;
// empty when the name has no point or ends in one, or when the file is empty. A name that begins with
// its only point (".profile") has no extension. Not translatable.
QUILL_HOST_API QRString GetExtension(const QLFile& file);

// Seconds since 1 January 1970 (UTC) of the file's creation and of its last modification, as the
// system records them (symbolic links followed). False, `seconds` untouched, when the file is
// missing or the system keeps no such time for it (many file systems keep no creation time).
QUILL_HOST_API bool16 GetCreationDate(const QLFile& file, uint64* seconds);
QUILL_HOST_API bool16 GetModificationDate(const QLFile& file, uint64* seconds);
// The size in bytes of a regular file (symbolic links followed); false, `bytes` untouched, for a
// missing file or one that is not regular (never opened).
QUILL_HOST_API bool16 GetFileSize(const QLFile& file, uint64* bytes);

}  // namespace WFileUtility
