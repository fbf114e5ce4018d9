// The image module's table of entries (PlacedModules.h).
#include "placed/PlacedModules.h"

// C linkage keeps the symbol name unmangled and default visibility exports it, so the function can
// be looked up by name.
extern "C" __attribute__((visibility("default"))) const hostplaced::ImageModuleEntries*
QuillHostImageModuleEntries() {
  using namespace hostplaced;
  // Built once, on the first call, and static, so the returned pointer stays valid after the call
  // and callers must not free it.
  static const ImageModuleEntries entries{
      .version = hostbase::kHostModulesVersion,
      .readImageFacts = [](const std::vector<uint8>& bytes,
                           std::string* reason) { return ReadImageFacts(bytes, reason); },
      .decodeImage = [](const std::vector<uint8>& bytes,
                        std::string* reason) { return DecodeImage(bytes, reason); },
      .canDecode = [](const ImageFacts& facts, uint64 fileBytes,
                      std::string* reason) { return CanDecode(facts, fileBytes, reason); },
  };
  return &entries;
}
