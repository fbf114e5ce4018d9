// The resource of a link: the file or URL it points at, where it is, whether it can be reached, and
// the facts of its content: read from the file itself (host/placed), or, when the file is not there,
// the last facts the document knew of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/IQRUnknown.h"
#include "host/QLFile.h"
#include "host/URI.h"
#include "host/WideString.h"

// Facts about a linked file's content that a document may state (pixel size, colour, resolution, the
// fonts a placed PDF or EPS needs or carries). Absent values are unknown.
struct LinkResourceFacts {
  std::optional<int32> pixelWidth;
  std::optional<int32> pixelHeight;
  std::optional<int32> bitsPerChannel;
  // "Gray", "RGB", "CMYK", "Lab" or "Indexed".
  std::optional<std::string> colorSpace;
  std::optional<double> ppiX;
  std::optional<double> ppiY;
  // The description of the file's embedded ICC profile.
  std::optional<std::string> iccProfile;
  std::optional<int32> spotCount;
  std::optional<int32> pageCount;
  // Fonts that a placed PDF or EPS uses and does not carry, and the fonts it carries inside.
  std::vector<std::string> neededFonts;
  std::vector<std::string> suppliedFonts;

  friend bool operator==(const LinkResourceFacts&, const LinkResourceFacts&) = default;
};

class QUILL_HOST_API ILinkResource : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{35901};

  // How the resource is reached. Embedded content is kept in the document and never reported.
  enum AccessKind : int32 {
    kFileAccess = 0,
    kURLAccess = 1,
    kEmbeddedAccess = 2,
  };

  enum State : int32 {
    kAvailable = 0,
    // The file does not exist (or is not a regular file), or the document says the URL is gone.
    kMissing = 1,
    // Not known yet: a URL whose state the document does not record. Nothing is fetched, so a check
    // leaves it unknown.
    kUnknown = 2,
    // The address cannot be turned into a file: a relative path in a document that was never saved.
    kUnresolvable = 3,
    // The document records the URL as not reachable.
    kInaccessible = 4,
  };

  virtual AccessKind GetAccessKind() const = 0;
  // Read from the file system at every call for file resources; the recorded state for URLs.
  virtual State GetState() const = 0;

  // With shortName true, the file's name ("photo.png") or the URL; with false, the full path of the
  // file (resolved) or the URL. Embedded content answers an empty name.
  virtual WideString GetName(bool16 shortName) const = 0;
  // The resolved address: the file URI of the absolute path, or the URL. Empty when unresolvable.
  virtual URI GetURI() const = 0;
  // The path as the document writes it (relative to the document's folder, or absolute), or the URL.
  virtual std::string GetPathAsWritten() const = 0;
  // The resolved file; false (and `out` untouched) for URLs, embedded content and unresolvable paths.
  // The file need not exist.
  virtual bool16 GetFile(QLFile* out) const = 0;

  // The file-type text: "PNG", "TIFF", "JPEG", "GIF", "Portable Document Format", "Encapsulated
  // PostScript", "Quillane Document", "Text", "Rich Text Format", or empty when unknown. Taken from
  // the file's first bytes when it can be read, else from the name's extension.
  virtual WideString GetFileType() const = 0;

  // The file's current modification time (seconds since 1970 UTC) and size; -1 when it cannot be read.
  virtual int64 GetFileTime() const = 0;
  virtual int64 GetFileSize() const = 0;

  // What the document file states of the content (its "facts"), as loaded.
  virtual const LinkResourceFacts& GetStatedFacts() const = 0;

  // Where the facts of GetFileFacts come from.
  enum FactsSource : int32 {
    // Read from the file as it is now (a replaced file, another size or time, is read again).
    kFactsFromFile = 0,
    // The file is not there (or the resource is a URL or embedded content): the facts the
    // document states, the last it knew.
    kFactsStated = 1,
    // Something is there that cannot be read: a folder, a FIFO or a device, a file cut short or
    // damaged, a format the host does not read. GetUnreadableReason says why; the facts are the
    // document's.
    kFactsUnreadable = 2,
  };
  // The facts of the content. From the file: pixel size, bits per channel, colour space, the
  // resolution the file states and its embedded profile's description for images; page count, spot
  // colours and fonts (needed: not embedded; supplied: embedded) for PDFs; fonts and custom colours
  // for EPS files.
  virtual FactsSource GetFileFacts(LinkResourceFacts* out) const = 0;
  // Why the file cannot be read ("is a FIFO", "not a readable PDF file: ..."); empty when it reads,
  // when it is simply not there, and for URLs and embedded content.
  virtual WideString GetUnreadableReason() const = 0;
};
constexpr IID kLinkResourceIID = ILinkResource::kDefaultIID;
