// The package subsystem's shared host questions, on the utilities boss: a book's documents, the
// plug-in names of a document, relinking, and whether an item lies on a page, in text that counts,
// or on a shown layer.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/URI.h"
#include "package/PackageIDs.h"

class IDataBase;
class IDocument;

class IVeluUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kVeluUtilsIID;

  // The book's entries that name a file, as a new list in the book's database that replaces (and
  // frees) the one `*out` held; answers its length. 0 (and `*out` untouched) without a book.
  virtual int32 GetBookContentList(IQRUnknown* book, UIDList** out) = 0;
  // The names of the plug-ins the document records, each followed by "; " and the last by ".";
  // a plug-in without a name adds nothing. Writes into `*out` and answers it.
  virtual QRString& GetPlugInNamesText(QRString* out, IDocument* document) = 0;
  // Records the files' current times and sizes for the listed links; true on success.
  virtual bool16 UpdateLinks(const UIDList& links) = 0;
  // Relinks the link to the file its address resolves to (ResolveLinkURI); true on success.
  virtual bool16 RelinkToResolvedFile(const UIDRef& link) = 0;
  // Points the link's resource at `uri`; true on success.
  virtual bool16 RelinkLink(const UIDRef& link, const URI& uri) = 0;
  // True when the item lies on a page of the document or of a master spread; false for an item on
  // the pasteboard, an item on no page and an invalid UID.
  virtual bool16 IsItemOnPage(UID item, IDocument* document) = 0;
  // True when the item is anchored in text whose position counts (composed on a page).
  virtual bool16 TestItemTextPosition(UID item, IDocument* document) = 0;
  // True when the item lies on a shown layer, or the calling thread's hidden-layers flag is false
  // (then everything counts as visible), or the item has no owner or no layer.
  virtual bool16 IsItemOnVisibleLayer(IDataBase* db, UID item) = 0;

 protected:
  ~IVeluUtils() = default;
};
