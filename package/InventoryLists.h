// What the document and book inventory facades share of their lists: the font and link orders of the
// reports, and the counts over a font or link list.
#pragma once

#include "host/Types.h"
#include "host/ZorpVector.h"

class ILinkDesc;

namespace package {

class PackageFontRecord;

using FontRecordList = ZorpVector<PackageFontRecord*>;
using LinkDescList = ZorpVector<ILinkDesc*>;

// Records whose fonts need no permission test first, then by name; equal records keep their order.
void SortByFontOrder(FontRecordList* list);
// By link name, then complete name; equal links keep their order.
void SortByLinkOrder(LinkDescList* list);

struct FontCounts {
  bool16 allOk = kTrue;
  uint32 total = 0, missing = 0, embedded = 0, incomplete = 0, protectedFonts = 0, flaggedIncomplete = 0;
};
struct LinkCounts {
  bool16 allOk = kTrue;
  uint32 linked = 0, missing = 0, outOfDate = 0, inaccessible = 0, embedded = 0, usingRgb = 0, ospMissing = 0,
         layerOverrides = 0;
};
// The counts over the list's records and descriptors (the list's length is the font total).
FontCounts CountFonts(const FontRecordList& list);
LinkCounts CountLinks(const LinkDescList& list);

}  // namespace package
