// The host's file types: one row per type with the extensions its files carry.
#include "host/FileTypeRegistry.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct FileTypeRow {
  FileTypeID type;
  // The extension files of the type are written with, then those the host also reads as the type.
  std::array<std::string_view, 2> extensions;
};

constexpr FileTypeRow kFileTypes[] = {
    {kDocumentFileTypeID, {"qdoc", {}}},
    {kBookFileTypeID, {"qbook", {}}},
    {kPreflightProfileFileTypeID, {"qpf", {}}},
};

}  // namespace

namespace FileTypeRegistry {

std::vector<QRString> GetAllFileExtension(FileTypeID type, int32 choice) {
  std::vector<QRString> out;
  const auto row = std::find_if(std::begin(kFileTypes), std::end(kFileTypes),
                                [type](const FileTypeRow& r) { return r.type == type; });
  if (row == std::end(kFileTypes)) return out;
  for (std::string_view extension : row->extensions) {
    if (extension.empty()) continue;
    out.emplace_back(extension);
    if (choice == kWrittenExtension) break;
  }
  return out;
}

}  // namespace FileTypeRegistry
