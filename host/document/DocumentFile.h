// The .qdoc document file as plain data: what a file says, checked whole before any boss is built,
// and written back in the same form. The format is described in FORMAT.md beside this file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/PrintSettingsFile.h"
#include "document/TextFile.h"
#include "placed/Placement.h"

namespace qdoc {

constexpr std::string_view kFormatName = "quill-document";
constexpr int kFormatVersion = 1;
// The format of a .qbook file, so that a book given where a document is wanted is recognised.
constexpr std::string_view kBookFormatName = "quill-book";

// Limits of the values a file may give (points unless said otherwise).
constexpr double kMinPageSide = 1.0;
constexpr double kMaxPageSide = 15552.0;
// The overridden document preference's mode is a small code.
constexpr int64_t kMaxOverriddenMode = 1000;
constexpr double kMaxBleedOrSlug = 432.0;
constexpr double kMaxStrokeWeight = 800.0;
constexpr double kMaxCoordinate = 1.0e6;
constexpr int kMaxPagesPerSpread = 10;
// UIDs a file may give (1 is the document). Half of the database's range stays for the objects that
// the file gives no UID and for those made while the document is open.
constexpr int64_t kMinUid = 2;
constexpr int64_t kMaxUid = 0x7FFFFFFF;
// How many levels below its top-level link a link may sit (its chain of parents).
constexpr int kMaxLinkNesting = 16;

struct Sides {
  double top = 0, bottom = 0, inside = 0, outside = 0;
  friend bool operator==(const Sides&, const Sides&) = default;
};

enum class Orientation { kPortrait, kLandscape };
enum class PageNaming { kSection, kAbsolute };
// The space transparent objects are blended in (ITransparencyPrefs).
enum class BlendingSpace { kCMYK, kRGB };
enum class Unit { kPoints, kPicas, kInches, kMillimeters, kCentimeters };
enum class ColorModel { kCMYK, kRGB, kLab, kGray };
// What a swatch is: a colour of a model (process or spot), the registration colour (every ink), a
// mixed ink (process values and spot inks at tints), a gradient of colour stops.
enum class SwatchKind { kColor, kRegistration, kMixedInk, kGradient };
enum class GradientType { kLinear, kRadial };
enum class NumberStyle { kArabic, kUpperRoman, kLowerRoman, kUpperLetters, kLowerLetters };
enum class ItemKind {
  kRectangle,
  kOval,
  kPolygon,
  kLine,
  kGroup,
  kTextFrame,
  kGraphicFrame,
  kImage,
  kPDF,
  kEPS
};
enum class BlendMode {
  kNormal,
  kMultiply,
  kScreen,
  kOverlay,
  kSoftLight,
  kHardLight,
  kColorDodge,
  kColorBurn,
  kDarken,
  kLighten,
  kDifference,
  kExclusion,
  kHue,
  kSaturation,
  kColor,
  kLuminosity
};
// What a media item plays (IMediaContent's kinds, in this order).
enum class MediaKind { kVideo, kStreamingVideo, kAudio, kMovie, kAnimationMovie, kStreamingAudio };

struct Media {
  MediaKind kind = MediaKind::kVideo;
  // The file is in a format current interactive exports no longer play.
  bool legacyFormat = false;
  friend bool operator==(const Media&, const Media&) = default;
};

enum class UrlState { kUnknown, kNormal, kModified, kMissing, kInaccessible };

struct Preferences {
  double pageWidth = 612, pageHeight = 792;
  // Given or, when the file does not say, taken from the page size (wider than tall: landscape).
  Orientation orientation = Orientation::kPortrait;
  bool facingPages = false;
  Sides bleed, slug;
  PageNaming pageNaming = PageNaming::kSection;
  // The overridden document preference (IOverriddenDocPrefs), written only when not 0 and false.
  int32_t overriddenMode = 0;
  bool overriddenFlag = false;
  BlendingSpace blendingSpace = BlendingSpace::kCMYK;
  // Spot colours are shown and converted by their inks' standard Lab values rather than by each
  // spot swatch's own colour (ISpotColorPrefs).
  bool spotLabValues = false;
  friend bool operator==(const Preferences&, const Preferences&) = default;
};

struct Units {
  Unit horizontal = Unit::kPoints, vertical = Unit::kPoints;
  Unit textSize = Unit::kPoints, stroke = Unit::kPoints;
  friend bool operator==(const Units&, const Units&) = default;
};

struct Swatch {
  std::string name;
  ColorModel model = ColorModel::kCMYK;
  std::vector<double> values;
  // A spot swatch prints on its own ink, named as the swatch.
  bool spot = false;
  uint32_t uid = 0;
  SwatchKind kind = SwatchKind::kColor;
  // Mixed inks: the spot inks by name with their tints (0-100); `values` holds the CMYK part.
  struct InkPart {
    std::string ink;
    double tint = 100;
    friend bool operator==(const InkPart&, const InkPart&) = default;
  };
  std::vector<InkPart> mixedInks;
  // Gradients: the stops, each a colour swatch by name at a position (0-100) and tint (0-100).
  struct Stop {
    std::string swatch;
    double position = 0, tint = 100;
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  GradientType gradientType = GradientType::kLinear;
  std::vector<Stop> stops;
  friend bool operator==(const Swatch&, const Swatch&) = default;
};

struct Layer {
  std::string name;
  bool visible = true, printable = true, locked = false;
  uint32_t uid = 0;
  friend bool operator==(const Layer&, const Layer&) = default;
};

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Inner to parent: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};

struct Item {
  uint32_t uid = 0;
  ItemKind kind = ItemKind::kRectangle;
  std::string name;
  // Top-level items only; nested items live on their group's layer. Empty means the first layer.
  std::string layer;
  Rect bounds;
  Matrix transform;
  std::string fill, stroke;  // swatch names; empty for none
  double fillTint = 100, strokeTint = 100, strokeWeight = 1;
  // The gaps of a dashed or striped stroke overprint as well.
  bool overprintFill = false, overprintStroke = false, overprintGap = false;
  double opacity = 100;
  BlendMode blendMode = BlendMode::kNormal;
  bool nonPrinting = false, hidden = false;
  // Groups: the children knock one another out instead of compositing.
  bool knockout = false;
  // Interactive elements: a button, a multi-state object, a form field, an animation, media.
  bool button = false, multiState = false, formField = false, animated = false;
  std::optional<Media> media;
  std::vector<Item> children;
  std::string link;   // placed graphics: the link's id
  std::string story;  // text frames: the story's id, empty for an empty frame
  TextFrame textFrame;  // text frames: columns, insets, place in the story's thread
  // Placed graphics: the inks the graphic prints with (its own colours; fills and strokes add theirs).
  std::vector<std::string> inks;
  friend bool operator==(const Item&, const Item&) = default;
};

struct Section {
  std::string prefix;
  int start = 1;
  NumberStyle style = NumberStyle::kArabic;
  friend bool operator==(const Section&, const Section&) = default;
};

struct Page {
  uint32_t uid = 0;
  std::string master;                   // empty: no master
  std::optional<double> width, height;  // both or neither; the document's size otherwise
  std::optional<Section> section;       // a new section starts at this page
  friend bool operator==(const Page&, const Page&) = default;
};

struct Spread {
  uint32_t uid = 0;
  std::vector<Page> pages;
  std::vector<Item> items;
  // The UIDs of the spread's layers, one per document layer in layer order; empty when not kept.
  std::vector<uint32_t> layerUids;
  friend bool operator==(const Spread&, const Spread&) = default;
};

struct MasterSpread {
  uint32_t uid = 0;
  std::string name;     // e.g. "A-Master"
  std::string prefix;   // e.g. "A"
  std::string basedOn;  // another master's name, or empty
  std::vector<Page> pages;
  std::vector<Item> items;
  std::vector<uint32_t> layerUids;
  friend bool operator==(const MasterSpread&, const MasterSpread&) = default;
};

// Facts about a linked file's content that the document states (until they are read from the file).
struct LinkFacts {
  std::optional<int32_t> pixelWidth, pixelHeight, bitsPerChannel, spotCount, pageCount;
  std::optional<std::string> colorSpace;  // "Gray", "RGB", "CMYK", "Lab" or "Indexed"
  std::optional<double> ppiX, ppiY;
  std::optional<std::string> iccProfile;  // the description of the embedded profile
  std::vector<std::string> neededFonts, suppliedFonts;
  friend bool operator==(const LinkFacts&, const LinkFacts&) = default;
};

struct Link {
  std::string id;
  uint32_t uid = 0;
  std::string path;  // a file, relative to the document's folder or absolute
  std::string url;   // or a URL (exactly one of the two)
  // What the document recorded of the file when it was placed (seconds since 1970, UTC).
  std::optional<int64_t> size;
  std::optional<int64_t> modified;
  bool embedded = false;
  // URL links: the state the document records (nothing is fetched).
  UrlState urlState = UrlState::kUnknown;
  std::string parent;  // the id of the link this one belongs to (a file placed inside another)
  LinkFacts facts;
  hostplaced::Placement placement;  // how the document places the file (PlacementFile.h)
  friend bool operator==(const Link&, const Link&) = default;
};

struct Font {
  std::string family, style;
  bool missing = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// One persistent implementation's ReadWrite stream, kept as it was written.
struct StreamImage {
  uint32_t impl = 0;
  std::vector<uint8_t> data;
  friend bool operator==(const StreamImage&, const StreamImage&) = default;
};

// A boss of a class the document model does not know (the plug-in's embedded profiles, options ...).
struct ForeignBoss {
  uint32_t uid = 0;
  uint32_t cls = 0;
  std::vector<StreamImage> images;
  friend bool operator==(const ForeignBoss&, const ForeignBoss&) = default;
};

// The version of one plug-in's data the file was written with.
struct PlugInVersion {
  uint32_t plugin = 0;
  int32_t major = 0;
  int32_t minor = 0;
  friend bool operator==(const PlugInVersion&, const PlugInVersion&) = default;
};

// Implementations added onto a host object (the document, its workspace or any object by UID).
struct AddInData {
  enum class Target { kDocument, kWorkspace, kUID };
  Target target = Target::kDocument;
  uint32_t uid = 0;  // for kUID
  std::vector<StreamImage> images;
  friend bool operator==(const AddInData&, const AddInData&) = default;
};

struct DocumentFile {
  std::string name;
  uint32_t uid = 0, workspaceUid = 0;
  Preferences preferences;
  Units units;
  std::vector<std::string> inks;  // spot inks besides those of spot swatches
  std::map<std::string, uint32_t> inkUids;  // UIDs of inks by name, when kept
  std::vector<Swatch> swatches;
  std::vector<Layer> layers;
  std::vector<MasterSpread> masters;
  std::vector<Spread> spreads;
  std::vector<Link> links;
  std::vector<Font> fonts;
  // Stories, styles, conditions and text variables (TextFile.h).
  TextContent text;
  std::vector<ForeignBoss> foreign;
  std::vector<AddInData> addIns;
  // By increasing plug-in ID, one per plug-in.
  std::vector<PlugInVersion> plugInVersions;
  PrintSettings printSettings;
  hostplaced::WorkingProfileFiles colorSettings;  // the working profiles' files (PlacementFile.h)
  friend bool operator==(const DocumentFile&, const DocumentFile&) = default;
};

struct [[nodiscard]] ParseResult {
  bool ok = false;
  // On failure: "<JSON pointer>: <fault>", e.g. "/spreads/1/items/3/fill: expected a swatch name, got 12".
  std::string message;
};

// Reads and checks a whole file. On failure `out` is left as a default DocumentFile. `readableAfter`:
// how many bytes after the text may be read (FileReader::kReadSlack for a file read by ReadWhole);
// with enough of them the text is read where it lies instead of being copied first.
ParseResult ParseDocumentFile(std::string_view text, DocumentFile* out, size_t readableAfter = 0);
// The file's text; reading it back gives an equal DocumentFile.
std::string WriteDocumentFile(const DocumentFile& doc);

// The four process inks, in this order.
const std::vector<std::string>& ProcessInkNames();

// Names used in the file for the enumerations (the writer and the summary use them too).
std::string_view ItemKindName(ItemKind kind);
std::string_view BlendModeName(BlendMode mode);
std::string_view UnitName(Unit unit);
std::string_view ColorModelName(ColorModel model);

std::string EncodeBase64(const std::vector<uint8_t>& bytes);
// False when the text is not canonical base64 (padding, alphabet, length).
bool DecodeBase64(std::string_view text, std::vector<uint8_t>* out);

}  // namespace qdoc
