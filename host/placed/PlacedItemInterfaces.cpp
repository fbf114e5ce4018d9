// The interfaces of placed graphic items (image 5890, PDF 9473, EPS 26113) and of links, answered
// from the placed files through the placed-file cache and from how the document places them. They
// keep no state: every answer reads the item's link and the file as they are now.
#include <algorithm>
#include <cmath>

#include "host/DocumentIDs.h"
#include "host/IColorProfile.h"
#include "host/IEPSFontList.h"
#include "host/IGraphicProfilePolicy.h"
#include "host/IImageAttributes.h"
#include "host/IImageChannels.h"
#include "host/IImageColorData.h"
#include "host/IImageProfile.h"
#include "host/ILink.h"
#include "host/ILinkedItem.h"
#include "host/IPlacedFileFonts.h"
#include "host/IPlacedFileFormat.h"
#include "host/IPlacedGraphic.h"
#include "host/IPlacedLayerList.h"
#include "host/IPlacedPDFData.h"
#include "host/IProfileReference.h"
#include "host/IVectorColorData.h"
#include "kernel/Kernel.h"
#include "link/Link.h"
#include "link/LinkModel.h"
#include "placed/ColorProfiles.h"
#include "placed/PdfPageDrawing.h"
#include "placed/PlacedIDs.h"
#include "placed/PlacedItem.h"

namespace hostplaced {
namespace {

QRString Text(const std::string& s) { return QRString(std::string_view(s)); }

// ---- images ----

int32 ImageProfileState(const PlacedItem& p) {
  // The order is the precedence: a profile the document assigns wins over the embedded one, and
  // the embedded one counts only when it fits the image's colour space. An unreadable image
  // without an assigned profile therefore answers working.
  if (!p.placement.profile.empty()) return placednum::kProfileStateOverridden;
  const ImageFacts* image = p.Image();
  return image && ProfileFitsImage(*image) ? placednum::kProfileStateEmbedded
                                           : placednum::kProfileStateWorking;
}

int32 ColorCodeOf(const ImageFacts& image) {
  switch (image.space) {
    case ColorSpace::kGray:
      return placednum::kColorGray;
    case ColorSpace::kRGB:
    case ColorSpace::kIndexed:
      return placednum::kColorRGB;  // PNG and TIFF palettes are RGB
    case ColorSpace::kCMYK:
      return placednum::kColorCMYK;
    case ColorSpace::kLab:
      return placednum::kColorLab;
    case ColorSpace::kUnknown:
      break;
  }
  // Reached only for an unknown space, where the number of components has to decide. The cap at 64
  // comes before the cast, so a huge count cannot turn negative.
  return placednum::ColorCodeOfInks(int32(std::min<uint32>(image.components, 64)));
}

class ImageProfile final : public CQRUnknown<IImageProfile> {
 public:
  explicit ImageProfile(IQRBoss* boss) : CQRUnknown(boss) {}
  int32 GetProfileState() const override { return ImageProfileState(ReadPlacedItem(this)); }
  // The name is given whenever lcms2 could read the profile, even if GetProfileState answers
  // working or overridden because the profile does not fit or the document assigns another.
  void GetEmbeddedProfileName(QRString* name) const override {
    if (!name) return;
    const PlacedItem p = ReadPlacedItem(this);
    const ImageFacts* image = p.Image();
    *name = image && image->icc ? Text(image->icc->description) : QRString();
  }
};

// Answers two tags, the bits of each sample and the colour code. CountTagValues and GetTagValue
// use the same conditions, so every index below the count has a value and any other tag has none.
class ImageAttributes final : public CQRUnknown<IImageAttributes> {
 public:
  explicit ImageAttributes(IQRBoss* boss) : CQRUnknown(boss) {}
  int32 CountTagValues(uint32 tag) const override {
    const PlacedItem p = ReadPlacedItem(this);
    const ImageFacts* image = p.Image();
    if (!image) return 0;
    // Counts all samples, not only colour: an RGB image with alpha whose four samples are listed
    // gives 4.
    if (tag == placednum::kTagBitsPerSample)
      return int32(std::min<size_t>(image->sampleBits.size(), INT32_MAX));
    // A colour code of 0 means there is nothing to tell, so the tag then counts as absent.
    // GetTagValue makes the same test.
    if (tag == placednum::kTagColorCode) return ColorCodeOf(*image) ? 1 : 0;
    return 0;
  }
  bool16 GetTagValue(uint32 tag, int32 index, int32* value) const override {
    const PlacedItem p = ReadPlacedItem(this);
    const ImageFacts* image = p.Image();
    // On kFalse the caller's value is left as it was.
    if (!image || !value || index < 0) return kFalse;
    if (tag == placednum::kTagBitsPerSample && size_t(index) < image->sampleBits.size()) {
      *value = int32(image->sampleBits[size_t(index)]);
      return kTrue;
    }
    if (tag == placednum::kTagColorCode && index == 0 && ColorCodeOf(*image)) {
      *value = ColorCodeOf(*image);
      return kTrue;
    }
    return kFalse;
  }
};

class ImageColorData final : public CQRUnknown<IImageColorData> {
 public:
  explicit ImageColorData(IQRBoss* boss) : CQRUnknown(boss) {}
  bool16 UsesWorkingProfile() const override {
    // Takes the decision from ImageProfileState, so this answer agrees with
    // ImageProfile::GetProfileState and ProfileReference.
    return ImageProfileState(ReadPlacedItem(this)) == placednum::kProfileStateWorking ? kTrue : kFalse;
  }
};

class ProfileReference final : public CQRUnknown<IProfileReference> {
 public:
  explicit ProfileReference(IQRBoss* boss) : CQRUnknown(boss) {}
  // Names the object whose IColorProfile describes the profile in use. The link carries
  // AssignedProfile and the image item carries EmbeddedProfile, as AddPlacedItemDefinitions
  // registers them, so the two cases must keep matching that registration. In the working state
  // the reference keeps the database but has an invalid UID.
  UIDRef GetProfileRef() const override {
    const PlacedItem p = ReadPlacedItem(this);
    switch (ImageProfileState(p)) {
      case placednum::kProfileStateOverridden:
        return UIDRef(p.db, p.link);
      case placednum::kProfileStateEmbedded:
        return UIDRef(p.db, p.item);
      default:
        return UIDRef(p.db, kInvalidUID);
    }
  }
};

// The profile an image embeds, on the image item.
class EmbeddedProfile final : public CQRUnknown<IColorProfile> {
 public:
  explicit EmbeddedProfile(IQRBoss* boss) : CQRUnknown(boss) {}
  int32 GetProfileType() const override {
    const PlacedItem p = ReadPlacedItem(this);
    const ImageFacts* image = p.Image();
    // Tells only whether a readable profile is there. It does not ask ProfileFitsImage, so the
    // type can be embedded while the image's state is working.
    return image && image->icc ? placednum::kProfileTypeEmbedded : placednum::kProfileTypeNone;
  }
  // The embedded profile lives inside the image file and has no path of its own.
  QRString GetPath() const override { return QRString(); }
  void GetName(QRString* name) const override {
    if (!name) return;
    const PlacedItem p = ReadPlacedItem(this);
    const ImageFacts* image = p.Image();
    *name = image && image->icc ? Text(image->icc->description) : QRString();
  }
};

// The profile the document assigns to a placed image, on the image's link.
class AssignedProfile final : public CQRUnknown<IColorProfile> {
 public:
  explicit AssignedProfile(IQRBoss* boss) : CQRUnknown(boss) {}
  int32 GetProfileType() const override {
    // Placement() is the private method below, not the struct. It hides the type's name within
    // this class, which is why the struct is written hostplaced::Placement here.
    return Placement().profile.empty() ? placednum::kProfileTypeNone : placednum::kProfileTypeFile;
  }
  // Empty both when no profile is assigned and when the stored path does not resolve;
  // GetProfileType tells the two apart, as it looks only at the stored path.
  QRString GetPath() const override {
    std::optional<std::filesystem::path> file = File();
    return file ? Text(file->string()) : QRString();
  }
  void GetName(QRString* name) const override {
    if (!name) return;
    std::optional<std::filesystem::path> file = File();
    if (!file) {
      *name = QRString();
      return;
    }
    // Opens the profile file on each call and drops the reason on failure. A profile that cannot
    // be read, or that has no description, goes by its file name without the folders, so a name
    // appears whenever the path resolves.
    std::optional<IccFacts> icc = ReadProfileFile(*file, nullptr);
    *name = Text(icc && !icc->description.empty() ? icc->description : file->filename().string());
  }

 private:
  // This boss is the link itself, so its UID is queried directly, without the search from item to
  // link that ReadPlacedItem makes. A link that cannot be queried gives a default placement.
  hostplaced::Placement Placement() const {
    InterfacePtr<ILink> link = hostlink::QueryLink(::GetDataBase(this), ::GetUID(this));
    return link ? hostlink::AsImpl(link.get())->GetPlacement() : hostplaced::Placement{};
  }
  std::optional<std::filesystem::path> File() const {
    const hostplaced::Placement p = Placement();
    if (p.profile.empty()) return std::nullopt;
    return hostlink::ResolveLinkPath(::GetDataBase(this), p.profile);
  }
};

class ImageChannels final : public CQRUnknown<IImageChannels> {
 public:
  explicit ImageChannels(IQRBoss* boss) : CQRUnknown(boss) {}
  int32 GetToneCount() const override { return 0; }
};

// ---- placed graphics of every kind ----

class PlacedFileFormat final : public CQRUnknown<IPlacedFileFormat> {
 public:
  explicit PlacedFileFormat(IQRBoss* boss) : CQRUnknown(boss) {}
  uint32 GetFormatType() const override {
    const PlacedItem p = ReadPlacedItem(this);
    // The sniffed kind alone is not enough: an EPS file without a bounding box has the kind kEPS
    // but is not readable, and so answers unknown.
    if (!p.facts || !p.facts->Readable()) return placednum::kFormatUnknown;
    switch (p.facts->kind) {
      case FileKind::kPDF:
        return placednum::kFormatPDF;
      case FileKind::kPNG:
        return placednum::kFormatPNG;
      case FileKind::kJPEG:
        return placednum::kFormatJPEG;
      case FileKind::kTIFF:
        return placednum::kFormatTIFF;
      case FileKind::kEPS:
        return placednum::kFormatEPS;
      case FileKind::kUnknown:
        break;
    }
    return placednum::kFormatUnknown;
  }
};

class LinkedItem final : public CQRUnknown<ILinkedItem> {
 public:
  explicit LinkedItem(IQRBoss* boss) : CQRUnknown(boss) {}
  UIDRef GetLinkRef() const override {
    // Finds the link directly rather than through ReadPlacedItem, so asking for it does not read
    // the placed file.
    IDataBase* db = ::GetDataBase(this);
    return UIDRef(db, hostlink::FindItemLink(db, ::GetUID(this)));
  }
};

class PlacedGraphic final : public CQRUnknown<IPlacedGraphic> {
 public:
  explicit PlacedGraphic(IQRBoss* boss) : CQRUnknown(boss) {}
  // The bounds come from the item's geometry, so they are answered for a missing file or an item
  // without a link too.
  QRRect GetContentBounds() const override { return ReadPlacedItem(this).bounds; }
};

// ---- PDF and EPS ----

std::shared_ptr<const PdfPageDrawing> PlacedPage(const PlacedItem& p) {
  // Pdf() already demands a readable file. The path is needed as well, because the cache is keyed
  // by it.
  if (!p.Pdf() || !p.file) return nullptr;
  // The placement counts pages from 1 and the cache from 0, so page 3 is asked for as index 2. The
  // layer overrides go along, so changing one makes the cache interpret the page anew rather than
  // return the old drawing.
  return PlacedFileCache::Shared().PdfPage(*p.file, p.placement.page - 1, p.placement.layers);
}

class GraphicProfilePolicy final : public CQRUnknown<IGraphicProfilePolicy> {
 public:
  explicit GraphicProfilePolicy(IQRBoss* boss) : CQRUnknown(boss) {}
  // RGB profiles are honoured whatever the placement says; only CMYK follows its setting. Any
  // other space answers -1, without reading the item.
  int32 GetProfilePolicy(int32 space) const override {
    if (space == placednum::kPolicySpaceRGB) return placednum::kPolicyHonor;
    if (space != placednum::kPolicySpaceCMYK) return -1;
    return ReadPlacedItem(this).placement.cmykProfiles == CmykProfilePolicy::kHonor
               ? placednum::kPolicyHonor
               : placednum::kPolicyIgnore;
  }
};

// One layer's visibility twice over: `file` is the PDF's own default, `document` is what this
// placement shows.
struct LayerRow {
  std::string name;
  bool file = true, document = true;
};

// One row for each layer of the PDF, in the PDF's order, and this order gives the indices
// PlacedLayerList uses. Overrides are matched by name: layers that share a name share the
// override, and an override whose name the PDF lacks adds no row.
std::vector<LayerRow> LayersOf(const PlacedItem& p) {
  std::vector<LayerRow> rows;
  const PdfFacts* pdf = p.Pdf();
  if (!pdf) return rows;
  for (const PdfLayer& l : pdf->layers) {
    LayerRow r{l.name, l.visibleByDefault, l.visibleByDefault};
    auto it = p.placement.layers.find(l.name);
    // A layer visible by default with an override of false ends with file true and document false.
    // Without an override both stay equal.
    if (it != p.placement.layers.end()) r.document = it->second;
    rows.push_back(std::move(r));
  }
  return rows;
}

// The rows are built again on every call, so an index holds only while the file stays the same. An
// index out of range gives an empty name and kFalse, which looks the same as a hidden layer;
// callers need GetLayerCount to tell them apart.
class PlacedLayerList final : public CQRUnknown<IPlacedLayerList> {
 public:
  explicit PlacedLayerList(IQRBoss* boss) : CQRUnknown(boss) {}
  int32 GetLayerCount() const override { return int32(LayersOf(ReadPlacedItem(this)).size()); }
  void GetLayerName(int32 index, QRString* name) const override {
    if (!name) return;
    const std::vector<LayerRow> rows = LayersOf(ReadPlacedItem(this));
    *name = index >= 0 && size_t(index) < rows.size() ? Text(rows[size_t(index)].name) : QRString();
  }
  bool16 GetFileVisibility(int32 index) const override {
    const std::vector<LayerRow> rows = LayersOf(ReadPlacedItem(this));
    return index >= 0 && size_t(index) < rows.size() && rows[size_t(index)].file ? kTrue : kFalse;
  }
  bool16 GetDocumentVisibility(int32 index) const override {
    const std::vector<LayerRow> rows = LayersOf(ReadPlacedItem(this));
    return index >= 0 && size_t(index) < rows.size() && rows[size_t(index)].document ? kTrue : kFalse;
  }
};

class PlacedPDFData final : public CQRUnknown<IPlacedPDFData> {
 public:
  explicit PlacedPDFData(IQRBoss* boss) : CQRUnknown(boss) {}
  // The page the document places, counted from 1. It comes from the placement and is answered even
  // when the PDF cannot be read.
  int32 GetPageNumber() const override { return ReadPlacedItem(this).placement.page; }
  int32 GetPageCount() const override {
    const PlacedItem p = ReadPlacedItem(this);
    // The PDF's full count, which can exceed the number of pages described in `pages`.
    return p.Pdf() ? int32(std::min<uint32>(p.Pdf()->pageCount, INT32_MAX)) : 0;
  }
  bool16 HasLayers() const override {
    const PlacedItem p = ReadPlacedItem(this);
    return p.Pdf() && !p.Pdf()->layers.empty() ? kTrue : kFalse;
  }
  bool16 GetCropBox(QRRect* box) const override {
    const PlacedItem p = ReadPlacedItem(this);
    const PdfFacts* pdf = p.Pdf();
    // Page 1 becomes index 0. A page of 0 wraps to a huge index, so the single comparison below
    // turns away numbers too low and too high alike, and also pages past kMaxPdfPagesDescribed,
    // which have no boxes here.
    const size_t index = size_t(p.placement.page - 1);
    if (!pdf || !box || index >= pdf->pages.size()) return kFalse;
    const PdfPageFacts::Box& b = pdf->pages[index].cropBox;
    *box = QRRect(b.x0, b.y0, b.x1, b.y1);
    return kTrue;
  }
};

// Keeps the order in which names first appear. The search is linear, and empty names are left out.
void AddUnique(std::vector<QRString>* to, const std::string& name) {
  if (name.empty()) return;
  const QRString n = Text(name);
  if (std::find(to->begin(), to->end(), n) == to->end()) to->push_back(n);
}

class PlacedFileFonts final : public CQRUnknown<IPlacedFileFonts> {
 public:
  explicit PlacedFileFonts(IQRBoss* boss) : CQRUnknown(boss) {}
  void GetFontNames(std::vector<QRString>* needed, std::vector<QRString>* supplied) const override {
    // The lists are built locally and then moved out, so the caller's vectors are replaced, not
    // appended to, and either pointer may be null. An unreadable file gives two empty lists.
    std::vector<QRString> n, s;
    const PlacedItem p = ReadPlacedItem(this);
    if (const PdfFacts* pdf = p.Pdf()) {
      // An embedded font counts as supplied, any other as needed. Base names carry no subset
      // prefix, so ABCDEF+Name and GHIJKL+Name give one entry; a font embedded once and referenced
      // once without embedding stands in both lists.
      for (const PdfFont& f : pdf->fonts) AddUnique(f.embedded ? &s : &n, f.baseName);
    } else if (const EpsFacts* eps = p.Eps()) {
      for (const std::string& f : eps->neededFonts) AddUnique(&n, f);
      for (const std::string& f : eps->suppliedFonts) AddUnique(&s, f);
    }
    if (needed) *needed = std::move(n);
    if (supplied) *supplied = std::move(s);
  }
};

// The comparison is exact, including upper and lower case.
bool UsesAnyOf(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
  for (const std::string& n : names) {
    for (const char* w : wanted) {
      if (n == w) return true;
    }
  }
  return false;
}

class VectorColorData final : public CQRUnknown<IVectorColorData> {
 public:
  explicit VectorColorData(IQRBoss* boss) : CQRUnknown(boss) {}
  bool16 UsesWorkingProfile() const override {
    const PlacedItem p = ReadPlacedItem(this);
    // An EPS answers at once, whatever colours it names. A PDF has to be interpreted first, and
    // answers kTrue only when that succeeded and the page brings no profiles of its own.
    if (p.Eps()) return kTrue;
    std::shared_ptr<const PdfPageDrawing> page = PlacedPage(p);
    return page && page->result.ok && !page->ownProfiles ? kTrue : kFalse;
  }
  int32 GetColorCode() const override {
    const PlacedItem p = ReadPlacedItem(this);
    if (const EpsFacts* eps = p.Eps()) {
      // The coloured inks must be tested before black: Cyan with Black is CMYK, and only Black
      // without the other three is gray. An EPS that names none of the four stays unknown, even if
      // it has custom colours.
      if (UsesAnyOf(eps->processColors, {"Cyan", "Magenta", "Yellow"})) return placednum::kColorCMYK;
      if (UsesAnyOf(eps->processColors, {"Black"})) return placednum::kColorGray;
      return placednum::kColorUnknown;
    }
    std::shared_ptr<const PdfPageDrawing> page = PlacedPage(p);
    return page ? page->colorCode : placednum::kColorUnknown;
  }
  // For an EPS these are the custom colours its comments name. For a PDF they come from the placed
  // page as interpreted, not from PdfFacts::spotColors, which covers the whole file.
  int32 GetSpotCount() const override {
    const PlacedItem p = ReadPlacedItem(this);
    if (const EpsFacts* eps = p.Eps()) return int32(std::min<size_t>(eps->customColors.size(), INT32_MAX));
    std::shared_ptr<const PdfPageDrawing> page = PlacedPage(p);
    return page ? int32(std::min<size_t>(page->spots.size(), INT32_MAX)) : 0;
  }
  bool16 GetResolution(QRReal* x, QRReal* y) const override {
    // PlacedPage is null for anything but a PDF, so an EPS answers kFalse here, as does a page
    // without images. The outputs are then left untouched.
    std::shared_ptr<const PdfPageDrawing> page = PlacedPage(ReadPlacedItem(this));
    if (!page || !page->hasImages) return kFalse;
    if (x) *x = page->minPpiX;
    if (y) *y = page->minPpiY;
    return kTrue;
  }
};

class EPSFontList final : public CQRUnknown<IEPSFontList> {
 public:
  explicit EPSFontList(IQRBoss* boss) : CQRUnknown(boss) {}
  bool16 GetNeededFont(int32 index, QRString* name) const override { return Entry(index, name, true); }
  bool16 GetSuppliedFont(int32 index, QRString* name) const override { return Entry(index, name, false); }

 private:
  // Serves both lists, with `needed` choosing which. A caller can count up from index 0 until
  // kFalse, and may pass a null name to ask only whether an entry exists.
  bool16 Entry(int32 index, QRString* name, bool needed) const {
    const PlacedItem p = ReadPlacedItem(this);
    const EpsFacts* eps = p.Eps();
    if (!eps || index < 0) return kFalse;
    const std::vector<std::string>& list = needed ? eps->neededFonts : eps->suppliedFonts;
    if (size_t(index) >= list.size()) return kFalse;
    if (name) *name = Text(list[size_t(index)]);
    return kTrue;
  }
};

template <class T>
void Add(hostkernel::DefinitionSet& set, ImplementationID id, const char* name) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<T>(id, name));
}

}  // namespace

// Works in two steps that have to agree: first each class is registered under its implementation
// ID, then the add-ins tie interface IDs to those IDs for each boss. A new interface needs an
// entry in both.
void AddPlacedItemDefinitions(hostkernel::DefinitionSet& set) {
  Add<ImageProfile>(set, kImageProfileImpl, "kImageProfileImpl");
  Add<ImageAttributes>(set, kImageAttributesImpl, "kImageAttributesImpl");
  Add<ImageColorData>(set, kImageColorDataImpl, "kImageColorDataImpl");
  Add<ProfileReference>(set, kProfileReferenceImpl, "kProfileReferenceImpl");
  Add<EmbeddedProfile>(set, kEmbeddedProfileImpl, "kEmbeddedProfileImpl");
  Add<AssignedProfile>(set, kAssignedProfileImpl, "kAssignedProfileImpl");
  Add<ImageChannels>(set, kImageChannelsImpl, "kImageChannelsImpl");
  Add<PlacedFileFormat>(set, kPlacedFileFormatImpl, "kPlacedFileFormatImpl");
  Add<LinkedItem>(set, kLinkedItemImpl, "kLinkedItemImpl");
  Add<PlacedGraphic>(set, kPlacedGraphicImpl, "kPlacedGraphicImpl");
  Add<GraphicProfilePolicy>(set, kGraphicProfilePolicyImpl, "kGraphicProfilePolicyImpl");
  Add<PlacedLayerList>(set, kPlacedLayerListImpl, "kPlacedLayerListImpl");
  Add<PlacedPDFData>(set, kPlacedPDFDataImpl, "kPlacedPDFDataImpl");
  Add<PlacedFileFonts>(set, kPlacedFileFontsImpl, "kPlacedFileFontsImpl");
  Add<VectorColorData>(set, kVectorColorDataImpl, "kVectorColorDataImpl");
  Add<EPSFontList>(set, kEPSFontListImpl, "kEPSFontListImpl");

  // The interfaces that image, PDF and EPS items have in common. The lists below start as copies
  // of this one, so an entry added here reaches all three bosses.
  const std::vector<hostkernel::InterfaceEntry> every = {
      {IPlacedFileFormat::kDefaultIID, kPlacedFileFormatImpl},
      {ILinkedItem::kDefaultIID, kLinkedItemImpl},
      {IPlacedGraphic::kDefaultIID, kPlacedGraphicImpl}};
  std::vector<hostkernel::InterfaceEntry> image = every;
  // IColorProfile on an image item is EmbeddedProfile, while the link boss gets AssignedProfile
  // for the same interface ID.
  image.insert(image.end(), {{IImageProfile::kDefaultIID, kImageProfileImpl},
                             {IImageAttributes::kDefaultIID, kImageAttributesImpl},
                             {IImageColorData::kDefaultIID, kImageColorDataImpl},
                             {IProfileReference::kDefaultIID, kProfileReferenceImpl},
                             {IColorProfile::kDefaultIID, kEmbeddedProfileImpl},
                             {IImageChannels::kDefaultIID, kImageChannelsImpl}});
  // What PDF and EPS items share. Both lists below copy it, so it must be complete before they are
  // made: three common entries and three here, then two more for PDF make eight, and one more for
  // EPS makes seven.
  std::vector<hostkernel::InterfaceEntry> vector = every;
  vector.insert(vector.end(), {{IGraphicProfilePolicy::kDefaultIID, kGraphicProfilePolicyImpl},
                               {IPlacedFileFonts::kDefaultIID, kPlacedFileFontsImpl},
                               {IVectorColorData::kDefaultIID, kVectorColorDataImpl}});
  std::vector<hostkernel::InterfaceEntry> pdf = vector;
  pdf.insert(pdf.end(), {{IPlacedLayerList::kDefaultIID, kPlacedLayerListImpl},
                         {IPlacedPDFData::kDefaultIID, kPlacedPDFDataImpl}});
  std::vector<hostkernel::InterfaceEntry> eps = vector;
  eps.push_back({IEPSFontList::kDefaultIID, kEPSFontListImpl});
  set.addIns.push_back({kImageItemBoss, image});
  set.addIns.push_back({kPDFItemBoss, pdf});
  set.addIns.push_back({kEPSItemBoss, eps});
  // The link has no placed content of its own to describe, so it gets only the assigned profile,
  // which ProfileReference points to in the overridden state.
  set.addIns.push_back({kLinkBoss, {{IColorProfile::kDefaultIID, kAssignedProfileImpl}}});
}

}  // namespace hostplaced
