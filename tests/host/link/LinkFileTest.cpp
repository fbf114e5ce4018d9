// File types of linked files: the first bytes decide, the extension is the fall-back.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "link/LinkFile.h"

namespace {

struct TypeCase {
  const char* name;
  std::string bytes;  // nothing written when empty
  const char* type;
};

TEST(LinkFileTest, TypeFromContentThenExtension) {
  // A file is judged by its signature; a file that cannot be read or has none by its extension.
  std::random_device rd;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quill-linkfile-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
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
    std::filesystem::path p = dir / c.name;
    if (!c.bytes.empty()) std::ofstream(p, std::ios::binary) << c.bytes;
    EXPECT_EQ(hostlink::DetectFileType(p), c.type);
  }
  EXPECT_FALSE(hostlink::ReadFileFacts(dir / "missing.rtf"));
  EXPECT_FALSE(hostlink::ReadFileFacts(dir));
  std::optional<hostlink::FileFacts> facts = hostlink::ReadFileFacts(dir / "i.unknown");
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->size, 11);
  std::filesystem::remove_all(dir);
}

}  // namespace
