// `quill draw` on a copy of the example: a PNG of the first page at the page's size that is not blank,
// and the refusals (usage, a page the document lacks, an unreadable document) writing nothing.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

// Runs the draw command as a separate program and judges it by exit status, output text and files
// left behind. Each test gets fresh temporary folders, one as the program's home and one holding a
// copy of the examples, so the source tree is not drawn from or written to. One test decodes the
// image and counts its inked pixels; the other walks a table of commands that must fail.
class CmdDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(QUILL_SOURCE_DIR) / "examples", fFiles.path() / "examples",
                          std::filesystem::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const { return {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", ""}}; }
  std::string Example(const std::string& relative) const { return (fFiles.path() / "examples" / relative).string(); }
  std::string Out(const std::string& name) const { return (fFiles.path() / name).string(); }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(CmdDrawTest, WritesAPNGOfTheFirstPageThatIsNotBlank) {
  const std::string png = Out("page1.png");
  const auto r = RunQuill({"draw", Example("brochure/brochure.qdoc"), "--page", "1", "--out", png}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  // Doubling the page size gives 1190.56 x 1683.78, which becomes 1191 x 1684 whole pixels.
  EXPECT_NE(r.out.find("page 1, 1191 x 1684 pixels"), std::string::npos) << r.out;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  // Cairo returns a surface object even when loading fails, so the status has to be checked before
  // the size and pixels are read.
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  // The A4 page (595.28 x 841.89 points) at two pixels a point.
  EXPECT_EQ(cairo_image_surface_get_width(s), 1191);
  EXPECT_EQ(cairo_image_surface_get_height(s), 1684);
  const uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  size_t inked = 0;
  for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
    // Rows lie stride bytes apart, which may be more than the width times four, so each row's
    // start is computed from the stride.
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    // The mask drops the top byte and leaves the colour: 0xFFFFFFFF counts as white, 0xFF000000 as
    // inked.
    for (int x = 0; x < cairo_image_surface_get_width(s); ++x) inked += (row[x] & 0xFFFFFF) != 0xFFFFFF;
  }
  // The pixel data belongs to the surface, so it is released only after the count.
  cairo_surface_destroy(s);
  EXPECT_GT(inked, 1000u) << "the page is blank";
  // No temporary file may remain beside the finished image.
  EXPECT_FALSE(std::filesystem::exists(png + ".tmp"));
}

TEST_F(CmdDrawTest, RefusalsWriteNothing) {
  const std::string png = Out("none.png");
  // Table: arguments -> exit status.
  const struct {
    // Status 2 stands for arguments that are wrong in themselves, such as page 0 or x; status 3
    // for a well-formed command that cannot be carried out, such as page 9 of this document.
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"draw", Example("brochure/brochure.qdoc"), "--page", "1"}, 2},
      {{"draw", "--out", png}, 2},
      {{"draw", Example("brochure/brochure.qdoc"), "--page", "0", "--out", png}, 2},
      {{"draw", Example("brochure/brochure.qdoc"), "--page", "x", "--out", png}, 2},
      {{"draw", Example("brochure/brochure.qdoc"), "--page", "9", "--out", png}, 3},
      {{"draw", Example("brochure/missing.qdoc"), "--out", png}, 3},
      {{"draw", Example("brochure/brochure.qdoc"), "--out", Out("no-such-folder/p.png")}, 3},
  };
  for (const auto& c : cases) {
    const auto r = RunQuill(c.args, Env());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // The cases that name this path share it, so one check after the loop covers them all.
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
