// libFuzzer target for the .qdoc reader: any input is either refused with a message naming a place,
// or read into a document that writes back to a text reading to the same document.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/DocumentFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  qdoc::DocumentFile doc;
  qdoc::ParseResult r = qdoc::ParseDocumentFile(text, &doc);
  if (!r.ok) {
    if (r.message.empty() || r.message[0] != '/') std::abort();
    return 0;
  }
  std::string written = qdoc::WriteDocumentFile(doc);
  qdoc::DocumentFile again;
  if (!qdoc::ParseDocumentFile(written, &again).ok || !(again == doc)) std::abort();
  return 0;
}
