// `quill inventory BOOK.qbook`: the book form of `quill inventory`, which hands a book file here.
#pragma once

#include <filesystem>

#include "Command.h"

namespace quill {

// Takes the book's package-time inventory through the plug-in's book inventory facade (documents
// that are not open are opened for it and closed again) and prints its merged lists: fonts (once
// per name and first document), links with the document each lies in, inks (once per name), the
// plug-ins the documents need, the documents whose links are out of date or missing, and the
// non-opaque documents. Exit status: 0 all in order, 1 something is not in order (or the run was
// cancelled), 3 the book cannot be read or one of its documents could not be opened (the others are
// still inventoried and listed).
int RunBookInventory(Invocation& call, const std::filesystem::path& book);

}  // namespace quill
