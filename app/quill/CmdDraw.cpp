// `quill draw FILE --page N --out FILE.png`: renders one page of a document through the recording
// that preflight reads, so a person can look at what preflight sees.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "OpenedFiles.h"
#include "document/DocumentModel.h"
#include "draw/PageRender.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"

namespace quill {
namespace {

// These two names are the keys RunDraw passes to parsed.Value(), so a renamed option has to change
// in both places.
constexpr OptionSpec kDrawOptions[] = {{"--page", "a page number"}, {"--out", "a PNG file"}};

// A page number from 1; 0 when the text is none.
int32 PageNumber(const std::string& text) {
  // Nine digits at most keeps the value within int32: 999999999 fits, while a ten-digit number
  // such as 3000000000 would not.
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text) {
    // Signs, spaces and decimal points are refused as well, so "-3" and "+3" give 0, while "007"
    // gives 7.
    if (c < '0' || c > '9') return 0;
  }
  return int32(std::strtol(text.c_str(), nullptr, 10));
}

// Option mistakes are reported before the document is opened. Reading operands[0] relies on the
// registration's minOperands of 1.
int RunDraw(Invocation& call) {
  const std::string& file = call.parsed.operands[0];
  const std::string* out = call.parsed.Value("--out");
  const std::string* page = call.parsed.Value("--page");
  if (!out) return UsageError(call, "draw", "draw needs --out FILE.png");
  // Without --page the first page is drawn. Text that is no number and the number 0 both arrive as
  // 0 and are refused by the next test.
  const int32 number = page ? PageNumber(*page) : 1;
  if (number < 1) return UsageError(call, "draw", "--page needs a page number from 1");
  if (IsBookFile(file)) return UsageError(call, "draw", "draw takes a document, not a book");
  if (!CheckInputFile(call, file)) return kExitInput;

  const OpenedDocument document(call, std::filesystem::path(file));
  if (!document) return kExitInput;

  // The user counts pages from 1 and the renderer from 0, so --page 3 passes 2. The line printed
  // on success shows the user's number again.
  const hostdraw::PageRenderResult r =
      hostdraw::RenderPageToPNG(document->GetDocDataBase(), number - 1, *out);
  if (!r.ok) {
    std::fprintf(call.err, "quill: %s\n", ShownMessage(r.message).c_str());
    return kExitInput;
  }
  std::fprintf(call.out, "%s: page %d, %d x %d pixels, %llu marks\n", Shown(*out).c_str(), int(number),
               int(r.width), int(r.height), static_cast<unsigned long long>(r.marks));
  return kExitOk;
}

const CommandRegistration gDraw{{.name = "draw",
                                 .usage = "FILE --page N --out FILE.png",
                                 .summary = "render a page as preflight's drawing sees it, to a PNG",
                                 .needsHost = NeedsHost::kYes,
                                 .run = &RunDraw,
                                 .options = kDrawOptions,
                                 .minOperands = 1,
                                 .maxOperands = 1,
                                 .tooFew = "draw needs a document file",
                                 .tooMany = "draw takes one document file"}};

}  // namespace
}  // namespace quill
