// What the link area reads of a linked file itself: whether it is there, its time and size, its type.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/FileReader.h"
#include "host/Types.h"

namespace hostlink {

struct FileFacts {
  // Seconds since 1970 UTC (the fraction is dropped) and bytes.
  int64 modifiedTime = 0;
  int64 size = 0;
};
// The facts of a regular file (a symbolic link is followed); nullopt when there is none at `file`:
// nothing, or a directory, FIFO, socket or device, which a link can never use.
std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& file);
// Why `file` cannot be used as a linked file (the reason of the failure: "no such file", "is a FIFO",
// ...); no failure when it is a regular file. Never opens it.
FileReader::Failure CheckLinkedFile(const std::filesystem::path& file);

// The file-type text of a file: from its first bytes when it is a regular file that can be read,
// else from its extension; empty when neither tells. Only a regular file is opened, so a link to a
// FIFO or a device never waits or reads without end.
std::string DetectFileType(const std::filesystem::path& file);
// The file-type text that an extension alone gives (".png" and "PNG" alike); empty when unknown.
std::string FileTypeOfExtension(std::string extension);

}  // namespace hostlink
