// `quill package BOOK.qbook FOLDER [switches]`: the book form of `quill package`, which hands a book
// file here once it has read the command line.
#pragma once

#include <filesystem>

#include "Command.h"

namespace quill {

// Takes the book's inventory (documents not open are opened for it and closed again), then packages
// the book through the plug-in's book packaging engine: the fonts into "Document fonts", each
// document's links into "Links", a copy of the book file naming a copy of every document, and on
// request QLML copies and a PDF of the book; prints what the package holds. Exit status: 0 packaged,
// 1 the packaging failed or was cancelled, or a document's copy could not be saved (the rest is
// packaged and the document named), 3 the book or one of its documents cannot be read.
int RunBookPackage(Invocation& call, const std::filesystem::path& book, const std::filesystem::path& folder);

}  // namespace quill
