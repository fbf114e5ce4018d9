// The text part of `quill open`'s summary of a document: each font with its technology and status,
// the stories with a short excerpt, the frames whose story does not fit, and the tables. The text is
// composed first, as a layout would show it.
#pragma once

#include <cstdio>
#include <string>

#include "document/DocumentFile.h"

class IDataBase;

namespace quill {

// One line of the font list, without the line end: status, technology and the face's name; a face
// that is not installed as asked says why.
std::string FontLine(const qdoc::Font& font);

// The stories, overset frames and tables of the document of `db`; `file` is its description.
void PrintTextSummary(std::FILE* out, IDataBase* db, const qdoc::DocumentFile& file);

}  // namespace quill
