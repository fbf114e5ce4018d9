// Feeds arbitrary bytes to one placed-file reader: facts and, for rasters, decoding; or to the PDF
// content interpreter, whose marks are recorded (samples too) and summed up as a placed page's are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "placed/PdfPageDrawing.h"
#include "placed/PlacedFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8> bytes(data, data + size);
  std::string why;
#if defined(QUILL_FUZZ_IMAGE)
  (void)hostplaced::ReadImageFacts(bytes, &why);
  (void)hostplaced::DecodeImage(bytes, &why);
#elif defined(QUILL_FUZZ_PDF)
  (void)hostplaced::ReadPdfFacts(bytes, &why);
#elif defined(QUILL_FUZZ_PDFCONTENT)
  // The first page as the file has it, and the second with a layer turned on.
  (void)hostplaced::DrawPdfPage(bytes, 0, {});
  (void)hostplaced::DrawPdfPage(bytes, 1, {{"Notes", true}});
#elif defined(QUILL_FUZZ_EPS)
  (void)hostplaced::ReadEpsFacts(bytes, &why);
#endif
  return 0;
}
