// Addresses to files and back, and a linked file resolved against a document's folder (utilities boss).
#include <filesystem>

#include "host/FileReader.h"
#include "host/HostIDs.h"
#include "host/IURIUtils.h"
#include "kernel/Kernel.h"

namespace {

constexpr ImplementationID kURIUtilsImpl{70554};
constexpr ImplementationID kRelativeFileUtilsImpl{70555};
// The folder a package keeps its linked files in.
constexpr const char* kLinksFolder = "Links";

class URIUtils : public CQRUnknown<IURIUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  // On failure `out` is left as it was; it may be null when only the answer matters.
  bool16 URIToFile(const URI& uri, QLFile* out) const override {
    std::optional<std::filesystem::path> p = uri.ToFile();
    if (!p) return kFalse;
    if (out) *out = QLFile(*p);
    return kTrue;
  }
  // Relative paths are refused up front, because URI::FromFile would answer them with an empty URI
  // and the caller would see kTrue.
  bool16 FileToURI(const QLFile& file, URI* out) const override {
    if (file.IsEmpty() || !file.GetPath().is_absolute()) return kFalse;
    if (out) *out = URI::FromFile(file.GetPath());
    return kTrue;
  }
};

class RelativeFileUtils : public CQRUnknown<IRelativeFileUtils> {
 public:
  using CQRUnknown::CQRUnknown;
  // Tries the recorded path first, then the base file's folder, then the Links folder there. With
  // base "/docs/a" and linked "/old/p.png" the order is "/old/p.png", "/docs/p.png",
  // "/docs/Links/p.png".
  bool16 ResolveRelativeFile(const QLFile& base, const QLFile& linked, QLFile* out) const override {
    if (linked.IsEmpty()) return kFalse;
    std::vector<std::filesystem::path> candidates{linked.GetPath()};
    const std::filesystem::path name = linked.GetPath().filename();
    // A path ending in a separator has no file name, and joining an empty name would just give the
    // folder back.
    if (!base.IsEmpty() && !name.empty()) {
      const std::filesystem::path folder = base.GetPath().parent_path();
      candidates.push_back(folder / name);
      candidates.push_back(folder / kLinksFolder / name);
    }
    for (const std::filesystem::path& c : candidates) {
      // The first regular file wins; a folder of the same name is passed over.
      if (!FileReader::IsRegularFile(c)) continue;
      if (out) *out = QLFile(c);
      return kTrue;
    }
    return kFalse;
  }
};

void DefineURIUtils(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<URIUtils>(kURIUtilsImpl, "kURIUtilsImpl"));
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<RelativeFileUtils>(kRelativeFileUtilsImpl, "kRelativeFileUtilsImpl"));
  // Adds both interfaces to the existing utilities boss instead of defining a class. The IDs must
  // match the implementations pushed above.
  set.addIns.push_back({hostkernel::ClassRef(kUtilsBoss),
                        {{kURIUtilsIID, kURIUtilsImpl}, {kRelativeFileUtilsIID, kRelativeFileUtilsImpl}}});
}

const hostkernel::HostDefinitions gURIUtilsDefinitions{"link-uris", &DefineURIUtils};

}  // namespace
