// The attach hook. Linux has no process-attach callback with a module handle, so the record's own
// initialiser asks the dynamic loader which file holds an address inside this library.
#include "plugin/ResourceFile.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace preflight {
namespace {

// An address that certainly lies in this library, whether it is a module or linked into a program.
void AnchorInThisLibrary() {}

ResourceFileInfo MakeResourceFileInfo() {
  ResourceFileInfo info;
  info.file = FileContainingAddress(reinterpret_cast<const void*>(&AnchorInThisLibrary));
  return info;
}

const ResourceFileInfo gResourceFileInfo = MakeResourceFileInfo();

}  // namespace

QLFile FileContainingAddress(const void* address) {
  Dl_info where{};
  if (dladdr(address, &where) == 0 || where.dli_fname == nullptr || where.dli_fname[0] == '\0') return {};
  // The loader keeps the path as it was asked for; the current folder may change later, so the path
  // is made absolute now. No length limit: a cut path would name a file that does not exist.
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(where.dli_fname, ec);
  if (ec) return {};
  return QLFile(path.lexically_normal());
}

const ResourceFileInfo& PlugInResourceFile() { return gResourceFileInfo; }

}  // namespace preflight
