// What `quill open` shows of each placed file, read from the file itself: an image's pixels, colour,
// resolution and profile; a PDF's pages, fonts, layers, colours and the placed page's content; an
// EPS file's box, fonts, colours, OPI image and preview; why a file cannot be read; and the
// document's working profiles.
#pragma once

#include <cstdio>

#include "host/UID.h"

class IDataBase;

namespace quill {

// The facts lines of one link, each starting with `indent`; nothing for URLs and embedded content.
void PrintPlacedFileFacts(std::FILE* out, IDataBase* db, UID link, const char* indent);
// "colour profiles: RGB ..., CMYK ..." with each profile's name and file.
void PrintWorkingProfiles(std::FILE* out, IDataBase* db);

}  // namespace quill
