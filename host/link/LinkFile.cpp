#include "link/LinkFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>

namespace hostlink {

namespace {

struct Signature {
  std::string_view bytes;
  const char* type;
};

// Leading bytes of the types a document places.
constexpr std::array kSignatures = {
    Signature{std::string_view("\x89PNG\r\n\x1a\n", 8), "PNG"},
    Signature{std::string_view("II*\0", 4), "TIFF"},
    Signature{std::string_view("MM\0*", 4), "TIFF"},
    Signature{std::string_view("\xFF\xD8\xFF", 3), "JPEG"},
    Signature{std::string_view("GIF87a", 6), "GIF"},
    Signature{std::string_view("GIF89a", 6), "GIF"},
    Signature{std::string_view("%PDF-", 5), "Portable Document Format"},
    Signature{std::string_view("%!PS-Adobe-", 11), "Encapsulated PostScript"},
    Signature{std::string_view("\xC5\xD0\xD3\xC6", 4), "Encapsulated PostScript"},
    Signature{std::string_view("{\\rtf", 5), "Rich Text Format"},
};

struct ExtensionType {
  const char* extension;
  const char* type;
};
constexpr std::array kExtensions = {
    ExtensionType{"png", "PNG"},
    ExtensionType{"tif", "TIFF"},
    ExtensionType{"tiff", "TIFF"},
    ExtensionType{"jpg", "JPEG"},
    ExtensionType{"jpeg", "JPEG"},
    ExtensionType{"gif", "GIF"},
    ExtensionType{"pdf", "Portable Document Format"},
    ExtensionType{"eps", "Encapsulated PostScript"},
    ExtensionType{"ps", "Encapsulated PostScript"},
    ExtensionType{"qdoc", "Quillane Document"},
    ExtensionType{"txt", "Text"},
    ExtensionType{"rtf", "Rich Text Format"},
};

}  // namespace

std::optional<FileFacts> ReadFileFacts(const std::filesystem::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileFacts{int64(st.st_mtim.tv_sec), int64(st.st_size)};
}

std::string FileTypeOfExtension(std::string extension) {
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const ExtensionType& e : kExtensions) {
    if (extension == e.extension) return e.type;
  }
  return {};
}

std::string DetectFileType(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (in) {
    char head[16] = {};
    in.read(head, sizeof head);
    std::string_view got(head, size_t(in.gcount()));
    for (const Signature& s : kSignatures) {
      if (got.substr(0, s.bytes.size()) == s.bytes) return s.type;
    }
  }
  return FileTypeOfExtension(file.extension().string());
}

}  // namespace hostlink
