#include "base/HostModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace hostbase {
namespace {
int gSelf;  // an address inside the host library
}  // namespace

const void* OpenHostModule(const char* fileName, const char* entryPoint, const char* what,
                           std::string* reason) {
  const std::string cannot = std::string(what) + " could not be loaded: ";
  Dl_info self{};
  if (!::dladdr(&gSelf, &self) || !self.dli_fname) {
    *reason = cannot + "the host library's folder is unknown";
    return nullptr;
  }
  const std::filesystem::path path = std::filesystem::path(self.dli_fname).parent_path() / fileName;
  // Functions bound when first called, as for the libraries loaded at start: a module is linked with
  // no undefined symbols, and binding the whole of qpdf or libtiff up front costs what the module saves.
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    *reason = cannot + (error ? std::string(error) : path.string());
    return nullptr;
  }
  using EntriesFn = const void* (*)();
  auto entry = reinterpret_cast<EntriesFn>(::dlsym(handle, entryPoint));
  const void* entries = entry ? entry() : nullptr;
  if (!entries) *reason = cannot + path.string() + " is not a module of this host";
  return entries;
}

}  // namespace hostbase
