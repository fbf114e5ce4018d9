// File-name helpers of the host's file utility.
#pragma once

#include "host/QLFile.h"
#include "host/QRString.h"

namespace WFileUtility {

// What follows the last point of the file's name, as written (no case change), without the point;
// empty when the name has no point or ends in one, or when the file is empty. A name that begins with
// its only point (".profile") has no extension. Not translatable.
QUILL_HOST_API QRString GetExtension(const QLFile& file);

}  // namespace WFileUtility
