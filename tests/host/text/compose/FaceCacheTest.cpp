// The face cache: a face is read once and kept; a file replaced on disk (another size or time) is
// read again while what came from the old file stays usable; a file that appears later is read
// then; composers on two threads get the same face.
#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <random>
#include <thread>

#include "ComposeTestSupport.h"
#include "font/FontCatalog.h"
#include "font/FontFace.h"
#include "text/compose/FaceCache.h"

namespace composetest {
namespace {

using hosttext::FaceCache;
using hosttext::FontFace;
using hosttext::LoadedFace;

class FaceCacheFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    fDir = std::filesystem::temp_directory_path() / ("quill-face-cache-" + std::to_string(rd()));
    std::filesystem::create_directories(fDir);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(fDir, ec);
  }
  std::filesystem::path fDir;
};

TEST_F(FaceCacheFilesTest, AReplacedFileIsReadAgainAndTheOldFaceStays) {
  const std::filesystem::path file = fDir / "face.ttf";
  std::filesystem::copy_file(kDejaVuSans, file);
  FaceCache cache;
  std::string reason;
  const LoadedFace* first = cache.Load(FontFace{file, 0}, reason);
  ASSERT_NE(first, nullptr) << reason;
  EXPECT_EQ(cache.Load(FontFace{file, 0}, reason), first);

  std::filesystem::copy_file(kDejaVuFolder / "DejaVuSansMono.ttf", file,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  const LoadedFace* second = cache.Load(FontFace{file, 0}, reason);
  ASSERT_NE(second, nullptr) << reason;
  EXPECT_NE(second, first);
  EXPECT_EQ(cache.Load(FontFace{file, 0}, reason), second);
  // Composers that hold the old face go on using it.
  EXPECT_FALSE(first->IsBox());
  EXPECT_EQ(first->unitsPerEm, 2048u);
}

const char* BlobData(const LoadedFace* face) {
  hb_blob_t* blob = hb_face_reference_blob(hb_font_get_face(face->font));
  const char* data = hb_blob_get_data(blob, nullptr);
  hb_blob_destroy(blob);
  return data;
}
unsigned GlyphCount(const LoadedFace* face) { return hb_face_get_glyph_count(hb_font_get_face(face->font)); }

// A file the font catalog has read is shaped from the catalog's bytes, not read again; once it is
// replaced on disk the new file is read, not the catalog's bytes of the old one.
TEST_F(FaceCacheFilesTest, TheCatalogsBytesOfTheFileAsItWasRead) {
  const std::filesystem::path file = fDir / "shared.ttf";
  std::filesystem::copy_file(kDejaVuSans, file);
  const std::shared_ptr<const hostfont::FontFace> read = hostfont::FaceOfFile(file, 0);
  ASSERT_TRUE(read->IsReadable()) << read->Failure();
  FaceCache cache;
  std::string reason;
  const LoadedFace* shared = cache.Load(FontFace{file, 0}, reason);
  ASSERT_NE(shared, nullptr) << reason;
  EXPECT_EQ(BlobData(shared), reinterpret_cast<const char*>(read->Bytes().data()));

  FaceCache direct;
  const LoadedFace* sans = direct.Load(FontFace{kDejaVuSans, 0}, reason);
  const LoadedFace* mono = direct.Load(FontFace{kDejaVuFolder / "DejaVuSansMono.ttf", 0}, reason);
  ASSERT_NE(sans, nullptr);
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(GlyphCount(sans), GlyphCount(mono));
  EXPECT_EQ(GlyphCount(shared), GlyphCount(sans));

  std::filesystem::copy_file(kDejaVuFolder / "DejaVuSansMono.ttf", file,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
  const LoadedFace* replaced = cache.Load(FontFace{file, 0}, reason);
  ASSERT_NE(replaced, nullptr) << reason;
  EXPECT_EQ(GlyphCount(replaced), GlyphCount(mono));
  EXPECT_NE(BlobData(replaced), reinterpret_cast<const char*>(read->Bytes().data()));
}

TEST_F(FaceCacheFilesTest, AFileThatAppearsLaterIsReadThen) {
  const std::filesystem::path file = fDir / "later.ttf";
  FaceCache cache;
  std::string reason;
  EXPECT_EQ(cache.Load(FontFace{file, 0}, reason), nullptr);
  EXPECT_FALSE(reason.empty());
  std::filesystem::copy_file(kDejaVuSans, file);
  EXPECT_NE(cache.Load(FontFace{file, 0}, reason), nullptr) << reason;
  EXPECT_TRUE(reason.empty());
}

TEST_F(FaceCacheFilesTest, TwoThreadsGetTheSameFace) {
  FaceCache cache;
  const LoadedFace* got[2] = {nullptr, nullptr};
  auto load = [&](int i) {
    std::string reason;
    for (int n = 0; n < 50; ++n) got[i] = cache.Load(FontFace{kDejaVuSans, 0}, reason);
  };
  std::thread a(load, 0);
  std::thread b(load, 1);
  a.join();
  b.join();
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[0], got[1]);
}

}  // namespace
}  // namespace composetest
