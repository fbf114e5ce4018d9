// What the document and book inventory facades share of their lists: the font and link orders of the
// reports, and the counts over a font or link list.
#pragma once

#include "host/Types.h"
#include "host/ZorpVector.h"

class IInkDesc;
class ILinkDesc;

namespace package {

class PackageFontRecord;

using FontRecordList = ZorpVector<PackageFontRecord*>;
using LinkDescList = ZorpVector<ILinkDesc*>;
using InkDescList = ZorpVector<IInkDesc*>;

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

// The counts written to a facade's out-parameters; a null parameter is skipped.
void CopyCounts(const FontCounts& c, bool16* allOk, uint32* total, uint32* missing, uint32* embedded,
                uint32* incomplete, uint32* protectedFonts, uint32* flaggedIncomplete);
void CopyCounts(const LinkCounts& c, bool16* allOk, uint32* linked, uint32* missing, uint32* outOfDate,
                uint32* inaccessible, uint32* embedded, uint32* usingRgb, uint32* ospMissing,
                uint32* layerOverrides);

// The process (kind 1) and spot (kind 2) inks of an ink list, written where given.
void CountInkKinds(const InkDescList& list, uint32* processInks, uint32* spotInks);
// The colour state as the ink counts give it: 0 in order, 1 partly, 2 neither (from the stored state).
uint32 CountsColourState(uint32 storedState);

}  // namespace package
