// File types of linked files: the first bytes decide, the extension is the fall-back; special files
// are never opened and say why they cannot be used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>

#include "link/LinkFile.h"

namespace {

namespace fs = std::filesystem;

struct TypeCase {
  const char* name;
  std::string bytes;  // nothing written when empty
  const char* type;
};

class LinkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("quill-linkfile-" + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(LinkFileTest, TypeFromContentThenExtension) {
  // A file is judged by its signature; a file that cannot be read or has none by its extension.
  const TypeCase cases[] = {
      {"a.png", std::string("\x89PNG\r\n\x1a\n....", 12), "PNG"},
      {"b.dat", std::string("II*\0rest", 8), "TIFF"},
      {"c.dat", std::string("MM\0*rest", 8), "TIFF"},
      {"d.png", "%PDF-1.4\n", "Portable Document Format"},
      {"e.eps", "%!PS-Adobe-3.0 EPSF-3.0\n", "Encapsulated PostScript"},
      {"f.jpg", std::string("\xFF\xD8\xFF\xE0", 4), "JPEG"},
      {"g.TIF", "not a tiff at all", "TIFF"},
      {"h.qdoc", "{\"format\": 1}", "Quillane Document"},
      {"i.unknown", "plain bytes", ""},
      {"missing.rtf", "", "Rich Text Format"},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir / c.name;
    if (!c.bytes.empty()) std::ofstream(p, std::ios::binary) << c.bytes;
    EXPECT_EQ(hostlink::DetectFileType(p), c.type);
  }
  EXPECT_FALSE(hostlink::ReadFileFacts(dir / "missing.rtf"));
  std::optional<hostlink::FileFacts> facts = hostlink::ReadFileFacts(dir / "i.unknown");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 11);
  EXPECT_FALSE(hostlink::CheckLinkedFile(dir / "i.unknown"));
}

struct SpecialCase {
  const char* name;
  // Makes the special file at the path.
  std::function<void(const fs::path&)> make;
  const char* type;    // from the extension
  const char* reason;  // why it cannot be used
};

TEST_F(LinkFileTest, SpecialFilesAreNeverOpenedAndSayWhy) {
  // A FIFO with no writer, a folder and devices are typed by their names, have no facts, and give
  // their kind as the reason; sniffing one must not block (the alarm ends a test that would hang).
  const SpecialCase cases[] = {
      {"pipe.png", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "PNG", "is a FIFO"},
      {"folder.pdf", [](const fs::path& p) { fs::create_directory(p); }, "Portable Document Format",
       "is a directory"},
      {"zero.tif", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "TIFF",
       "is a character device"},
      {"null.jpg", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "JPEG",
       "is a character device"},
      {"dangling.gif", [](const fs::path& p) { fs::create_symlink("nowhere.gif", p); }, "GIF", "no such file"},
      {"gone.eps", [](const fs::path&) {}, "Encapsulated PostScript", "no such file"},
      {"long.png", nullptr, "PNG", "the name is too long"},
  };
  ::alarm(30);
  for (const SpecialCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = c.make ? dir / c.name : dir / (std::string(300, 'x') + c.name);
    if (c.make) c.make(p);
    EXPECT_EQ(hostlink::DetectFileType(p), c.type);
    EXPECT_FALSE(hostlink::ReadFileFacts(p));
    const FileReader::Failure f = hostlink::CheckLinkedFile(p);
    EXPECT_TRUE(f);
    EXPECT_EQ(FileReader::Reason(f), c.reason);
  }
  ::alarm(0);
}

}  // namespace
