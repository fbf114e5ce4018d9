// What the link area reads of a linked file itself: whether it is there, its time and size, its type.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/Types.h"

namespace hostlink {

struct FileFacts {
  // Seconds since 1970 UTC (the fraction is dropped) and bytes.
  int64 modifiedTime = 0;
  int64 size = 0;
};
// The facts of a regular file (a symbolic link is followed); nullopt when there is none at `file`.
std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& file);

// The file-type text of a file: from its first bytes when it can be read, else from its extension;
// empty when neither tells.
std::string DetectFileType(const std::filesystem::path& file);
// The file-type text that an extension alone gives (".png" and "PNG" alike); empty when unknown.
std::string FileTypeOfExtension(std::string extension);

}  // namespace hostlink
