// `quill draw FILE --page N --out FILE.png`: renders one page of a document through the recording
// that preflight reads, so a person can look at what preflight sees.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Command.h"
#include "ExitStatus.h"
#include "document/DocumentModel.h"
#include "draw/PageRender.h"
#include "host/FileReader.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"

namespace quill {
namespace {

// A page number from 1; 0 when the text is none.
int32 PageNumber(const std::string& text) {
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  return int32(std::strtol(text.c_str(), nullptr, 10));
}

int RunDraw(Invocation& call) {
  std::string file, out, page = "1";
  for (size_t i = 0; i < call.args.size(); ++i) {
    const std::string& a = call.args[i];
    if (a == "--page" || a == "--out") {
      if (i + 1 >= call.args.size()) return UsageError(call, "draw", a + " needs a value");
      (a == "--page" ? page : out) = call.args[++i];
    } else if (a.rfind("--page=", 0) == 0) {
      page = a.substr(7);
    } else if (a.rfind("--out=", 0) == 0) {
      out = a.substr(6);
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError(call, "draw", "unknown option " + FileReader::EscapeForDisplay(a));
    } else if (file.empty()) {
      file = a;
    } else {
      return UsageError(call, "draw", "draw takes one document file");
    }
  }
  if (file.empty()) return UsageError(call, "draw", "draw needs a document file");
  if (out.empty()) return UsageError(call, "draw", "draw needs --out FILE.png");
  const int32 number = PageNumber(page);
  if (number < 1) return UsageError(call, "draw", "--page needs a page number from 1");

  IDocument* opened = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(std::filesystem::path(file)), hostdoc::OpenMode::kNormal, &opened);
  InterfacePtr<IDocument> document(opened);
  if (!st.ok() || !document) {
    std::fprintf(call.err, "quill: %s\n", st.message.c_str());
    return kExitInput;
  }
  struct Closer {
    IDocument* doc;
    ~Closer() { (void)hostdoc::CloseDocument(doc); }
  } closer{document.get()};

  const hostdraw::PageRenderResult r = hostdraw::RenderPageToPNG(document->GetDocDataBase(), number - 1, out);
  if (!r.ok) {
    std::fprintf(call.err, "quill: %s\n", FileReader::EscapeForDisplay(r.message).c_str());
    return kExitInput;
  }
  std::fprintf(call.out, "%s: page %d, %d x %d pixels, %llu marks\n", FileReader::EscapeForDisplay(out).c_str(),
               int(number), int(r.width), int(r.height), static_cast<unsigned long long>(r.marks));
  return kExitOk;
}

const CommandRegistration gDraw{{"draw", "FILE --page N --out FILE.png",
                                 "render a page as preflight's drawing sees it, to a PNG", NeedsHost::kYes, &RunDraw}};

}  // namespace
}  // namespace quill
