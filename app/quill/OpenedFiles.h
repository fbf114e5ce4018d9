// The document or book a command works on: opened from its file, the reason printed when it cannot
// be, and closed on every way out of the command, before the host shuts down.
#pragma once

#include <filesystem>

#include "Command.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/IBookContent.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"

namespace quill {

class OpenedDocument {
 public:
  // Nothing is held when the file cannot be opened: "quill: <reason>" is on call.err.
  OpenedDocument(Invocation& call, const std::filesystem::path& file);
  ~OpenedDocument();
  OpenedDocument(const OpenedDocument&) = delete;
  OpenedDocument& operator=(const OpenedDocument&) = delete;

  // Nil when the file could not be opened.
  operator IDocument*() const { return fDocument.get(); }
  IDocument* get() const { return fDocument.get(); }
  IDocument* operator->() const { return fDocument.get(); }
  // What the open said, its warnings included.
  const hostdoc::DocStatus& Status() const { return fStatus; }

 private:
  hostdoc::DocStatus fStatus;
  InterfacePtr<IDocument> fDocument;
};

// The book's database holds the book: no reference of quill's own is kept.
class OpenedBook {
 public:
  OpenedBook(Invocation& call, const std::filesystem::path& file);
  ~OpenedBook();
  OpenedBook(const OpenedBook&) = delete;
  OpenedBook& operator=(const OpenedBook&) = delete;

  explicit operator bool() const { return fBook != nullptr; }
  IBookContent* get() const { return fBook; }

 private:
  IBookContent* fBook = nullptr;
};

}  // namespace quill
