// The host's file types and the name extensions that mark their files: documents, books and
// preflight profile files.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/QRString.h"

namespace ids {
struct FileTypeTag {};
}  // namespace ids
using FileTypeID = IDValue<ids::FileTypeTag>;

constexpr FileTypeID kDocumentFileTypeID{257};
constexpr FileTypeID kBookFileTypeID{263};
// Preflight profile interchange files.
constexpr FileTypeID kPreflightProfileFileTypeID{318};

namespace FileTypeRegistry {

// Which extensions GetAllFileExtension lists.
enum ExtensionChoice : int32 {
  // Only the extension files of the type are written with.
  kWrittenExtension = 0,
  // Every extension the host reads as the type, the written one first.
  kEveryExtension = 1,
};

// The extensions of the type, lower case, without the point, not translatable; empty for a type the
// host does not know.
QUILL_HOST_API std::vector<QRString> GetAllFileExtension(FileTypeID type, int32 choice);

}  // namespace FileTypeRegistry
