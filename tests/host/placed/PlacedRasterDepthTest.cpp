// A placed raster is drawn at the depth and in the colour space its file holds, so that what reads
// the drawing (the image info, the resolution rule) sees a one-bit scan as one bit; sampling still
// expands it to the right tones.
#include <png.h>
#include <tiffio.h>

#include <cstring>

#include "draw/PageRender.h"
#include "draw/PlacedContent.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "host/placed/PlacedDocumentFixture.h"
#include "host/placed/PlacedFileWriters.h"

namespace {

using placedtest::Placed;

class PlacedRasterDepthTest : public placedtest::PlacedDocumentFixture {
 protected:
  // The image of the leaf drawn for the item, kept alive with its recording.
  const qgm::Image* DrawnImage(const std::string& name) {
    const UID item = Item(name);
    auto* d = hostdoc::PeekData<hostdoc::ItemData>(fDB, item, hostdoc::kItemDataIID);
    if (!d) return nullptr;
    const hostdraw::PlacedContent content = hostdraw::DescribePlacedContent(fDB, item, d->Read());
    fRoot = qgm::Graphic::MakeGroup();
    qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(fRoot);
    hostdraw::DrawPlacedContent(*port, content, QRMatrix());
    if (fRoot->Children().size() != 1 || !fRoot->Children()[0]->Leaf().colorPaint) return nullptr;
    return fRoot->Children()[0]->Leaf().colorPaint->GetImage();
  }
  qgm::Ref<qgm::Graphic> fRoot;
};

TEST_F(PlacedRasterDepthTest, TheDrawnImageKeepsTheFilesDepthAndColourSpace) {
  using namespace placedtest;
  // Rows of the PNG writer are 200 (0b11001000 at one bit); of the TIFF writer 0, 7, 14, ...
  WritePng(fDir / "bw.png", {.width = 9, .height = 2, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1});
  WritePng(fDir / "gray.png", {.width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 8});
  WritePng(fDir / "rgb16.png", {.width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_RGB, .bitDepth = 16});
  WritePng(fDir / "indexed.png",
           {.width = 3, .height = 2, .colorType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 1});
  WriteTiff(fDir / "bw.tif",
            {.width = 24, .height = 3, .photometric = PHOTOMETRIC_MINISBLACK, .samples = 1, .bits = 1});
  WriteTiff(fDir / "bw-white.tif",
            {.width = 24, .height = 3, .photometric = PHOTOMETRIC_MINISWHITE, .samples = 1, .bits = 1});
  WriteTiff(fDir / "rgb16.tif",
            {.width = 2, .height = 2, .photometric = PHOTOMETRIC_RGB, .samples = 3, .bits = 16});
  const struct {
    const char* file;
    int32_t bitsPerComponent, bitsPerPixel, family;
    // The first pixel's first two components as the image samples them.
    float first, second;
  } cases[] = {
      {"bw.png", 1, 1, kQGMFamilyGray, 1, 1},
      {"gray.png", 8, 8, kQGMFamilyGray, 200 / 255.0f, 0},
      {"rgb16.png", 16, 48, kQGMFamilyRGB, (200 * 256 + 200) / 65535.0f, (200 * 256 + 200) / 65535.0f},
      // A palette is drawn as the colours it stands for.
      {"indexed.png", 8, 24, kQGMFamilyRGB, 0, 0},
      {"bw.tif", 1, 1, kQGMFamilyGray, 0, 0},
      // Zero is white in a min-is-white file.
      {"bw-white.tif", 1, 1, kQGMFamilyGray, 1, 0},
      // libtiff's samples in the machine's order: bytes 0, 7 make the first one.
      {"rgb16.tif", 16, 48, kQGMFamilyRGB, 0, 0},
  };
  std::string items, links;
  for (const auto& c : cases) {
    items += (items.empty() ? "" : ", ") + Placed("image", c.file, c.file);
    links += std::string(links.empty() ? "" : ", ") + R"({ "id": ")" + c.file + R"(", "path": ")" + c.file +
             "\" }";
  }
  Open(items, links);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const qgm::Image* image = DrawnImage(c.file);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->Buffer());
    EXPECT_EQ(image->BitsPerComponent(), c.bitsPerComponent);
    EXPECT_EQ(image->BitsPerPixel(), c.bitsPerPixel);
    EXPECT_EQ(image->Space()->Family(), c.family);
    if (std::string(c.file) == "rgb16.tif") {
      uint16_t v = 0;
      const uint8_t bytes[2] = {0, 7};
      std::memcpy(&v, bytes, 2);
      EXPECT_FLOAT_EQ(image->Sample(0, 0, 0), v / 65535.0f);
      continue;
    }
    EXPECT_FLOAT_EQ(image->Sample(0, 0, 0), c.first);
    if (image->Space()->NumComponents() > 1) {
      EXPECT_FLOAT_EQ(image->Sample(0, 0, 1), c.second);
    }
  }
  // Across the packed rows: the PNG's bytes 200 (0b11001000) and the high bit of the next; the
  // TIFF's second byte 7 (0b00000111), inverted where zero is white.
  const auto pixels = [&](const char* file, int64_t from, int64_t to) {
    std::vector<float> row;
    const qgm::Image* image = DrawnImage(file);
    for (int64_t x = from; image && x < to; ++x) row.push_back(image->Sample(x, 1, 0));
    return row;
  };
  EXPECT_EQ(pixels("bw.png", 0, 9), (std::vector<float>{1, 1, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(pixels("bw.tif", 8, 16), (std::vector<float>{0, 0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(pixels("bw-white.tif", 8, 16), (std::vector<float>{1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(PlacedRasterDepthTest, APageWithAOneBitImageRendersItsBlackAndWhite) {
  using namespace placedtest;
  // Rows 0b11001000 and a last white pixel, nine pixels over 90 points: 10 points each.
  WritePng(fDir / "bw.png", {.width = 9, .height = 2, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1});
  Open(Placed("image", "Scan", "scan", "[0, 0, 90, 50]"), R"({ "id": "scan", "path": "bw.png" })");
  const std::filesystem::path out = fDir / "page.png";
  const hostdraw::PageRenderResult r = hostdraw::RenderPageToPNG(fDB, 0, out);
  ASSERT_TRUE(r.ok) << r.message;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, out.c_str()));
  png.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> gray(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, gray.data(), 0, nullptr));
  // The middle of each pixel of the first row, at the rendering's scale.
  std::vector<int> row;
  for (int x = 0; x < 9; ++x) {
    const auto px = size_t((x * 10 + 5) * hostdraw::kPageRenderScale);
    const auto py = size_t(12 * hostdraw::kPageRenderScale);
    row.push_back(gray[py * png.width + px] > 128 ? 1 : 0);
  }
  EXPECT_EQ(row, (std::vector<int>{1, 1, 0, 0, 1, 0, 0, 0, 1}));
}

}  // namespace
