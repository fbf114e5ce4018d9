// The name of the printing-instructions file inside the package folder.
#pragma once

#include <string>
#include <vector>

#include "host/QRString.h"

namespace reports {

// One plain file-name component: not empty, not "." or "..", no "/", no control character, no
// unpaired surrogate, at most 255 bytes in UTF-8.
bool IsPlainFileName(const std::u16string& name);

// The form's name when it is a plain file name, else the translation of "Instructions.txt". A name
// equal to the publication's (case ignored) loses everything from its first "." and gets ".txt"
// ("Instruction.txt" when it would grow too long). A name that any file the package holds already
// takes (`taken`: the publication, its copy, the exports, the packaged files and the package's
// folders) is made unique: the name, a counter from 1 and its extension again.
std::u16string MakeInstructionsFileName(const QRString& formName, const QRString& publicationName,
                                        const std::vector<std::u16string>& taken);

}  // namespace reports
