// The host-internal book API: the .qbook file format, opening a book into its own database and the
// session's book list, saving and closing it. Not part of host/include.
//
// A .qbook file is JSON:
//   {
//     "format": "quill-book", "version": 1,
//     "documents": [ { "path": "chapter-1.qdoc", "modified": "2026-12-27T13:05:00Z", "size": 4096 }, ... ],
//     "pagination": { "mode": "continue" | "next-odd" | "next-even",
//                     "insertBlankPage": false, "autoRepaginate": true },
//     "styleSource": 0
//   }
// Document paths are relative to the book file's folder (absolute paths are allowed); "modified" and
// "size" are what the book recorded of the file and may be left out. "pagination" and "styleSource"
// may be left out (defaults: continue, no blank page, repaginate, the first document). Unknown keys,
// wrong types, an empty or repeated path and an out-of-range style source refuse the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/PrintSettingsFile.h"
#include "host/ErrorCode.h"
#include "host/IBookPaginationOptions.h"
#include "host/QLFile.h"
#include "host/UID.h"

class IBookContent;

namespace hostbook {

struct BookEntrySpec {
  // As written in the file: relative to the book's folder, or absolute.
  std::string path;
  std::optional<int64> recordedTime;
  std::optional<int64> recordedSize;
  friend bool operator==(const BookEntrySpec&, const BookEntrySpec&) = default;
};

struct BookSpec {
  std::vector<BookEntrySpec> documents;
  IBookPaginationOptions::Pagination pagination = IBookPaginationOptions::kContinueFromPrevious;
  bool insertBlankPage = false;
  bool autoRepaginate = true;
  int32 styleSource = 0;
  // The book's own print settings ("printSettings", in a document's form); the defaults when absent.
  std::optional<qdoc::PrintSettings> printSettings;
  friend bool operator==(const BookSpec&, const BookSpec&) = default;
};

struct [[nodiscard]] BookStatus {
  ErrorCode code = kSuccess;
  std::string message;
  bool ok() const { return code == kSuccess; }
};

// Checks and reads the text of a .qbook file; on failure nothing is filled and the message reads
// "<source>: <JSON path>: <fault>", e.g. "book.qbook: $.documents[1].path: expected a string".
BookStatus ParseBook(std::string_view json, std::string_view source, BookSpec* out);
// The file text of a book (ends with a newline).
std::string FormatBook(const BookSpec& spec);

// Reads and checks the file, then makes the book's database (root kBookBoss) with one entry per
// document, adds the book to the session's book list and makes it the current book. A book already
// open from that file is answered again (with a new reference). On failure `book` stays nil and
// nothing is left open. Needs a running session.
BookStatus OpenBook(const QLFile& file, IBookContent** book);
// The book's current spec (paths as the book writes them, recorded facts included).
BookSpec DescribeBook(const IBookContent* book);
// Writes the book to `file` (a temporary file renamed over it). Paths of its documents are written
// relative to the new file's folder when they lie below it, else absolute; the book then belongs to
// that file when `adopt` is true (a save), not when false (a copy).
BookStatus SaveBook(IBookContent* book, const QLFile& file, bool adopt);
// Takes the book out of the session's book list and closes its database; another open book becomes
// current. The caller's own references must not be used for book work afterwards.
BookStatus CloseBook(IBookContent* book);

// Records the file's current time and size on an entry (after the document was saved).
void RecordEntryFile(IBookContent* book, UID entry);

}  // namespace hostbook
