// The passes of the book packaging run that copy files into the package folder: the book's fonts
// into "Document fonts", and one document's links into "Links" (which the documents pass and the
// QLML exports share).
#pragma once

#include <functional>

#include "host/QLFile.h"
#include "host/ZorpVector.h"

class ILinkDesc;
class IVeluBookPreflight;

namespace package {

// Copies the font files of the book inventory's merged font list into the package folder's
// "Document fonts": an installed font (status 0) whole, an incomplete Type 1 font (status 3) only
// with the files that exist; other fonts, and fonts whose maker does not allow copying, are passed
// over. A file that "Document fonts" already holds (a file of its name with the same bytes) is
// neither copied again nor recorded; another font's file of a name already taken is copied under the
// next free name ("name 1.ext"). Each copy made is handed to `record`. True when every copy tried succeeded
// (also when there is nothing to copy: then "Document fonts" is not looked at). False at once when the list
// is not empty and "Document fonts" is missing or cannot be written; after a failed copy the remaining fonts
// are only passed over. Runs under a nested progress bar, one step per font, and stops when the run is
// cancelled.
bool CopyBookFonts(IVeluBookPreflight* inventory, const QLFile& packageFolder,
                   const std::function<void(const QLFile&)>& record);

// Copies the links of one document (its link descriptors) into the package folder's "Links" through
// the document's link manager: placed text files always, with relinking; other linked files only
// with `copyLinkedGraphics`, relinked as `updateGraphicLinks` says. Links that are not files on disk
// now are passed over. True on success and for an empty list; false when "Links" is missing or
// cannot be written (nothing is copied) or the link manager fails (the global error code it left is
// cleared).
bool CopyDocumentLinks(const ZorpVector<ILinkDesc*>& links, const QLFile& packageFolder,
                       bool copyLinkedGraphics, bool updateGraphicLinks);

}  // namespace package
