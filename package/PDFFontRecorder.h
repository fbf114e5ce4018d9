// The fonts of placed PDFs: the name a PDF gives a font, cleaned of its subset prefix and style.
#pragma once

#include "host/QRString.h"

namespace package {

// Removes a subset prefix ("ABCDEF+") and whatever follows a further "+", then the style text
// (with a "-" before it) when it stands in the name after its start. A "+" or a style at the very
// start is kept.
QRString CleanPDFFontName(const QRString& name, const QRString& style);

}  // namespace package
