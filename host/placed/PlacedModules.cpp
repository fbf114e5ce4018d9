// The host's side of the placed-file modules (PlacedModules.h): the readers' functions, defined here
// as forwarders to a module, which is opened the first time one of them is called. The definitions are weak:
// a program built from the readers' own sources (the fuzz targets) takes those instead.
#include "placed/PlacedModules.h"

namespace hostplaced {
namespace {

// Calls the module's entry with its table; when the module cannot be opened, says why in `reason`
// and gives `failed`.
template <typename Entries, typename Result, typename Call>
Result Forward(std::string* reason, Result failed, Call call) {
  const auto& m = hostbase::OpenedModule<Entries>::Get();
  if (!m.entries) {
    if (reason) *reason = m.reason;
    return failed;
  }
  return call(*m.entries);
}

}  // namespace

__attribute__((weak)) std::optional<PdfFacts> ReadPdfFacts(const std::vector<uint8>& bytes,
                                                           std::string* reason) {
  return Forward<PdfModuleEntries>(reason, std::optional<PdfFacts>(),
                                   [&](const PdfModuleEntries& e) { return e.readPdfFacts(bytes, reason); });
}

__attribute__((weak)) std::optional<ImageFacts> ReadImageFacts(const std::vector<uint8>& bytes,
                                                               std::string* reason) {
  return Forward<ImageModuleEntries>(reason, std::optional<ImageFacts>(), [&](const ImageModuleEntries& e) {
    return e.readImageFacts(bytes, reason);
  });
}

__attribute__((weak)) std::optional<Raster> DecodeImage(const std::vector<uint8>& bytes,
                                                        std::string* reason) {
  return Forward<ImageModuleEntries>(reason, std::optional<Raster>(), [&](const ImageModuleEntries& e) {
    return e.decodeImage(bytes, reason);
  });
}

__attribute__((weak)) bool CanDecode(const ImageFacts& facts, uint64 fileBytes, std::string* reason) {
  return Forward<ImageModuleEntries>(
      reason, false, [&](const ImageModuleEntries& e) { return e.canDecode(facts, fileBytes, reason); });
}

namespace pdf {

__attribute__((weak)) PageResult InterpretPage(const std::vector<uint8>& bytes, int32 pageIndex,
                                               const Options& options, MarkSink& sink) {
  const auto& m = hostbase::OpenedModule<PdfModuleEntries>::Get();
  if (!m.entries) {
    PageResult result;
    result.reason = m.reason;
    return result;
  }
  return m.entries->interpretPage(bytes, pageIndex, options, sink);
}

}  // namespace pdf
}  // namespace hostplaced
