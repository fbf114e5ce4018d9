// The host's side of the placed-file modules (PlacedModules.h): the readers' functions, defined here
// as forwarders to a module, which is opened the first time one of them is called. The definitions are weak:
// a program built from the readers' own sources (the fuzz targets) takes those instead.
#include "placed/PlacedModules.h"

namespace hostplaced {
namespace {

template <typename Entries>
const hostbase::OpenedModule<Entries>& Module() {
  return hostbase::OpenedModule<Entries>::Get();
}

}  // namespace

__attribute__((weak)) std::optional<PdfFacts> ReadPdfFacts(const std::vector<uint8>& bytes,
                                                           std::string* reason) {
  const auto& m = Module<PdfModuleEntries>();
  if (!m.entries) {
    if (reason) *reason = m.reason;
    return std::nullopt;
  }
  return m.entries->readPdfFacts(bytes, reason);
}

__attribute__((weak)) std::optional<ImageFacts> ReadImageFacts(const std::vector<uint8>& bytes,
                                                               std::string* reason) {
  const auto& m = Module<ImageModuleEntries>();
  if (!m.entries) {
    if (reason) *reason = m.reason;
    return std::nullopt;
  }
  return m.entries->readImageFacts(bytes, reason);
}

__attribute__((weak)) std::optional<Raster> DecodeImage(const std::vector<uint8>& bytes,
                                                        std::string* reason) {
  const auto& m = Module<ImageModuleEntries>();
  if (!m.entries) {
    if (reason) *reason = m.reason;
    return std::nullopt;
  }
  return m.entries->decodeImage(bytes, reason);
}

__attribute__((weak)) bool CanDecode(const ImageFacts& facts, uint64 fileBytes, std::string* reason) {
  const auto& m = Module<ImageModuleEntries>();
  if (!m.entries) {
    if (reason) *reason = m.reason;
    return false;
  }
  return m.entries->canDecode(facts, fileBytes, reason);
}

namespace pdf {

__attribute__((weak)) PageResult InterpretPage(const std::vector<uint8>& bytes, int32 pageIndex,
                                               const Options& options, MarkSink& sink) {
  const auto& m = Module<PdfModuleEntries>();
  if (!m.entries) {
    PageResult result;
    result.reason = m.reason;
    return result;
  }
  return m.entries->interpretPage(bytes, pageIndex, options, sink);
}

}  // namespace pdf
}  // namespace hostplaced
