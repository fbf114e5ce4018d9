// The PDF module's table of entries (PlacedModules.h).
#include "placed/PlacedModules.h"

// Hands the host one constant table of the module's functions under an unmangled C name that
// symbol lookup can find. The table is a function-local static, so the pointer stays valid while
// the module is loaded and must not be freed.
extern "C" __attribute__((visibility("default"))) const hostplaced::PdfModuleEntries*
QuillHostPdfModuleEntries() {
  using namespace hostplaced;
  static const PdfModuleEntries entries{
      .version = hostbase::kHostModulesVersion,
      .readPdfFacts = [](const std::vector<uint8>& bytes,
                         std::string* reason) { return ReadPdfFacts(bytes, reason); },
      .interpretPage =
          [](const std::vector<uint8>& bytes, int32 pageIndex, const pdf::Options& options,
             pdf::MarkSink& sink) { return pdf::InterpretPage(bytes, pageIndex, options, sink); },
  };
  return &entries;
}
