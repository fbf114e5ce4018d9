// The names a book package gives the files it writes: one plain file-name component each, made
// unique in the package folder by the package's counter rule (the first candidate, then that whole
// candidate followed by 1, 2, ... and the extension again).
#pragma once

#include <vector>

#include "host/QLFile.h"
#include "host/QRString.h"

namespace package {

// `name` as one plain file name: separators ("/", "\"), control characters, DEL and a leading point
// become "_", and a name that is empty, "." or ".." becomes "_". A name that leaves a folder, or a
// hidden file, can never come out.
QRString SanitisedComponent(const QRString& name);

// The first of the candidates that no entry of `folder` bears (a symbolic link counts, followed or
// not) and that `taken` (names chosen before in the same run) does not hold: `first`, then `stem`
// followed by 1, 2, ... and `extension` (given with its point). Every candidate is sanitised. Empty
// when `folder` is empty or no candidate up to the counter's limit is free.
QRString UniqueNameInFolder(const QLFile& folder, const QRString& first, const QRString& stem,
                            const QRString& extension, const std::vector<QRString>& taken = {});

// The candidates of the book package's files (the name that is saved or exported under is the one
// UniqueNameInFolder answers):
// - the book copy: the book's file name, then the file name followed by the counter, a point and the
//   book extension ("guide.qbook", "guide.qbook1.qbook");
// - a document copy: the document file's last component (for a document without a file, its name, a
//   point and the document extension), then the document's name followed by the counter, a point and
//   the document extension;
// - a QLML copy: the document's file name without its extension and ".qlml", then that whole first
//   candidate followed by the counter and ".qlml" ("Chapter.qlml", "Chapter.qlml1.qlml");
// - the book's PDF: the book's file name without its extension and ".pdf", then that whole first
//   candidate followed by the counter and ".pdf".
QRString BookCopyName(const QLFile& folder, const QLFile& bookFile, const QRString& bookExtension);
QRString DocumentCopyName(const QLFile& folder, const QLFile& documentFile, const QRString& documentName,
                          const QRString& documentExtension);
QRString QLMLCopyName(const QLFile& folder, const QRString& documentFileName,
                      const std::vector<QRString>& chosen);
QRString BookPDFName(const QLFile& folder, const QLFile& bookFile);

}  // namespace package
