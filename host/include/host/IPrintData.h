// A document's print settings, on its workspace: the printer and its PPD, the pages, scaling and
// tiling, marks and bleed, colour output and the inks, graphics and the advanced settings. The codes
// of each setting are those of its enumeration below.
#pragma once

#include "host/IQRUnknown.h"
#include "host/QRRect.h"
#include "host/QRString.h"

class QUILL_HOST_API IPrintData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{2581};

  enum PageSet : int32 { kBothPages = 0, kEvenPages = 1, kOddPages = 2 };
  enum PageRangeMode : int32 { kAllPages = 0, kPageRange = 1 };
  enum Tiling : int32 { kNoTiling = 0, kTile = 1 };
  enum TilingMode : int32 { kAutoTiling = 0, kManualTiling = 1, kAutoJustifiedTiling = 2 };
  enum ScaleMode : int32 { kScaleToFit = 0, kScaleBy = 1 };
  enum ColorOutput : int32 {
    kCompositeGray = 0,
    kCompositeRGB = 1,
    kCompositeCMYK = 2,
    kSeparations = 3,
    kInRIPSeparations = 4,
    kCompositeLeaveUnchanged = 5,
  };
  enum Orientation : int32 { kPortrait = 0, kLandscape = 1, kReversePortrait = 2, kRotatedLandscape = 3 };
  enum ImageData : int32 { kNormalImages = 0, kOptimizedImages = 1, kLowResolutionImages = 2, kProofImages = 3 };
  enum PagePosition : int32 { kUpperLeft = 0, kCenterHorizontally = 1, kCenterVertically = 2, kCentered = 3 };
  enum Layers : int32 { kAllLayers = 0, kVisibleLayers = 1, kVisiblePrintableLayers = 2 };
  enum Trapping : int32 { kNoTrapping = 0, kBuiltInTrapping = 1, kInRIPTrapping = 2 };
  enum Destination : int32 { kPrinter = 0, kVirtualPrinter = 1, kPrepressFile = 2, kEPSFile = 3 };
  enum Flip : int32 { kNoFlip = 0, kFlipHorizontal = 1, kFlipVertical = 2, kFlipBoth = 3 };

  virtual int32 GetPageSet() const = 0;
  virtual int32 GetPageRangeMode() const = 0;
  // The page-range text (IDocItemList::ParsePageRange's form); empty for all pages.
  virtual QRString GetPageRange() const = 0;
  virtual int32 GetTiling() const = 0;
  virtual int32 GetTilingMode() const = 0;
  // Points.
  virtual QRReal GetTileOverlap() const = 0;
  virtual int32 GetScaleMode() const = 0;
  // Per cent (100 is full size).
  virtual QRReal GetXScale() const = 0;
  virtual QRReal GetYScale() const = 0;
  virtual bool16 GetCropMarks() const = 0;
  virtual bool16 GetBleedMarks() const = 0;
  virtual bool16 GetPageInformation() const = 0;
  virtual bool16 GetRegistrationMarks() const = 0;
  virtual bool16 GetColorBars() const = 0;
  // Whether the bleed is the document's; otherwise the four distances below (points).
  virtual bool16 GetUseDocumentBleed() const = 0;
  virtual QRReal GetBleedTop() const = 0;
  virtual QRReal GetBleedBottom() const = 0;
  virtual QRReal GetBleedInside() const = 0;
  virtual QRReal GetBleedOutside() const = 0;
  virtual int32 GetColorOutput() const = 0;
  // The paper in points, (0, 0) at its top left; the document's page size unless the settings name
  // a paper.
  virtual QRRect GetPaperRect() const = 0;
  virtual int32 GetOrientation() const = 0;
  virtual bool16 GetReaderSpreads() const = 0;
  virtual int32 GetImageData() const = 0;
  virtual int32 GetPagePosition() const = 0;
  virtual int32 GetLayers() const = 0;
  virtual int32 GetTrapping() const = 0;
  virtual bool16 GetOPIImageReplacement() const = 0;
  // Empty when the settings name none.
  virtual QRString GetPrinterName() const = 0;
  virtual QRString GetPPDName() const = 0;
  virtual int32 GetDestination() const = 0;
  // 0 when a PPD applies to the destination, 1 when none does.
  virtual int32 GetNoPPD() const = 0;
  virtual int32 GetCopies() const = 0;
  virtual bool16 GetNegative() const = 0;
  virtual int32 GetFlip() const = 0;
};
constexpr IID kPrintDataIID = IPrintData::kDefaultIID;

// Print questions, on the utilities boss.
class QUILL_HOST_API IPrintUtils : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{2606};
  // The four bleed distances the settings print with, in points, in the order of their queries (top,
  // bottom, inside, outside): the document's bleed when the settings use it. False for nil settings.
  virtual bool16 GetBleedDistances(const IPrintData* settings, QRReal* top, QRReal* bottom, QRReal* inside,
                                   QRReal* outside) const = 0;
};
constexpr IID kPrintUtilsIID = IPrintUtils::kDefaultIID;
