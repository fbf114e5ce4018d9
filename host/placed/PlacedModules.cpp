// The host's side of the PDF module (PdfModule.h): the reader's and the interpreter's functions,
// defined here as forwarders to the module, which is opened from the host library's own folder the
// first time one of them is called. The definitions are weak: a program built from the reader's own
// sources (the fuzz targets) takes those instead.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "placed/PdfModule.h"

namespace hostplaced {
namespace {

struct OpenedModule {
  const PdfModuleEntries* entries = nullptr;
  std::string reason;  // why it could not be opened
};

const OpenedModule& Module() {
  static const OpenedModule opened = [] {
    OpenedModule m;
    // Beside the host library itself, never through a search path the environment could change.
    Dl_info self{};
    if (!::dladdr(reinterpret_cast<const void*>(&Module), &self) || !self.dli_fname) {
      m.reason = "the PDF reader could not be loaded: the host library's folder is unknown";
      return m;
    }
    const std::filesystem::path path =
        std::filesystem::path(self.dli_fname).parent_path() / kPdfModuleFileName;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* error = ::dlerror();
      m.reason = std::string("the PDF reader could not be loaded: ") + (error ? error : path.string());
      return m;
    }
    // Never closed: what the module made (recordings, results) may outlive any one call.
    auto entry = reinterpret_cast<QuillHostPdfModuleEntriesFn>(::dlsym(handle, kPdfModuleEntryPoint));
    const PdfModuleEntries* entries = entry ? entry() : nullptr;
    if (!entries || entries->version != kPdfModuleVersion || !entries->readPdfFacts ||
        !entries->interpretPage) {
      m.reason = "the PDF reader could not be loaded: " + path.string() + " is not this host's PDF module";
      return m;
    }
    m.entries = entries;
    return m;
  }();
  return opened;
}

}  // namespace

__attribute__((weak)) std::optional<PdfFacts> ReadPdfFacts(const std::vector<uint8>& bytes,
                                                           std::string* reason) {
  const OpenedModule& m = Module();
  if (!m.entries) {
    if (reason) *reason = m.reason;
    return std::nullopt;
  }
  return m.entries->readPdfFacts(bytes, reason);
}

namespace pdf {

__attribute__((weak)) PageResult InterpretPage(const std::vector<uint8>& bytes, int32 pageIndex,
                                               const Options& options, MarkSink& sink) {
  const OpenedModule& m = Module();
  if (!m.entries) {
    PageResult result;
    result.reason = m.reason;
    return result;
  }
  return m.entries->interpretPage(bytes, pageIndex, options, sink);
}

}  // namespace pdf
}  // namespace hostplaced
