// The host's side of the placed-file modules (PlacedModules.h): the readers' functions, defined here
// as forwarders to a module, which is opened from the host library's own folder the first time one of
// them is called. The definitions are weak: a program built from the readers' own sources (the fuzz
// targets) takes those instead.
#include "placed/PlacedModules.h"

#include <dlfcn.h>

#include <filesystem>

namespace hostplaced {
namespace {

template <typename Entries>
struct OpenedModule {
  const Entries* entries = nullptr;
  std::string reason;  // why it could not be opened
};

int gSelf;  // an address inside the host library

template <typename Entries>
OpenedModule<Entries> Open() {
  OpenedModule<Entries> m;
  const std::string cannot = std::string(Entries::kWhat) + " could not be loaded: ";
  // Beside the host library itself, never through a search path the environment could change.
  Dl_info self{};
  if (!::dladdr(&gSelf, &self) || !self.dli_fname) {
    m.reason = cannot + "the host library's folder is unknown";
    return m;
  }
  const std::filesystem::path path = std::filesystem::path(self.dli_fname).parent_path() / Entries::kFileName;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    m.reason = cannot + (error ? std::string(error) : path.string());
    return m;
  }
  // Never closed: what the module made (recordings, results) may outlive any one call.
  using EntriesFn = const Entries* (*)();
  auto entry = reinterpret_cast<EntriesFn>(::dlsym(handle, Entries::kEntryPoint));
  const Entries* entries = entry ? entry() : nullptr;
  if (!entries || entries->version != kPlacedModulesVersion || !entries->Complete()) {
    m.reason = cannot + path.string() + " is not a module of this host";
    return m;
  }
  m.entries = entries;
  return m;
}

template <typename Entries>
const OpenedModule<Entries>& Module() {
  static const OpenedModule<Entries> opened = Open<Entries>();
  return opened;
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
