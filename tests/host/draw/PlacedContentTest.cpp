// Placed content: the image leaf over the content's bounds at its pixel size, OPI markers with their
// data around OPI content, an EPS as its container with its proxy, and an image beyond the caps drawn
// as a gray box.
#include "draw/PlacedContent.h"

#include <gtest/gtest.h>

#include "graphics/RecordingOutline.h"

namespace {

using hostdraw::PlacedContent;

std::vector<std::string> Draw(const PlacedContent& c, qgm::Ref<qgm::Graphic>* out = nullptr) {
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
  hostdraw::DrawPlacedContent(*port, c, QRMatrix::MakeTranslate(10, 10));
  if (out) *out = root;
  return qgm::Outline(*root);
}

TEST(PlacedContentTest, OPIContentIsDrawnBetweenItsMarkersWithItsData) {
  PlacedContent image;
  image.bounds = QRRect(0, 0, 72, 36);
  image.pixelWidth = 300, image.pixelHeight = 150;
  image.family = kQGMFamilyCMYK;
  image.opi = PlacedContent::OPIData{13, "hires/photo.tif", true};
  qgm::Ref<qgm::Graphic> root;
  EXPECT_EQ(Draw(image, &root), (std::vector<std::string>{"begin OPI_13 [opi]", "fill image CMYK 300x150x8", "end OPI_13"}));
  const qgm::Graphic& leaf = *root->Children()[1];
  const qgm::Image* img = leaf.Leaf().colorPaint->GetImage();
  ASSERT_TRUE(img->GetOPI());
  EXPECT_TRUE(img->GetOPI()->IsProxy());
  EXPECT_EQ(img->GetOPI(), root->Children()[0]->MetadataDict()->GetObject(hostdraw::kOPIMarkerKey));
  // 300 pixels over 72 points: the image matrix scales a pixel to 0.24 points.
  EXPECT_FLOAT_EQ(leaf.Leaf().colorPaint->ImageMatrix().a, 0.24f);

  PlacedContent eps = image;
  eps.kind = PlacedContent::Kind::kEPS;
  eps.opi->version = 20;
  EXPECT_EQ(Draw(eps, &root), (std::vector<std::string>{"begin OPI_20 [opi]", "fill eps", "end OPI_20"}));
  EXPECT_TRUE(root->Children()[1]->Leaf().colorPaint->Container()->GetOPI());

  PlacedContent plain = image;
  plain.opi.reset();
  EXPECT_EQ(Draw(plain), (std::vector<std::string>{"fill image CMYK 300x150x8"}));
}

TEST(PlacedContentTest, AnImageBeyondTheCapsIsDrawnAsAGrayBox) {
  PlacedContent huge;
  huge.bounds = QRRect(0, 0, 100, 100);
  huge.pixelWidth = 100000, huge.pixelHeight = 100000;
  EXPECT_EQ(Draw(huge), (std::vector<std::string>{"fill Gray(0.5)"}));
}

}  // namespace
