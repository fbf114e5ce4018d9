// The attach hook's record of where the library lives.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/IPlugIn.h"
#include "plugin/ResourceFile.h"

namespace {

namespace fs = std::filesystem;

void FunctionInThisBinary() {}

TEST(ResourceFileTest, AddressInTheProgramNamesTheProgram) {
  // An address in this test binary gives the binary's absolute path.
  const QLFile file = preflight::FileContainingAddress(reinterpret_cast<const void*>(&FunctionInThisBinary));
  ASSERT_FALSE(file.IsEmpty());
  EXPECT_TRUE(file.GetPath().is_absolute());
  EXPECT_TRUE(fs::equivalent(file.GetPath(), "/proc/self/exe"));
}

TEST(ResourceFileTest, AddressInNoFileGivesAnEmptyFile) {
  // A stack address lies in no loaded file.
  int onTheStack = 0;
  EXPECT_TRUE(preflight::FileContainingAddress(&onTheStack).IsEmpty());
}

// Restores the current folder when the test ends.
class CurrentFolderGuard {
 public:
  CurrentFolderGuard() : fSaved(fs::current_path()) {}
  ~CurrentFolderGuard() { fs::current_path(fSaved); }

 private:
  fs::path fSaved;
};

TEST(ResourceFileTest, LongPathLoadedRelativelyIsRecordedWholeAndAbsolute) {
  // A library whose path is far longer than 260 units, loaded by a relative path, records its full
  // absolute path: a cut path would name a file that does not exist.
  const fs::path module = fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
  ASSERT_TRUE(fs::exists(module)) << module;

  const fs::path root = fs::temp_directory_path() / ("pf-resource-file-" + std::to_string(::getpid()));
  fs::path relative;
  for (int i = 0; i < 8; ++i)
    relative /= "a-folder-name-long-enough-to-push-the-path-well-past-the-old-limit-" + std::to_string(i);
  fs::create_directories(root / relative);
  fs::copy_file(module, root / relative / "libpreflight.so", fs::copy_options::overwrite_existing);
  const fs::path expected = root / relative / "libpreflight.so";
  ASSERT_GT(expected.string().size(), 500u);

  QLFile recorded;
  {
    CurrentFolderGuard guard;
    fs::current_path(root);
    void* handle = dlopen(("./" + (relative / "libpreflight.so").string()).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<GetPlugInFn>(dlsym(handle, kGetPlugInSymbol));
    ASSERT_NE(entry, nullptr);
    entry()->GetResourceFile(&recorded);
    dlclose(handle);
  }
  fs::remove_all(root);
  EXPECT_EQ(recorded.GetPath(), expected);
  EXPECT_TRUE(recorded.GetPath().is_absolute());
}

}  // namespace
