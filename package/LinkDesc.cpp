// The link descriptor: one link or embedded graphic of a document as the package inventory lists it.
#include <array>
#include <cmath>

#include "host/DocumentIDs.h"
#include "host/IAnchoredItemPosition.h"
#include "host/IColorProfile.h"
#include "host/IDataBase.h"
#include "host/IDocItemList.h"
#include "host/IDocLinkManager.h"
#include "host/IDocument.h"
#include "host/IEPSFontList.h"
#include "host/IGeometry.h"
#include "host/IImageAttributes.h"
#include "host/IImageChannels.h"
#include "host/IImageColorData.h"
#include "host/IImageUtils.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/ILinkResourceUtils.h"
#include "host/ILinkUtils.h"
#include "host/IMasterSpread.h"
#include "host/IMasterSpreadList.h"
#include "host/IPlacedFileFormat.h"
#include "host/IPlacedLayerList.h"
#include "host/IPlacedPDFData.h"
#include "host/IProfileReference.h"
#include "host/IRelatedObjects.h"
#include "host/ISpellingUtils.h"
#include "host/ISpreadList.h"
#include "host/ITextModel.h"
#include "host/IVectorColorData.h"
#include "host/InterfacePtr.h"
#include "host/PlacedNumbers.h"
#include "host/Session.h"
#include "package/ILinkDesc.h"
#include "package/IVeluUtils.h"
#include "package/PackageFileUtils.h"
#include "package/PackageStrings.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"

namespace {

using package::Translated;

// Host classes and interfaces the descriptor tells links apart by.
constexpr ClassID kPlacedDocumentBoss{26119};
// FillEmbedded tells embedded EPS text from other embedded items by this class.
constexpr ClassID kPlacedEPSTextBoss{26115};
// HasOwnerOfClass asks for both: the text owner must have this class and offer the interface
// below.
constexpr ClassID kTextOwnerClass{132868};
constexpr IID kOwnedObjectIID{642};
// The format of placed files whose layers the document may override (a PDF).
constexpr uint32 kLayeredFormat = 0x9201;
// 16.16 fixed point.
constexpr double kFixedOne = 65536.0;
// A placement scaled below this cannot be divided by: no effective resolution is given.
constexpr double kMinScale = 1e-8;
// Images with this many sample-bit values or fewer, 1 bit each, are black and white.
constexpr int32 kMaxBlackAndWhiteSamples = 4;
// How deep the descriptor looks for the text an item is anchored in.
constexpr int kMaxOwnerChain = 64;

// Nil for a null database or an invalid UID, which lets Init ask about an item that a link may not
// have.
template <class I>
InterfacePtr<I> Instantiate(IDataBase* db, UID uid) {
  if (!db || !uid.IsValid()) return nullptr;
  return InterfacePtr<I>(static_cast<I*>(db->Instantiate(uid, I::kDefaultIID)));
}

bool Contains(const QRString& text, const char* part) { return text.Contains(QRString(std::string_view(part))); }

// The colour keys of the codes 1 to 0x1000, by bit.
const char* ColorSpaceKey(uint32 code) {
  // The codes are single bits. 0x10 and combinations of bits have no key and end in the null
  // result.
  switch (code) {
    case 0x1:
      return "VuBW";
    case 0x2:
      return "VuRGB";
    case 0x4:
      return "VuCMYK";
    case 0x8:
      return "VuLab";
    default:
      break;
  }
  constexpr std::array<const char*, 8> inks = {"VuOneInk",  "VuTwoInks", "VuThreeInks", "VuFourInks",
                                               "VuFiveInks", "VuSixInks", "VuSevenInks", "VuEightInks"};
  // Counts up from 0x20, so 0x80, which is 0x20 shifted by 2, gives the third key, VuThreeInks,
  // and 0x1000 gives the eighth.
  for (size_t i = 0; i < inks.size(); ++i)
    if (code == (0x20u << i)) return inks[i];
  return nullptr;
}

// The first matching row wins, so the order of the table matters: a name that holds both "Image"
// and "Meta" is a raster image, because "Image" stands earlier.
uint32 KindOfTypeName(const QRString& type) {
  const struct {
    const char* part;
    uint32 kind;
  } table[] = {{"JPEG", ILinkDesc::kRasterImage},     {"TIFF", ILinkDesc::kRasterImage},
               {"Encapsulated", ILinkDesc::kEPS},     {"EPS", ILinkDesc::kEPS},
               {"Portable", ILinkDesc::kPDF},         {"Quillane", ILinkDesc::kPlacedDocument},
               {"PNG", ILinkDesc::kRasterImage},      {"GIF", ILinkDesc::kRasterImage},
               {"Bitmap", ILinkDesc::kRasterImage},   {"Image", ILinkDesc::kRasterImage},
               {"Macintosh", ILinkDesc::kRasterImage}, {"Meta", ILinkDesc::kMetafile},
               {"Text", ILinkDesc::kPlacedText},      {"RTF", ILinkDesc::kPlacedText}};
  for (const auto& row : table)
    if (Contains(type, row.part)) return row.kind;
  return ILinkDesc::kUndetermined;
}

// Cuts off fractions, so callers round first; 300 and 300 give "300x300".
QRString Resolution(double x, double y) {
  QRString s = QRString::AsNumber(int64(x));
  s.Append(std::string_view("x"));
  s.Append(QRString::AsNumber(int64(y)));
  return s;
}

// Filled once, by Init for a link or by InitEmbedded for a graphic without one; after that the
// getters return stored values. Some answers are still worked out from the document when asked,
// until Detach stores them and lets go of the database.
class LinkDesc : public PackageUnknown<ILinkDesc> {
 public:
  using PackageUnknown::PackageUnknown;

  bool16 Init(const UIDRef& linkRef) override {
    IDataBase* db = linkRef.GetDataBase();
    InterfacePtr<ILink> link = Instantiate<ILink>(db, linkRef.GetUID());
    // The sole failure of Init, before any field is written. A link without a resource still gives
    // a descriptor, with the status missing.
    if (!link) return kFalse;
    InterfacePtr<ILinkResource> res = Instantiate<ILinkResource>(db, link->GetResourceUID());
    InterfacePtr<IDocLinkManager> manager = Instantiate<IDocLinkManager>(db, db->GetRootUID());
    fLinkRef = linkRef;
    if (res) {
      fCompleteName = QRString(res->GetName(kFalse));
      fName = QRString(res->GetName(kTrue));
      fURI = res->GetURI();
      // A file time of 0 is accepted and a negative one means none, while the link's update time
      // must be above 0. A time that is not given leaves its field at the default.
      if (const int64 t = res->GetFileTime(); t >= 0) fFileModified = QLTime::FromUnixSeconds(t);
    }
    if (const int64 t = link->GetUpdateTime(); t > 0) fLinkUpdated = QLTime::FromUnixSeconds(t);

    // A link without a resource counts as missing, so the unknown state can come just from a
    // resource, and res can be used in the branch below.
    int32 state = res ? res->GetState() : ILinkResource::kMissing;
    if (state == ILinkResource::kUnknown && manager) {
      manager->CheckResource(link->GetResourceUID(), kTrue);
      state = res->GetState();
    }
    // States not named here leave the starting value kUpToDate, and so does an available resource
    // whose link is neither normal nor out of date.
    switch (state) {
      case ILinkResource::kAvailable:
        if (link->GetStatus() == ILink::kLinkNormal) fStatus = kUpToDate;
        if (link->GetStatus() == ILink::kLinkOutOfDate) fStatus = kOutOfDate;
        break;
      case ILinkResource::kMissing:
      case ILinkResource::kUnresolvable:
        fStatus = kMissing;
        break;
      case ILinkResource::kInaccessible:
        fStatus = kInaccessible;
        break;
      default:
        break;
    }
    fTypeName = res ? QRString(res->GetFileType()) : QRString();
    fTypeName.SetTranslatable(false);

    fItem = link->GetObject();
    // A link without an object takes its parent link's item, as the inventory walk does.
    if (!fItem.IsValid()) {
      InterfacePtr<ILink> parent = Instantiate<ILink>(db, link->GetParentLink());
      if (parent) fItem = parent->GetObject();
    }
    package::GetItemPageUID(&fPage, db, fItem);
    fTextOwner = TextOwnerOf(db, fItem);

    // Must follow the names, status and type name set above: for embedded access FillEmbedded
    // replaces them with the texts and status of an embedded graphic. The empty type name then
    // matches none of the kind tests below.
    if (res && res->GetAccessKind() == ILinkResource::kEmbeddedAccess)
      FillEmbedded(UIDRef(db, fItem));
    else
      GraphicInformation(UIDRef(db, fItem));

    // An item with an EPS font list is an EPS unless it is already known as an embedded one. For a
    // child link the colour is read again from the link itself instead of the placed item.
    if (Instantiate<IEPSFontList>(db, fItem)) {
      if (link->GetType() == ILink::kChildLink) {
        fKind = kEPSChild;
        ColourOf(linkRef);
      } else if (fKind != kEmbeddedEPS) {
        fKind = kEPS;
      }
    }
    InterfacePtr<ILinkUtils> linkUtils(UtilsBoss::QueryUtils<ILinkUtils>());
    const bool linkTest = linkUtils && linkUtils->IsURLLink(linkRef);
    // For items without PDF data the type name can overrule the kind found so far. With PDF data,
    // the class separates a placed document from a PDF, and an embedded PDF keeps its kind.
    if (!Instantiate<IPlacedPDFData>(db, fItem)) {
      if (Contains(fTypeName, "Meta"))
        fKind = kMetafile;
      else if (Contains(fTypeName, "Macintosh"))
        fKind = kRasterImage;
    } else if (db->GetClass(fItem) == kPlacedDocumentBoss) {
      // For a URL link the kind is read from the type name; if no row matches, it stays
      // undetermined and the default further down decides.
      fKind = linkTest ? KindOfTypeName(fTypeName) : kPlacedDocument;
    } else if (fKind != kEmbeddedPDF) {
      fKind = kPDF;
    }
    // A missing file may have no image to tell its kind, so the type name is tried. The order
    // counts: a name with both "Encapsulated" and "Image" becomes an EPS, because "Image" is tried
    // last.
    if (fStatus == kMissing && fKind == kUndetermined) {
      for (const char* part : {"Bitmap", "Macintosh", "JPEG", "GIF"})
        if (fKind == kUndetermined && Contains(fTypeName, part)) fKind = kRasterImage;
      if (fKind == kUndetermined && Contains(fTypeName, "Encapsulated")) fKind = kEPS;
      if (fKind == kUndetermined && Contains(fTypeName, "Image")) fKind = kRasterImage;
    }
    // The last resort, after which the kind is always set: an item with a text model is placed
    // text, anything else a raster image.
    if (fKind == kUndetermined) fKind = Instantiate<ITextModel>(db, fItem) ? kPlacedText : kRasterImage;

    InterfacePtr<ILinkResourceUtils> resourceUtils(UtilsBoss::QueryUtils<ILinkResourceUtils>());
    fLinkFlag = resourceUtils && resourceUtils->IsDocumentLink(link) ? kTrue : kFalse;
    return kTrue;
  }

  // Leaves fLinkRef null, so DataBase falls back on the database that FillEmbedded stores, and
  // IsPlacedInDocument and HasOwnerOfClass answer false.
  bool16 InitEmbedded(const UIDRef& item) override {
    if (!item.GetDataBase() || !item.GetUID().IsValid()) return kFalse;
    fItem = item.GetUID();
    package::GetItemPageUID(&fPage, item.GetDataBase(), fItem);
    FillEmbedded(item);
    return kTrue;
  }

  bool16 IsVisible() override {
    if (fDetached) return fKeptVisible;
    if (!fItem.IsValid()) return kFalse;
    InterfacePtr<IVeluUtils> utils(UtilsBoss::QueryUtils<IVeluUtils>());
    return utils && utils->IsItemOnVisibleLayer(DataBase(), fItem) ? kTrue : kFalse;
  }
  // An RGB image is a problem even if its link is up to date, and so is a profile whose file is
  // missing. Lab is not tested here.
  bool16 IsProblem() override {
    return fStatus == kOutOfDate || fStatus == kMissing || fStatus == kInaccessible ||
                   fProfileStatus == kProfileFileMissing || fColorSpace == uint32(placednum::kColorRGB)
               ? kTrue
               : kFalse;
  }
  bool16 IsGraphicKind() override {
    switch (fKind) {
      case kRasterImage:
      case kEPS:
      case kEPSChild:
      case kPDF:
      case kMetafile:
      case kPlacedDocument:
        return kTrue;
      default:
        return kFalse;
    }
  }
  bool16 IsPlacedInDocument(IDocument* document) override {
    // Once detached, the page can no longer be looked up, so the answer holds just for the
    // document whose file was stored, and an empty stored file matches none.
    if (fDetached) return fKeptPlaced && document && !fOwnFile.IsEmpty() && document->GetFile() == fOwnFile ? kTrue : kFalse;
    // Tried from the cheapest reading of fPage on: a page of the document, a spread, a master
    // spread, and last a page whose parent chain leads to a master spread.
    if (fLinkRef.IsNull() || !fPage.IsValid() || !document) return kFalse;
    if (package::IsPageOfDocument(document, fPage)) return kTrue;
    InterfacePtr<ISpreadList> spreads(document, kSpreadListIID);
    if (spreads && spreads->GetSpreadIndex(fPage) >= 0) return kTrue;
    InterfacePtr<IMasterSpreadList> masters(document, kMasterSpreadListIID);
    for (int32 i = 0; masters && i < masters->GetMasterSpreadCount(); ++i)
      if (masters->GetNthMasterSpreadUID(i) == fPage) return kTrue;
    InterfacePtr<IRelatedObjects> page = Instantiate<IRelatedObjects>(document->GetDocDataBase(), fPage);
    InterfacePtr<IMasterSpread> master(page ? static_cast<IMasterSpread*>(page->QueryParent(kMasterSpreadIID)) : nullptr);
    return master ? kTrue : kFalse;
  }
  bool16 HasOwnerOfClass() override {
    if (fDetached) return fKeptOwner;
    IDataBase* db = DataBase();
    if (fLinkRef.IsNull() || !db || !fTextOwner.IsValid()) return kFalse;
    InterfacePtr<IQRUnknown> owned(db->Instantiate(fTextOwner, kOwnedObjectIID));
    return owned && db->GetClass(fTextOwner) == kTextOwnerClass ? kTrue : kFalse;
  }
  UIDRef GetUIDRef() override { return fLinkRef; }
  uint32 GetKind() override { return fKind; }
  uint32 GetStatus() override { return fStatus; }
  uint32 GetProfileStatus() override { return fProfileStatus; }
  uint32 GetColorSpace() override { return fColorSpace; }
  int32 GetLayerOverrideCount() override { return fLayerOverrides; }
  void GetColorSpaceName(QRString* out) override {
    *out = fTypeName;
    // The key's text is appended straight to the type name. A code without a key leaves the type
    // name alone.
    if (const char* key = ColorSpaceKey(fColorSpace)) out->Append(Translated(key));
  }
  void GetInkModeName(QRString* out) override {
    *out = fTypeName;
    // Working out the key can need the item's image data, so a detached descriptor uses the stored
    // one.
    if (const char* key = fDetached ? fKeptInkModeKey : InkModeKey()) out->Append(Translated(key));
  }
  void GetCompleteName(QRString* out) override { *out = fCompleteName; }
  void GetURI(URI* out) override { *out = fURI; }
  void GetLinkName(QRString* out) override { *out = fName; }
  void GetLayerOverridesText(QRString* out) override { *out = fLayerOverridesText; }
  void GetFileModifiedTime(QLTime* out) override { *out = fFileModified; }
  void GetLinkUpdatedTime(QLTime* out) override { *out = fLinkUpdated; }
  void GetActualPPI(QRString* out) override { *out = fActualPPI; }
  void GetEffectivePPI(QRString* out) override { *out = fEffectivePPI; }
  void GetItemUID(UID* out) override { *out = fItem; }
  void GetPageUID(UID* out) override { *out = fPage; }
  void GetUserValue(uint32* out) override { *out = fUserValue; }
  void SetUserValue(uint32 value) override { fUserValue = value; }
  bool16 GetLinkFlag() override { return fLinkFlag; }
  // Takes the document-dependent answers while the database can still be reached; the references
  // are cleared and the flag set after that. Setting fDetached earlier would make the three
  // questions return their empty stored values. A second call does nothing, so the first answers
  // stay.
  void Detach(IDocument* own) override {
    if (fDetached) return;
    fKeptVisible = IsVisible();
    fKeptOwner = HasOwnerOfClass();
    fKeptPlaced = IsPlacedInDocument(own);
    fKeptInkModeKey = InkModeKey();
    fOwnFile = own ? own->GetFile() : QLFile();
    // Keeps the link's UID as an identity but drops the database, so GetUIDRef can no longer be
    // used to open the link.
    fLinkRef = UIDRef(nullptr, fLinkRef.GetUID());
    fItemDataBase = nullptr;
    fDetached = kTrue;
  }

 private:
  // The link's database if there is one, else that of the embedded item; null after Detach.
  IDataBase* DataBase() const { return fLinkRef.GetDataBase() ? fLinkRef.GetDataBase() : fItemDataBase; }

  // The object that owns the text an item is anchored in (the item or one of its parents).
  static UID TextOwnerOf(IDataBase* db, UID item) {
    UID at = item;
    // Climbs from the item to its parents and stops at the first one with an anchored position,
    // even if that gives no owner. The guard ends the climb after 64 objects should the chain not
    // end by itself.
    for (int guard = 0; at.IsValid() && guard < kMaxOwnerChain; ++guard) {
      InterfacePtr<IAnchoredItemPosition> anchor = Instantiate<IAnchoredItemPosition>(db, at);
      if (anchor) {
        InterfacePtr<ITextModel> model(anchor->QueryTextModel());
        InterfacePtr<ISpellingUtils> spelling(UtilsBoss::QueryUtils<ISpellingUtils>());
        return model && spelling ? spelling->GetTextOwnerUID(model, anchor->GetTextIndex()) : kInvalidUID;
      }
      InterfacePtr<IRelatedObjects> node = Instantiate<IRelatedObjects>(db, at);
      at = node ? node->GetParentUID() : kInvalidUID;
    }
    return kInvalidUID;
  }

  void FillEmbedded(const UIDRef& item) {
    // Needed before the ink mode or visibility is asked for, since an embedded graphic may have no
    // link to take the database from.
    fItemDataBase = item.GetDataBase();
    const ClassID cls = item.GetDataBase() ? item.GetDataBase()->GetClass(item.GetUID()) : kInvalidClass;
    // The kind is set before GraphicInformation runs; ColourOf changes just an undetermined kind,
    // so an embedded image is not turned into a plain raster image.
    fKind = cls == kEPSItemBoss ? kEmbeddedEPS
            : cls == kPDFItemBoss ? kEmbeddedPDF
            : cls == kPlacedEPSTextBoss ? kEmbeddedEPSText
                                        : kEmbeddedOther;
    fCompleteName = Translated(package::kVuNotAvail);
    fName = QRString(std::string_view("("));
    fName.Append(Translated(package::kVuEmbedded));
    fName.Append(std::string_view(")"));
    fStatus = kNotAvailable;
    fTypeName = QRString(std::string_view(""));
    GraphicInformation(item);
  }

  // The colour code and profile status of an image item (or of what `ref` names).
  bool ColourOf(const UIDRef& ref) {
    // False means the item has no image attributes, and nothing has been changed;
    // GraphicInformation then turns to the vector colour data.
    InterfacePtr<IImageAttributes> image(static_cast<IImageAttributes*>(ref.Instantiate(IImageAttributes::kDefaultIID)));
    if (!image) return false;
    if (fKind == kUndetermined) fKind = kRasterImage;
    int32 code = 0;
    // An unreadable tag leaves the colour code as it was, 0 if nothing has set it before.
    if (image->GetTagValue(placednum::kTagColorCode, 0, &code)) fColorSpace = uint32(code);
    InterfacePtr<IProfileReference> reference(static_cast<IProfileReference*>(ref.Instantiate(IProfileReference::kDefaultIID)));
    const UIDRef profileRef = reference ? reference->GetProfileRef() : UIDRef();
    InterfacePtr<IColorProfile> profile(static_cast<IColorProfile*>(profileRef.Instantiate(IColorProfile::kDefaultIID)));
    InterfacePtr<IImageColorData> colour(static_cast<IImageColorData*>(ref.Instantiate(IImageColorData::kDefaultIID)));
    if (profile) {
      // A file profile is present or missing by whether its file is found, a type in the host
      // range counts as embedded, and any other type leaves the status alone.
      const int32 type = profile->GetProfileType();
      if (type == placednum::kProfileTypeFile)
        fProfileStatus = package::FileOfObject(profileRef, nullptr) ? kProfileFilePresent : kProfileFileMissing;
      else if (type >= placednum::kFirstHostProfileType && type <= placednum::kLastHostProfileType)
        fProfileStatus = kEmbeddedProfile;
    } else if (colour && !colour->UsesWorkingProfile()) {
      fProfileStatus = kEmbeddedProfile;
    }
    return true;
  }

  void GraphicInformation(const UIDRef& item) {
    IDataBase* db = item.GetDataBase();
    const bool isImage = ColourOf(item);
    InterfacePtr<IVectorColorData> vector = Instantiate<IVectorColorData>(db, item.GetUID());
    if (!isImage && vector && !vector->UsesWorkingProfile()) fProfileStatus = kEmbeddedProfile;

    // Both resolutions are 16.16 fixed point, so image and vector sources share the code below.
    // The vector values are converted: 72 becomes 72 x 65536 = 4718592.
    int32 fx = 0, fy = 0;
    if (isImage) {
      InterfacePtr<IImageUtils> images(UtilsBoss::QueryUtils<IImageUtils>());
      if (images) {
        images->GetResolution(item, &fx, &fy);
        fSpotCount = uint32(std::max(0, images->GetSpotCount(item)));
      }
    } else if (vector && vector->GetColorCode() != 0) {
      fColorSpace = uint32(vector->GetColorCode());
      fSpotCount = uint32(std::max(0, vector->GetSpotCount()));
      QRReal x = 0, y = 0;
      if (vector->GetResolution(&x, &y))
        fx = int32(std::floor(x * kFixedOne + 0.5)), fy = int32(std::floor(y * kFixedOne + 0.5));
    }
    // If either axis is 0, both resolution texts stay empty.
    if (fx != 0 && fy != 0) {
      // Rounds to whole numbers before dividing by the scale. 300 ppi placed at half size gives
      // 300 / 0.5 = 600, shown as "600x600"; a mirrored placement at -0.5 gives -600, and fabs
      // drops the sign.
      const double ax = std::floor(fx / kFixedOne + 0.5), ay = std::floor(fy / kFixedOne + 0.5);
      fActualPPI = Resolution(ax, ay);
      InterfacePtr<IGeometry> geometry = Instantiate<IGeometry>(db, item.GetUID());
      const QRMatrix m = geometry ? geometry->GetInnerToPasteboardMatrix() : QRMatrix();
      const double sx = m.GetXScale(), sy = m.GetYScale();
      // A placement scaled to (almost) nothing has no resolution to speak of.
      if (std::fabs(sx) >= kMinScale && std::fabs(sy) >= kMinScale)
        fEffectivePPI = Resolution(std::fabs(std::floor(ax / sx + 0.5)), std::fabs(std::floor(ay / sy + 0.5)));
    }

    // Starts from "not applicable", which stays for items that have no layer list or are neither
    // of the layered format nor a PDF.
    fLayerOverrides = 0;
    fLayerOverridesText = Translated(package::kVuNA);
    InterfacePtr<IPlacedLayerList> layers = Instantiate<IPlacedLayerList>(db, item.GetUID());
    InterfacePtr<IPlacedFileFormat> format = Instantiate<IPlacedFileFormat>(db, item.GetUID());
    InterfacePtr<IPlacedPDFData> pdf = Instantiate<IPlacedPDFData>(db, item.GetUID());
    if (layers && ((format && format->GetFormatType() == kLayeredFormat) || pdf)) {
      // Counts the layers whose visibility in the document differs from that in the file. With
      // three layers and one of them changed, the text becomes the word for yes followed by "
      // (1)". An item of the layered format without PDF data gets the word for no.
      if (pdf && pdf->HasLayers())
        for (int32 i = 0; i < layers->GetLayerCount(); ++i)
          if (layers->GetFileVisibility(i) != layers->GetDocumentVisibility(i)) ++fLayerOverrides;
      if (fLayerOverrides < 1) {
        fLayerOverridesText = Translated(package::kVuNo);
      } else {
        fLayerOverridesText = Translated(package::kVuYes);
        fLayerOverridesText.Append(std::string_view(" ("));
        fLayerOverridesText.AppendNumber(int64(fLayerOverrides));
        fLayerOverridesText.Append(std::string_view(")"));
      }
    }
  }

  const char* InkModeKey() const {
    const bool spots = fSpotCount > 0;
    switch (fColorSpace) {
      // The one case that reads the item again, which is why Detach must store the key first.
      // One-bit samples are tried before the tone count, and the spot inks matter just when
      // neither gives an answer.
      case 0x1: {
        InterfacePtr<IImageAttributes> image = Instantiate<IImageAttributes>(DataBase(), fItem);
        int32 bits = 0;
        if (image && image->CountTagValues(placednum::kTagBitsPerSample) <= kMaxBlackAndWhiteSamples &&
            image->GetTagValue(placednum::kTagBitsPerSample, 0, &bits) && bits == 1)
          return "VuBlackAndWhite";
        InterfacePtr<IImageChannels> channels = Instantiate<IImageChannels>(DataBase(), fItem);
        constexpr std::array<const char*, 4> tones = {"VuMonotone", "VuDuotone", "VuTritone", "VuQuadtone"};
        const int32 n = channels ? channels->GetToneCount() : 0;
        // Tones count from 1 and the table from 0, so 2 gives VuDuotone. A count outside 1 to 4 is
        // shown as gray.
        if (n >= 1 && n <= 4) return tones[size_t(n - 1)];
        return spots ? "VuGrayWithSpot" : "VuGray";
      }
      case 0x2:
        return spots ? "VuRGBWithSpot" : "VuRGB";
      case 0x4:
        return spots ? "VuCMYKWithSpot" : "VuCMYK";
      case 0x8:
        return spots ? "VuLABWithSpot" : "VuLab";
      default:
        // Codes from 0x20 up take their ink-count key; 0, 0x10 and small combinations such as 0x3
        // have none.
        return fColorSpace >= 0x20 ? ColorSpaceKey(fColorSpace) : nullptr;
    }
  }

  uint32 fKind = kUndetermined;
  // Starts as up to date, so Init has to write just the states that differ from it.
  uint32 fStatus = kUpToDate;
  uint32 fProfileStatus = kNoProfile;
  uint32 fColorSpace = 0;
  uint32 fSpotCount = 0;
  QRString fLayerOverridesText;
  int32 fLayerOverrides = 0;
  QRString fTypeName, fCompleteName, fName;
  URI fURI;
  QLTime fFileModified, fLinkUpdated;
  QRString fActualPPI, fEffectivePPI;
  UID fItem = kInvalidUID, fPage = kInvalidUID, fTextOwner = kInvalidUID;
  UIDRef fLinkRef;
  IDataBase* fItemDataBase = nullptr;
  bool16 fLinkFlag = kFalse;
  uint32 fUserValue = 0;
  // After Detach: the answers that needed the document.
  bool16 fDetached = kFalse;
  // The starting values are the answers for a descriptor that has nothing to show.
  bool16 fKeptVisible = kFalse, fKeptOwner = kFalse, fKeptPlaced = kFalse;
  // Points at a string literal, so it stays valid without the document and is not freed.
  const char* fKeptInkModeKey = nullptr;
  QLFile fOwnFile;
};

const preflight::FactoryRecord<LinkDesc> gLinkDescRecord{kLinkDescImpl};

}  // namespace
