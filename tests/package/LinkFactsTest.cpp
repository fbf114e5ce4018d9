// The link descriptors' facts of placed files, checked against the host's placed-content readers
// (host/placed, reading the files themselves): each image's colour space, its resolution as placed
// (pixels over the inches of its bounds) and as scaled, a placement scaled to almost nothing (no
// effective resolution), and a placed PDF's colour space with its spots and its layer overrides.
#include <cmath>
#include <string>

#include "PackageTestSession.h"
#include "host/IDocLinkQuery.h"
#include "host/PlacedNumbers.h"
#include "package/ILinkDesc.h"
#include "placed/PlacedFacts.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

class LinkFactsTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    fDoc = Open(FixturePath("linkfacts.qdoc"));
    ASSERT_TRUE(fDoc);
  }
  InterfacePtr<ILinkDesc> OfItem(uint32 item) {
    IDataBase* db = fDoc->GetDocDataBase();
    InterfacePtr<IDocLinkQuery> links(
        static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
    const UIDList l = links->GetItemLinks(UID(item));
    InterfacePtr<ILinkDesc> d(static_cast<ILinkDesc*>(CreateObject(kLinkDescBoss, kLinkDescIID)));
    EXPECT_TRUE(d && d->Init(l.GetRef(0))) << item;
    return d;
  }
  static std::string Text(ILinkDesc* d, void (ILinkDesc::*get)(QRString*)) {
    QRString s;
    (d->*get)(&s);
    return s.GetUTF8String();
  }
  // What the placed-content reader reads of a file.
  static hostplaced::PlacedFileFacts Facts(const char* example) {
    return hostplaced::ReadPlacedFile(ExamplePath(example));
  }
  static uint32 ColourCode(hostplaced::ColorSpace s) {
    switch (s) {
      case hostplaced::ColorSpace::kGray:
        return uint32(placednum::kColorGray);
      case hostplaced::ColorSpace::kRGB:
        return uint32(placednum::kColorRGB);
      case hostplaced::ColorSpace::kCMYK:
        return uint32(placednum::kColorCMYK);
      case hostplaced::ColorSpace::kLab:
        return uint32(placednum::kColorLab);
      default:
        return 0;
    }
  }
  static std::string Ppi(double x, double y) {
    return std::to_string(int64_t(std::floor(x + 0.5))) + "x" + std::to_string(int64_t(std::floor(y + 0.5)));
  }
  IDocument* fDoc = nullptr;
};

TEST_F(LinkFactsTest, ImagesTheirColourAndResolutionAsTheFilesGiveThem) {
  // Table: item, file, the width and height of its bounds (points), its scale.
  const struct {
    uint32 item;
    const char* file;
    double width, height, scale;
  } cases[] = {
      {21, "images/cover-rgb.png", 100, 50, 1},
      {23, "images/plate-cmyk.tif", 100, 80, 2},
  };
  for (const auto& c : cases) {
    const hostplaced::PlacedFileFacts facts = Facts(c.file);
    ASSERT_TRUE(facts.Readable() && facts.image) << c.file << ": " << facts.reason;
    InterfacePtr<ILinkDesc> d = OfItem(c.item);
    EXPECT_EQ(d->GetKind(), ILinkDesc::kRasterImage) << c.file;
    EXPECT_EQ(d->GetColorSpace(), ColourCode(facts.image->space)) << c.file;
    const double ax = std::floor(facts.image->width * 72.0 / c.width + 0.5);
    const double ay = std::floor(facts.image->height * 72.0 / c.height + 0.5);
    EXPECT_EQ(Text(d, &ILinkDesc::GetActualPPI), Ppi(ax, ay)) << c.file;
    EXPECT_EQ(Text(d, &ILinkDesc::GetEffectivePPI), Ppi(ax / c.scale, ay / c.scale)) << c.file;
    // The problem test takes RGB images as problems.
    EXPECT_EQ(d->IsProblem() != kFalse, facts.image->space == hostplaced::ColorSpace::kRGB) << c.file;
  }
}

TEST_F(LinkFactsTest, APlacementScaledBelowOneInAHundredMillionHasNoEffectiveResolution) {
  const hostplaced::PlacedFileFacts facts = Facts("placed/photo-72ppi.jpg");
  ASSERT_TRUE(facts.Readable() && facts.image) << facts.reason;
  InterfacePtr<ILinkDesc> d = OfItem(25);
  EXPECT_EQ(d->GetColorSpace(), ColourCode(facts.image->space));
  EXPECT_EQ(Text(d, &ILinkDesc::GetActualPPI),
            Ppi(facts.image->width * 72.0 / 100, facts.image->height * 72.0 / 60));
  EXPECT_EQ(Text(d, &ILinkDesc::GetEffectivePPI), "")
      << "a scale of 1e-10 (two of 1e-5) leaves the text empty";
}

TEST_F(LinkFactsTest, APlacedPDFsColourSpotsAndLayerOverrides) {
  const hostplaced::PlacedFileFacts facts = Facts("placed/spot-layers.pdf");
  ASSERT_TRUE(facts.Readable() && facts.pdf) << facts.reason;
  // The document turns on "Notes", which the file has off: one override. "Artwork" is on already.
  int32 notesOverrides = 0, artworkOverrides = 0;
  for (const hostplaced::PdfLayer& l : facts.pdf->layers) {
    if (l.name == "Notes" && !l.visibleByDefault) ++notesOverrides;
    if (l.name == "Artwork" && !l.visibleByDefault) ++artworkOverrides;
  }
  ASSERT_EQ(notesOverrides, 1);
  for (uint32 item : {27u, 29u}) {
    InterfacePtr<ILinkDesc> d = OfItem(item);
    EXPECT_EQ(d->GetKind(), ILinkDesc::kPDF) << item;
    EXPECT_EQ(d->GetLayerOverrideCount(), item == 27 ? notesOverrides : artworkOverrides) << item;
    // The colour space's name ends in "with spot colours" exactly when the file has spot colours.
    const std::string mode = Text(d, &ILinkDesc::GetInkModeName);
    EXPECT_EQ(mode.find("spot") != std::string::npos, !facts.pdf->spotColors.empty()) << mode;
  }
  EXPECT_EQ(Text(OfItem(27), &ILinkDesc::GetLayerOverridesText), "Yes (1)");
  EXPECT_EQ(Text(OfItem(29), &ILinkDesc::GetLayerOverridesText), "No");
}

}  // namespace
}  // namespace packagetest
