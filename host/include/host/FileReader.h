// The one way the host reads an outside file (documents, books, the workspace, link sniffing, images,
// PDF, EPS, fonts, colour profiles, scripts, dictionaries): regular files only, never blocking on a
// FIFO or opening a device, a size cap per kind of file, and a failure that says why.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Types.h"

namespace FileReader {

// Why a read failed; kNone on success.
enum class Fault : uint8 {
  kNone,
  kMissing,         // no such file, or a folder on the way is missing
  kNotRegularFile,  // a directory, FIFO, socket or device
  kPermission,      // the system refused access
  kNameTooLong,     // the path or one of its names is longer than the system takes
  kTooLarge,        // larger than the cap the caller gave
  kIOError,         // the system failed while reading
};

// Caps of the host's readers, one per kind of file; a reader that needs another passes its own.
inline constexpr uint64 kMaxDocumentBytes = uint64(512) << 20;
inline constexpr uint64 kMaxBookBytes = uint64(16) << 20;
inline constexpr uint64 kMaxWorkspaceBytes = uint64(256) << 20;
inline constexpr uint64 kMaxPlacedFileBytes = uint64(2) << 30;
inline constexpr uint64 kMaxFontBytes = uint64(256) << 20;
inline constexpr uint64 kMaxSmallFileBytes = uint64(64) << 20;  // scripts, dictionaries, tables

struct Failure {
  Fault fault = Fault::kNone;
  int systemError = 0;  // errno where the system gave one
  // Text for a message: "<path>: <reason>", the path's control characters escaped.
  std::string message;
  explicit operator bool() const { return fault != Fault::kNone; }
};

// What the system says of a regular file, without reading it.
struct Facts {
  uint64 size = 0;
  int64 modifiedSeconds = 0;  // since 1970, UTC
  int64 modifiedNanoseconds = 0;
};

// Bytes of capacity that ReadWhole leaves after what it read (unless the file grew while it was read),
// so that a parser that reads ahead in blocks can work on the bytes where they are.
inline constexpr size_t kReadSlack = 64;

// Reads the whole of a regular file of at most `maxBytes` bytes into `bytes`. On failure `bytes` is
// left empty and the failure says why. A symbolic link is followed to what it names, which must be
// a regular file too.
QUILL_HOST_API Failure ReadWhole(const std::filesystem::path& path, std::vector<uint8>& bytes, uint64 maxBytes);
QUILL_HOST_API Failure ReadWholeText(const std::filesystem::path& path, std::string& text, uint64 maxBytes);

class WholeFile;
// As ReadWhole above, into a WholeFile.
QUILL_HOST_API Failure ReadWhole(const std::filesystem::path& path, WholeFile& file, uint64 maxBytes);

// A whole file's bytes in memory of their own, for a reader that parses megabytes where they lie (a
// document): nothing is written before the file's bytes are read into it, at least kReadSlack
// readable bytes follow them, and a large file lies in 2 MiB pages where the system has them.
class QUILL_HOST_API WholeFile {
 public:
  WholeFile() = default;
  WholeFile(WholeFile&& other) noexcept;
  WholeFile& operator=(WholeFile&& other) noexcept;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  const uint8* data() const { return fData; }
  size_t size() const { return fSize; }
  bool empty() const { return fSize == 0; }
  // Bytes after the last one that may be read (they are zero).
  size_t readableAfter() const { return fCapacity - fSize; }
  // Hands the memory back; the file is empty afterwards.
  void Release();

 private:
  friend Failure ReadWhole(const std::filesystem::path& path, WholeFile& file, uint64 maxBytes);
  uint8* fData = nullptr;
  size_t fSize = 0, fCapacity = 0;
  // What was mapped for it.
  void* fMapped = nullptr;
  size_t fMappedBytes = 0;
};

// Reads at most `count` bytes from the start of a regular file (file-type sniffing); fewer when the
// file is shorter.
QUILL_HOST_API Failure ReadHead(const std::filesystem::path& path, std::vector<uint8>& bytes, size_t count);

// The size and time of a regular file; a failure when it is missing or not a regular file.
QUILL_HOST_API Failure Stat(const std::filesystem::path& path, Facts& facts);

// True when the path names a regular file (following links); never opens it.
QUILL_HOST_API bool IsRegularFile(const std::filesystem::path& path);

// The reason of a failure as a short phrase ("no such file", "is a directory", "is a FIFO",
// "permission denied", "the name is too long", "larger than the 16 MiB limit").
QUILL_HOST_API std::string Reason(const Failure& failure);

// A path or name for a message or a terminal: control characters (C0, DEL, C1) become \n, \r, \t,
// \e or \xHH, and a backslash is doubled, so the text cannot move the cursor or fake a line.
QUILL_HOST_API std::string EscapeForDisplay(std::string_view text);

// At most `maxBytes` bytes of `text` for a message, escaped, cut on a UTF-8 boundary and marked "..."
// when cut.
QUILL_HOST_API std::string Excerpt(std::string_view text, size_t maxBytes = 40);

}  // namespace FileReader
