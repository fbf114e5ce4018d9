// The package subsystem's free helpers: files and folders, link addresses, the page of an item, the
// per-thread hidden-layers flag, ink kinds and the locale's decimal point.
#pragma once

#include <string>
#include <string_view>

#include "host/QLFile.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/URI.h"

class IDataBase;
class IDocument;
class IQRUnknown;

namespace package {

// Appends `name` below `file` as one path component; always 1.
int32 AppendPathToFile(QLFile* file, const QRString& name);
// Whether the file (of any kind) exists; symbolic links are not followed.
bool16 FileExists(const QLFile& file);
// A real folder (not a symbolic link to one) to package into: one this process may write into and
// not marked read-only for everyone (no write bit at all), a mark the super-user's rights do not
// override.
bool IsWritableFolder(const QLFile& folder);
// Copies the regular file `source` into `folder` under `name`, which must be one plain file name
// (no separator, not "." or "..", no control characters); an existing file there is replaced. True
// on success.
bool16 CopyFileTo(const QLFile& source, const QLFile& folder, const QRString& name);
// `name` as one safe component of a path in a package folder: separators ("/", "\\") and control
// characters become "_", a leading "." becomes "_" (so no name is hidden, "." or ".."), and a name
// longer than the file system takes is cut (its extension kept). An empty result is `fallback`.
QRString SanitizedFileName(const QRString& name, std::string_view fallback);
// Whether a file of that name is in the folder (a link counts, whatever it points at).
bool16 NameTaken(const QLFile& folder, const QRString& name);
// The export naming of a package folder: base + extension, and while that is taken the first
// candidate's whole name followed by 1, 2, ... and the extension again ("Brochure.pdf",
// "Brochure.pdf1.pdf", ...). `base` is sanitised first; a name too long for the file system is cut
// in its base part only, so every candidate keeps its number and extension and fits. Empty after too
// many tries.
QLFile UniqueExportFile(const QLFile& folder, const QRString& base, std::string_view extension);
// Removes the folder. Not recursive: only an empty folder goes. Recursive: all its entries go first,
// hidden ones too. Symbolic links are removed as links (what they point at is never touched), and
// entries on another file system than the folder (a mount point) are left, so the folder that holds
// them stays. False when the path is no folder (a file, a link to a folder, nothing) or the folder
// could not be removed.
bool16 RemoveFolder(const QLFile& folder, bool16 recursive);

// The calling thread's hidden-layers flag: true (the default on a thread that never set it) when the
// bound document has hidden layers; false makes every item count as visible.
void SetHiddenLayersFlag(IDocument* document);
bool HiddenLayersFlag();
// True when one of the document's content layers is hidden or does not print.
bool HasHiddenLayers(IDocument* document);

// The address of the link's file, resolved against its document's file when it has one. False when
// the link, its resource or a file address is missing.
bool16 ResolveLinkURI(const UIDRef& link, URI* out);
// The page an item lies on (the spread for an item on the pasteboard); the item itself without a
// database; kInvalidUID when the item has no owner in the layout. Writes `*out` and answers it.
UID GetItemPageUID(UID* out, IDataBase* db, UID item);
// True when `page` is one of the document's pages (its item list, interface 1324, gives it an index).
// The page's own spread is asked first (a spread of the document that holds the page answers at
// once); only otherwise is the whole page list searched, so the answer is the item list's.
bool IsPageOfDocument(IDocument* document, UID page);
// The file of a profile object (its path), when such a file exists.
bool16 FileOfObject(const UIDRef& object, QLFile* out);
// True when the item's first link shows embedded content (link status 2).
bool16 IsItemLinkStatusTwo(const UIDRef& item);
// 1 for the four process inks by their exact names; otherwise by the document's ink of that name:
// 2 a spot ink, 3 another process ink, 0 none. `owner` is the document (or any object of it).
int32 ProcessInkKind(const QRString& name, IQRUnknown* owner);
// Always 1.
int32 CheckBookDatabase(IQRUnknown* book);
// "12.5" with the locale's separator ("12,5") when the text holds a "." and what stands before it
// reads as a number; any other text stays.
void LocalizeDecimalPoint(QRString* numberText);

}  // namespace package
