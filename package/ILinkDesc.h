// A snapshot of one placed file of a document (a link) or of one embedded graphic: kind, status,
// colour, profile, resolution, names, times, page and layer overrides. Filled once, then only read.
#pragma once

#include "host/GlobalTime.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/UID.h"
#include "host/URI.h"
#include "package/PackageIDs.h"

class IDocument;

// Made with CreateObject(kLinkDescBoss, kLinkDescIID) and filled at once with Init or InitEmbedded.
class ILinkDesc : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID = kLinkDescIID;

  // Kinds (GetKind).
  enum Kind : uint32 {
    kUndetermined = 0,
    kRasterImage = 1,
    kPlacedText = 2,
    kEmbeddedOther = 3,
    kEPS = 4,
    kEPSChild = 5,
    kEmbeddedEPS = 6,
    kPDF = 7,
    kEmbeddedPDF = 8,
    kMetafile = 9,
    kEmbeddedEPSText = 10,
    kPlacedDocument = 11,
  };
  // Statuses (GetStatus).
  enum Status : uint32 { kUpToDate = 0, kOutOfDate = 1, kMissing = 2, kNotAvailable = 3, kInaccessible = 4 };
  // Profile statuses (GetProfileStatus).
  enum ProfileStatus : uint32 { kNoProfile = 0, kEmbeddedProfile = 1, kProfileFileMissing = 2, kProfileFilePresent = 3 };

  // Fills the descriptor from a link; false when the ref names no link.
  virtual bool16 Init(const UIDRef& link) = 0;
  // False without an item; else whether the item lies on a shown layer (IVeluUtils).
  virtual bool16 IsVisible() = 0;
  // Out of date, missing, inaccessible, its profile file missing, or RGB.
  virtual bool16 IsProblem() = 0;
  // Kinds 1, 4, 5, 7, 9 and 11.
  virtual bool16 IsGraphicKind() = 0;
  // The item lies on a page or a spread of the document, or on a master page.
  virtual bool16 IsPlacedInDocument(IDocument* document) = 0;
  // The item sits in text owned by an object of the host's class 132868.
  virtual bool16 HasOwnerOfClass() = 0;
  virtual UIDRef GetUIDRef() = 0;
  virtual uint32 GetKind() = 0;
  virtual uint32 GetStatus() = 0;
  virtual uint32 GetProfileStatus() = 0;
  // 1 gray, 2 RGB, 4 CMYK, 8 Lab, 0x20 to 0x1000 one to eight inks; 0 unknown.
  virtual uint32 GetColorSpace() = 0;
  // Layers of the placed file whose visibility the document overrides.
  virtual int32 GetLayerOverrideCount() = 0;
  // The file type followed by the colour space's key, translated.
  virtual void GetColorSpaceName(QRString* out) = 0;
  // The file type followed by the ink mode's key, translated.
  virtual void GetInkModeName(QRString* out) = 0;
  virtual void GetCompleteName(QRString* out) = 0;
  virtual void GetURI(URI* out) = 0;
  virtual void GetLinkName(QRString* out) = 0;
  virtual void GetLayerOverridesText(QRString* out) = 0;
  // The file's modification time as it is now (0 ticks when it cannot be read), and the time the
  // link was last updated (0 ticks when the document recorded none).
  virtual void GetFileModifiedTime(QLTime* out) = 0;
  virtual void GetLinkUpdatedTime(QLTime* out) = 0;
  // "x" between the horizontal and vertical resolution in pixels per inch: as the image is, and as
  // placed (divided by the placement's scale). Empty when the host knows none, or the placement's
  // scale is too small to divide by.
  virtual void GetActualPPI(QRString* out) = 0;
  virtual void GetEffectivePPI(QRString* out) = 0;
  virtual void GetItemUID(UID* out) = 0;
  virtual void GetPageUID(UID* out) = 0;
  virtual void GetUserValue(uint32* out) = 0;
  virtual void SetUserValue(uint32 value) = 0;
  // The link is to a Quillane document.
  virtual bool16 GetLinkFlag() = 0;
  // Fills the descriptor for an embedded graphic (its item); false when the ref names no item.
  virtual bool16 InitEmbedded(const UIDRef& item) = 0;
  // Keeps what the descriptor would still ask its document (visibility, owner, ink mode, whether it
  // lies in `own`, its document) and lets go of the document's database, so that the descriptor
  // outlives the document: afterwards nothing is asked of the document, GetUIDRef has no database,
  // and IsPlacedInDocument answers for a document of the same file as `own`.
  virtual void Detach(IDocument* own) = 0;

 protected:
  ~ILinkDesc() = default;
};
