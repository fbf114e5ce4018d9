// Feeds arbitrary bytes to one placed-file reader: facts and, for rasters, decoding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "placed/PlacedFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8> bytes(data, data + size);
  std::string why;
#if defined(QUILL_FUZZ_IMAGE)
  (void)hostplaced::ReadImageFacts(bytes, &why);
  (void)hostplaced::DecodeImage(bytes, &why);
#elif defined(QUILL_FUZZ_PDF)
  (void)hostplaced::ReadPdfFacts(bytes, &why);
#elif defined(QUILL_FUZZ_EPS)
  (void)hostplaced::ReadEpsFacts(bytes, &why);
#endif
  return 0;
}
