// Edits for live use: the changes a user makes to a document, each an undoable host command that
// tells the document's observers as the host does. Host-internal (quill, tests, examples).
//
// What each command sends, after it has run (the change ID is the protocol's own number, the
// `changedBy` is the command; D is the document's subject, W its workspace's):
//   move item          D, protocol 11295, item list: the items moved
//   resize item        D, protocol 5837,  item list: the items resized
//   fill, stroke       D, protocol 5887,  item list: the items repainted
//   new item           D, protocol 11296, item list: the new item
//   delete item        D, protocol 11301, item list: the deleted item's parent (the item is gone)
//   new, delete page   D, protocol 1281 when a spread came or went, then D, protocol 1324; and the
//                      page-range signal (3596) afterwards
//   page size, bleed   W, protocol 1301
//   relink             D, protocol 35901
//   show, hide layer   D, protocol 769
// Undo and redo restore the before-images and send nothing themselves.
#pragma once

#include "document/DocumentFile.h"
#include "host/ErrorCode.h"
#include "host/IDocumentPrefs.h"
#include "host/QRRect.h"
#include "host/UID.h"
#include "host/URI.h"

namespace hostdoc {

constexpr IID kItemMovedProtocol{11295};
constexpr IID kItemResizedProtocol{5837};
constexpr IID kItemPaintProtocol{5887};
constexpr IID kItemAddedProtocol{11296};
constexpr IID kItemDeletedProtocol{11301};
constexpr IID kSpreadListProtocol{1281};
constexpr IID kPageListProtocol{1324};
constexpr IID kDocumentPrefsProtocol{1301};
constexpr IID kLinkResourceProtocol{35901};
constexpr IID kLayerListProtocol{769};

// Moves items (of one database) by dx, dy on the pasteboard.
ErrorCode MoveItems(const UIDList& items, QRReal dx, QRReal dy);
// Gives an item new path bounds in its inner coordinates (refused when left > right or top > bottom).
ErrorCode ResizeItem(const UIDRef& item, const QRRect& bounds);
// A swatch of the document (kInvalidUID for none) with a tint in percent.
ErrorCode SetFill(const UIDRef& item, UID swatch, QRReal tint);
ErrorCode SetStroke(const UIDRef& item, UID swatch, QRReal weight);
// Makes a page item from `spec` (one without children or link: a rectangle, oval, polygon, line or
// empty frame) on the top of `spreadLayer`, or inside the group `parent` when that is a group.
ErrorCode NewPageItem(const UIDRef& spreadLayerOrGroup, const qdoc::Item& spec, UID* out);
// Deletes an item with what it holds and the links of placed graphics among them.
ErrorCode DeletePageItem(const UIDRef& item);
// Adds a page of the document's size at `index` of `spread` (-1: at its end), or, with an invalid
// spread, a new one-page spread at the end of the document. Spreads hold at most 10 pages.
ErrorCode NewPage(IDataBase* db, UID spread, int32 index, UID* out);
// Deletes a page; a spread left without pages goes with its items. The last page stays (kFailure).
ErrorCode DeletePage(const UIDRef& page);
ErrorCode SetPageSize(IDataBase* db, const QRPageSize& size);
ErrorCode SetBleed(IDataBase* db, const DocumentMargins& bleed);
// Points a link's resource at another file or URL (see IDocLinkManager::RelinkResource).
ErrorCode Relink(const UIDRef& link, const URI& uri);
ErrorCode SetLayerVisible(const UIDRef& layer, bool visible);

}  // namespace hostdoc
