// `quill preflight BOOK.qbook [--profile NAME]`: the book form of `quill preflight`, which hands a book
// file here once it has read the command line.
#pragma once

#include <filesystem>
#include <string>

#include "Command.h"

namespace quill {

// Whether `file` names a book (its extension is the host's book extension, in any case).
bool IsBookFile(const std::filesystem::path& file);

// Preflights every document of the book through the plug-in's book preflight, opening and closing the
// documents that are not open, and prints the book's results grouped by document. `profile` (nil for
// none) names a session profile that checks every document; without it each document is checked with
// its own profile (its embedded one, else the session's working profile). Exit status: 0 every
// document checked and nothing found, 1 problems found (or the run was cancelled: the results are
// partial), 3 the book cannot be read, or one of its documents could not be opened or checked (the
// others are still checked and their results printed).
int RunBookPreflight(Invocation& call, const std::filesystem::path& book, const std::string* profile);

}  // namespace quill
