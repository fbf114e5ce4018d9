// The passes of the document inventory walk that read the layout and the text: spreads and
// embedded content, links, embedded items and story fonts. The colour pass is ColourInventory.
#pragma once

#include <unordered_map>
#include <unordered_set>

#include "host/InterfacePtr.h"
#include "host/QRString.h"
#include "host/UID.h"

class IDataBase;
class IDocument;
class IQRFont;
class IRelatedObjects;
class ITextModel;

namespace package {

class PreflightData;

class InventoryWalk {
 public:
  InventoryWalk(PreflightData& data, IDocument* document);

  // Pass 1: the image items of every spread and master spread (RGB images, embedded graphics) and
  // the fonts of embedded EPS and PDF graphics. A nested bar of one step per spread.
  void SpreadsAndEmbeddedContent();
  // Pass 2: every link of the document with its state, its item's image profile and the fonts of
  // the EPS or PDF it places. A nested bar of one step per link.
  void Links();
  // Pass 2b: the linked items that show embedded content. No bar of its own; runs whether or not
  // the walk was cancelled.
  void EmbeddedItems();
  // Pass 3: the fonts of every story's text and the graphics anchored in it, the last story first.
  // A nested bar of one step per story.
  void StoryFonts();
  // Pass 3 for one story: the graphics anchored in its text, then the fonts of its text.
  void ScanStory(ITextModel* model);

  // The fonts a run of text asks for: the family's own name for the style and the font of it. Nil
  // for an invalid family.
  InterfacePtr<IQRFont> ResolveFontOfFamily(UID family, QRString* style) const;

 private:
  bool PassesItemGate(UID item);
  std::vector<UID> SpreadsThenMasters() const;
  void SpreadVisit(UID spread);
  void GraphicVisit(UID item);
  void EPSItemVisit(UID item);
  void PDFItemVisit(UID item);
  void EPSFontVisit(UID item);
  void TwoListFontVisit(UID item);
  void RecordNeededName(const QRString& name, UID item);
  void RecordLink(UID link);
  void ImageProfileCheck(UID item);
  void AppendEmbeddedItem(UID item);
  // IsItemLinkStatusTwo (PackageFileUtils.h) for the walk's items: the same answers, from one pass
  // over the document's links made the first time it is asked (the host's link query looks at every
  // link for each item and for each resource).
  bool ItemLinkStatusTwo(UID item);
  void StoryAttributeScan(ITextModel* model);
  void AnchoredObjectVisit(UID anchored);
  void StoryTextScan(ITextModel* model);
  UID FirstUseOfTextIndex(ITextModel* model, int32 index) const;

  PreflightData& fData;
  IDocument* fDocument;
  IDataBase* fDB;
  std::unordered_set<uint32> fRecordedLinks;
  bool fLinkIndexBuilt = false;
  std::unordered_map<uint32, bool> fStatusTwo;
};

}  // namespace package
