// The placed-file readers that need the heavy libraries are host modules (base/HostModule.h): the PDF
// reader and the PDF content interpreter in libquillhost-pdf.so, which alone links qpdf (and,
// through it, its crypto and text libraries), and the raster readers in libquillhost-image.so, which
// alone links libtiff (with its codecs), libjpeg and libpng. The host's own definitions of the
// readers' functions (PlacedModules.cpp) forward to the module's through its table of entries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/HostModule.h"
#include "placed/PdfContent.h"
#include "placed/PlacedFacts.h"

namespace hostplaced {

struct PdfModuleEntries {
  static constexpr char kFileName[] = "libquillhost-pdf.so";
  static constexpr char kEntryPoint[] = "QuillHostPdfModuleEntries";
  static constexpr char kWhat[] = "the PDF reader";
  uint32 version = hostbase::kHostModulesVersion;
  std::optional<PdfFacts> (*readPdfFacts)(const std::vector<uint8>& bytes, std::string* reason) = nullptr;
  pdf::PageResult (*interpretPage)(const std::vector<uint8>& bytes, int32 pageIndex,
                                   const pdf::Options& options, pdf::MarkSink& sink) = nullptr;
  bool Complete() const { return readPdfFacts && interpretPage; }
};

struct ImageModuleEntries {
  static constexpr char kFileName[] = "libquillhost-image.so";
  static constexpr char kEntryPoint[] = "QuillHostImageModuleEntries";
  static constexpr char kWhat[] = "the image reader";
  uint32 version = hostbase::kHostModulesVersion;
  std::optional<ImageFacts> (*readImageFacts)(const std::vector<uint8>& bytes, std::string* reason) = nullptr;
  std::optional<Raster> (*decodeImage)(const std::vector<uint8>& bytes, std::string* reason) = nullptr;
  bool (*canDecode)(const ImageFacts& facts, uint64 fileBytes, std::string* reason) = nullptr;
  bool Complete() const { return readImageFacts && decodeImage && canDecode; }
};

}  // namespace hostplaced

// What each module exports, and all it exports.
extern "C" {
using QuillHostPdfModuleEntriesFn = const hostplaced::PdfModuleEntries* (*)();
using QuillHostImageModuleEntriesFn = const hostplaced::ImageModuleEntries* (*)();
}
