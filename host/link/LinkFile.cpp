// What the link area reads of a linked file, through the host's file reader: only a regular file is
// looked into, and only its first bytes.
#include "link/LinkFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace hostlink {

namespace {

// Enough leading bytes for every signature below.
constexpr size_t kSniffBytes = 16;

// The length is explicit because the TIFF marks contain a NUL, where a plain C string would end:
// "II*\0" has to count as four bytes, not three.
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

// Extensions are kept in lower case without the dot, the form FileTypeOfExtension reduces its
// argument to. An entry in another form would never match.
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
  FileReader::Facts facts;
  // Stat's result tests true on failure, so facts is used only after a successful call.
  if (FileReader::Stat(file, facts)) return std::nullopt;
  return FileFacts{facts.modifiedSeconds, int64(facts.size)};
}

FileReader::Failure CheckLinkedFile(const std::filesystem::path& file) {
  FileReader::Facts facts;
  return FileReader::Stat(file, facts);
}

std::string FileTypeOfExtension(std::string extension) {
  // One leading dot goes, then case: ".PNG" and "png" both end as "png". The parameter is taken by
  // value so that it can be edited in place.
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  // The lambda takes unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 may have.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const ExtensionType& e : kExtensions) {
    if (extension == e.extension) return e.type;
  }
  return {};
}

std::string DetectFileType(const std::filesystem::path& file) {
  std::vector<uint8> head;
  // A failed read skips the signatures and leaves the answer to the extension, as does a readable
  // file that matches none.
  if (!FileReader::ReadHead(file, head, kSniffBytes)) {
    const std::string_view got(reinterpret_cast<const char*>(head.data()), head.size());
    for (const Signature& s : kSignatures) {
      // substr stops at the end of what was read, so a file shorter than a signature simply
      // compares unequal, and an empty one matches nothing.
      if (got.substr(0, s.bytes.size()) == s.bytes) return s.type;
    }
  }
  return FileTypeOfExtension(file.extension().string());
}

}  // namespace hostlink
