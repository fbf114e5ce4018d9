/*
 * Holds a document or book open for the life of an object: the constructor opens it, the
 * destructor closes it, and a failed open prints its reason and leaves nothing to close.
 */
#include "OpenedFiles.h"

#include <cstdio>

#include "Console.h"
#include "host/QLFile.h"

namespace quill {

OpenedDocument::OpenedDocument(Invocation& call, const std::filesystem::path& file) {
  IDocument* opened = nullptr;
  fStatus = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &opened);
  fDocument.reset(opened);
  if (!fStatus.ok() || !fDocument) {
    std::fprintf(call.err, "quill: %s\n", ShownMessage(fStatus.message).c_str());
    fDocument.reset();
  }
}

OpenedDocument::~OpenedDocument() {
  if (fDocument) (void)hostdoc::CloseDocument(fDocument.get());
}

OpenedBook::OpenedBook(Invocation& call, const std::filesystem::path& file) {
  IBookContent* opened = nullptr;
  const hostbook::BookStatus st = hostbook::OpenBook(QLFile(file), &opened);
  if (!st.ok() || !opened) {
    if (opened) opened->Release();
    std::fprintf(call.err, "quill: %s\n", ShownMessage(st.message).c_str());
    return;
  }
  // The reference from the open goes back before the pointer is kept, so the destructor closes the
  // book without a release.
  opened->Release();
  fBook = opened;
}

OpenedBook::~OpenedBook() {
  if (fBook) (void)hostbook::CloseBook(fBook);
}

}  // namespace quill
