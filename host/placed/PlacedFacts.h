// Facts of placed files read from the files themselves: raster images (PNG, JPEG, TIFF), PDF, EPS
// and ICC colour profiles. Every reader takes its bytes through the host's one file reader, checks
// every size and count before it allocates, and turns a malformed file into a reason, never a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/FileReader.h"
#include "host/Types.h"

namespace hostplaced {

// Decoding a raster refuses more pixels than this (256 megapixels); the facts of a larger image are
// still read from its header.
inline constexpr uint64 kMaxDecodedPixels = uint64(256) << 20;
// Largest side a raster may declare at all.
inline constexpr uint32 kMaxImageSide = 1u << 20;

enum class ColorSpace : uint8 { kUnknown, kGray, kRGB, kCMYK, kLab, kIndexed };
const char* ColorSpaceName(ColorSpace cs);  // "Gray", "RGB", "CMYK", "Lab", "Indexed", ""

enum class FileKind : uint8 { kUnknown, kPNG, kJPEG, kTIFF, kPDF, kEPS };
// From the first bytes (a DOS EPS binary header counts as EPS).
FileKind SniffKind(const std::vector<uint8>& head);

// What lcms2 says of an ICC profile.
struct IccFacts {
  std::string description;
  uint32 deviceClass = 0;         // the ICC signature: 'mntr', 'prtr', 'scnr', 'spac', ...
  uint32 colorSpace = 0;          // 'RGB ', 'CMYK', 'GRAY', 'Lab ', ...
  std::string ClassName() const;  // "Display", "Output", "Input", "ColorSpace", "Abstract", "Link", ...
  std::string SpaceName() const;  // "RGB", "CMYK", "Gray", "Lab", ...
};
// Nullopt (with the reason) when the bytes are not a profile lcms2 accepts.
std::optional<IccFacts> ReadIccProfile(const std::vector<uint8>& bytes, std::string* reason);

struct ImageFacts {
  FileKind kind = FileKind::kUnknown;
  uint32 width = 0, height = 0;
  uint32 bitsPerComponent = 0;
  uint32 components = 0;  // colour components without alpha (indexed: 1)
  ColorSpace space = ColorSpace::kUnknown;
  bool alpha = false;
  // Pixels per inch the file states; nullopt when it states none (or only an aspect ratio).
  std::optional<double> ppiX, ppiY;
  std::vector<uint8> iccBytes;  // the embedded profile as stored
  std::optional<IccFacts> icc;  // and what lcms2 reads of it
  // Extra channels that are neither colour nor alpha (a TIFF's unspecified extra samples: spot
  // channels), and the bits of every sample in order (colour, alpha, extra).
  uint32 spotChannels = 0;
  std::vector<uint32> sampleBits;
};

// A decoded raster, interleaved, alpha last when present, at the file's own bits per component so
// that what is drawn of it keeps the file's depth: rows start on a byte, samples of fewer than 8 bits
// are packed from the high bit down, 16-bit samples stand high byte first. Indexed images, PNG
// transparency and what libtiff has to convert become 8-bit RGB (with alpha where there is some).
struct Raster {
  uint32 width = 0, height = 0;
  uint32 channels = 0;  // colour components + alpha
  uint32 bitsPerComponent = 8;  // 1, 2, 4, 8 or 16
  ColorSpace space = ColorSpace::kUnknown;
  bool alpha = false;
  std::vector<uint8> pixels;
  uint64 RowBytes() const { return (uint64(width) * channels * bitsPerComponent + 7) / 8; }
};

struct PdfFont {
  std::string baseName;   // without a subset prefix
  std::string subsetTag;  // "ABCDEF" of "ABCDEF+Name", empty when not a subset
  std::string subtype;    // "Type1", "TrueType", "Type0", "Type3", "MMType1", "CIDFontType0", ...
  bool embedded = false;
  // Written out rather than defaulted: the PDF reader also builds as C++17 (clang 14 cannot compile
  // qpdf's headers as C++20).
  friend bool operator==(const PdfFont& a, const PdfFont& b) {
    return a.baseName == b.baseName && a.subsetTag == b.subsetTag && a.subtype == b.subtype &&
           a.embedded == b.embedded;
  }
};

struct PdfLayer {
  std::string name;
  bool visibleByDefault = true;
};

struct PdfPageFacts {
  // Boxes as (x0, y0, x1, y1) in points, normalised so x0 <= x1 and y0 <= y1; the crop box defaults
  // to the media box, the others to the crop box.
  struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  Box mediaBox, cropBox, bleedBox, trimBox, artBox;
};

struct PdfFacts {
  std::string version;  // "1.4"
  uint32 pageCount = 0;
  std::vector<PdfPageFacts> pages;      // the first kMaxPdfPagesDescribed pages
  std::vector<PdfFont> fonts;           // every distinct font reached from the pages' resources
  std::vector<PdfLayer> layers;         // the optional-content groups, in the document's order
  std::vector<std::string> spotColors;  // separation and DeviceN colorant names, sorted, unique
  bool transparency = false;  // a soft mask, a transparency group, a blend mode or a constant alpha < 1
  bool encrypted = false;
  // Warnings qpdf recovered from (a damaged cross-reference table, a cycle in the page tree).
  uint32 warnings = 0;
};
inline constexpr uint32 kMaxPdfPagesDescribed = 10000;

struct EpsFacts {
  bool hasBoundingBox = false;
  double llx = 0, lly = 0, urx = 0, ury = 0;  // the high-resolution box when given
  std::vector<std::string> neededFonts;       // %%DocumentNeededResources / %%DocumentFonts
  std::vector<std::string> suppliedFonts;     // %%DocumentSuppliedResources font
  std::vector<std::string> processColors;     // "Cyan", "Magenta", "Yellow", "Black"
  std::vector<std::string> customColors;      // spot colours
  bool opi = false;                           // OPI comments (%ALDImageFileName, %%BeginOPI)
  int32 opiVersion = 13;                      // 13 for OPI 1.3 (%ALD...), 20 for %%BeginOPI: 2.0
  std::string opiImageFile;                   // the high-resolution image the OPI comment names
  std::vector<uint8> tiffPreview;             // the TIFF preview of a DOS EPS file, as stored
  std::string creator, title;
};

// The facts of any placed file; `reason` holds why it could not be read (then only `kind` may be
// set), and `fault` what the file reader said when the bytes could not be read at all.
struct PlacedFileFacts {
  FileKind kind = FileKind::kUnknown;
  std::optional<ImageFacts> image;
  std::optional<PdfFacts> pdf;
  std::optional<EpsFacts> eps;
  std::string reason;
  FileReader::Fault fault = FileReader::Fault::kNone;
  bool Readable() const { return reason.empty() && kind != FileKind::kUnknown; }
  // Nothing is there at all (rather than something that cannot be read).
  bool Missing() const { return fault == FileReader::Fault::kMissing; }
};

// Readers over bytes already read (the fuzz targets and the cache call these).
std::optional<ImageFacts> ReadImageFacts(const std::vector<uint8>& bytes, std::string* reason);
std::optional<Raster> DecodeImage(const std::vector<uint8>& bytes, std::string* reason);
// Whether DecodeImage would try the raster the facts declare (within kMaxDecodedPixels, and not far
// more pixels than a file of `fileBytes` can hold); the reason when not.
bool CanDecode(const ImageFacts& facts, uint64 fileBytes, std::string* reason);
std::optional<PdfFacts> ReadPdfFacts(const std::vector<uint8>& bytes, std::string* reason);
std::optional<EpsFacts> ReadEpsFacts(const std::vector<uint8>& bytes, std::string* reason);

// Reads a placed file through the host's reader (regular files only, kMaxPlacedFileBytes). A file
// the host could not draw is not readable either: a raster it will not decode (CanDecode), an EPS
// without a bounding box.
PlacedFileFacts ReadPlacedFile(const std::filesystem::path& path);

struct PdfPageDrawing;

// Facts, decoded rasters and interpreted PDF pages of placed files, kept per file and keyed by its
// size and time, so a document of 500 placements of one image reads and decodes it once, and a
// replaced file is read again.
class PlacedFileCache {
 public:
  static PlacedFileCache& Shared();
  // Nil facts never: a file that cannot be read answers facts with its reason.
  std::shared_ptr<const PlacedFileFacts> Facts(const std::filesystem::path& path);
  // The pixels of a raster image, or of an EPS file's TIFF preview; nil when there are none or they
  // cannot be decoded.
  std::shared_ptr<const Raster> Pixels(const std::filesystem::path& path);
  // A placed PDF's page (from 0) interpreted with the layer overrides; nil when the file is no
  // readable PDF. A file keeps at most kMaxPdfPagesKept pages (the oldest go first).
  std::shared_ptr<const PdfPageDrawing> PdfPage(const std::filesystem::path& path, int32 pageIndex,
                                                const std::map<std::string, bool>& layerOverrides);
  void Clear();
  // How many times a file was read, decoded and a PDF page interpreted (for tests and benchmarks).
  uint64 FactReads() const { return fFactReads; }
  uint64 Decodes() const { return fDecodes; }
  uint64 PageInterpretations() const { return fPages; }

  static constexpr size_t kMaxPdfPagesKept = 8;

 private:
  struct Entry;
  std::shared_ptr<Entry> Lookup(const std::filesystem::path& path);
  std::map<std::filesystem::path, std::shared_ptr<Entry>> fEntries;
  uint64 fFactReads = 0, fDecodes = 0, fPages = 0;
};

}  // namespace hostplaced
