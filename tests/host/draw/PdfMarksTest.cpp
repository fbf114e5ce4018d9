// A placed PDF page's marks recorded as leaves and groups of their own, fitted onto the content's
// bounds; and the placed example files drawn from the files themselves: a raster's pixels, the PDF
// page's marks, the EPS's preview or a gray proxy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "DrawTestSupport.h"
#include "draw/PdfMarks.h"
#include "graphics/Image.h"
#include "graphics/Paint.h"
#include "graphics/Text.h"
#include "placed/PlacedFacts.h"

namespace {

namespace fs = std::filesystem;
const fs::path kPlaced = fs::path(QUILL_SOURCE_DIR) / "examples" / "placed";

std::vector<uint8> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Drawn(const hostplaced::PdfPageDrawing& page, const QRRect& bounds,
                               qgm::Ref<qgm::Graphic>* out = nullptr) {
  qgm::Ref<qgm::Graphic> root = qgm::Graphic::MakeGroup();
  qgm::Ref<qgm::CapturePort> port = qgm::CapturePort::Make(root);
  hostdraw::DrawPdfPage(*port, page, bounds, QRMatrix());
  if (out) *out = root;
  qgm::OutlineOptions o;
  o.markerKeys = false;
  return qgm::Outline(*root, o);
}

QRPoint Apply(const QGMMatrix& m, double x, double y) { return qgm::ToQRMatrix(m).Transform(QRPoint(x, y)); }

TEST(PdfMarksTest, APlacedPageIsRecordedAsMarksOfItsOwn) {
  const std::vector<uint8> bytes = Bytes(kPlaced / "spot-layers.pdf");
  const hostplaced::PdfPageDrawing page = hostplaced::DrawPdfPage(bytes, 0, {});
  ASSERT_TRUE(page.result.ok) << page.result.reason;
  qgm::Ref<qgm::Graphic> root;
  // Bounds twice the page's size: the page (200 x 150 pt, y up) fills them (y down).
  EXPECT_EQ(Drawn(page, QRRect(100, 0, 500, 300), &root),
            (std::vector<std::string>{
                "group clip", "  fill Separation Spot Orange(1)", "  group alpha 0.5 multiply in CMYK",
                "    group clip", "      fill CMYK(0 0 1 0)", "  text 20 glyphs Separation Spot Orange(1)"}));
  const qgm::Graphic& page0 = *root->Children()[0];
  // The spot rectangle from (10, 10) to (190, 70) in the page: (120, 280) to (480, 160) in the bounds.
  const qgm::Graphic& spot = *page0.Children()[0];
  const qgm::Path& path = *spot.Leaf().path;
  QRPoint p0 = Apply(spot.Leaf().pathMatrix, path.Points()[0], path.Points()[1]);
  EXPECT_NEAR(p0.x, 120, 1e-3);
  EXPECT_NEAR(p0.y, 280, 1e-3);
  const qgm::ColorSpace* sep = spot.Leaf().colorPaint->Space();
  EXPECT_EQ(sep->Family(), kQGMFamilySeparation);
  ASSERT_EQ(sep->AlternateValues().size(), 4u);
  EXPECT_FLOAT_EQ(sep->AlternateValues()[1], 0.6f);
  // The transparency group: isolated or not as the file says, its blending space CMYK.
  const qgm::Graphic& group = *page0.Children()[1];
  EXPECT_FLOAT_EQ(group.Group().alpha, 0.5f);
  EXPECT_EQ(group.Group().blendMode, kQGMBlendMultiply);
  // The text: the embedded subset font with its name and glyph codes, in text space of the page.
  const qgm::Graphic& text = *page0.Children()[2];
  const qgm::Text* t = qgm::As<qgm::Text>(qgm::ToHandle(text.Leaf().path->Text()));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetFont()->Facts().postScriptName, "QLKAAA+DejaVuSans");
  EXPECT_TRUE(t->GetFont()->Facts().embedded);
  EXPECT_EQ(t->GetFont()->Facts().type, 1);  // TrueType
  EXPECT_EQ(t->Glyphs()[0].glyph, uint32('E'));
  EXPECT_FLOAT_EQ(t->Glyphs()[1].x, 0.6f * 14);  // widths of 600 at 14 pt
  EXPECT_FLOAT_EQ(t->CharMatrix().a, 14);

  // The Notes layer turned on adds its text in the font the file does not carry.
  const hostplaced::PdfPageDrawing notes = hostplaced::DrawPdfPage(bytes, 0, {{"Notes", true}});
  const std::vector<std::string> withNotes = Drawn(notes, QRRect(0, 0, 200, 150), &root);
  ASSERT_EQ(withNotes.size(), 7u);
  EXPECT_EQ(withNotes.back(), "  text 29 glyphs Separation Spot Orange(1)");
  const qgm::Text* helvetica =
      qgm::As<qgm::Text>(qgm::ToHandle(root->Children()[0]->Children()[3]->Leaf().path->Text()));
  ASSERT_TRUE(helvetica);
  EXPECT_EQ(helvetica->GetFont()->Facts().postScriptName, "Helvetica");
  EXPECT_FALSE(helvetica->GetFont()->Facts().embedded);
}

TEST(PdfMarksTest, PagesAreFittedWithTheirRotation) {
  const double crop[4] = {0, 0, 200, 100};
  const QRRect bounds(0, 0, 100, 200);
  // Turned a quarter: the page's bottom left shows at the top left.
  const QRMatrix m = hostdraw::PageToBounds(crop, 90, bounds);
  const QRPoint a = m.Transform(QRPoint(0, 0)), b = m.Transform(QRPoint(200, 100));
  EXPECT_NEAR(a.x, 0, 1e-9);
  EXPECT_NEAR(a.y, 0, 1e-9);
  EXPECT_NEAR(b.x, 100, 1e-9);
  EXPECT_NEAR(b.y, 200, 1e-9);
  const QRMatrix upright = hostdraw::PageToBounds(crop, 0, QRRect(0, 0, 200, 100));
  EXPECT_NEAR(upright.Transform(QRPoint(0, 0)).y, 100, 1e-9);
  const double empty[4] = {5, 5, 5, 9};
  EXPECT_TRUE(hostdraw::PageToBounds(empty, 0, bounds).IsIdentity());
}

// The placed example document drawn through the host's drawing: every file from the file itself.
class PlacedDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    hostplaced::PlacedFileCache::Shared().Clear();
    fs::create_directories(fFolder);
    fs::copy(kPlaced, fFolder / "placed");
  }
  void TearDown() override {
    fDoc = nullptr;
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    fs::remove_all(fFolder, ec);
  }
  std::vector<std::string> DrawSpread(qgm::Ref<qgm::Graphic>* root = nullptr) {
    IDocument* doc = nullptr;
    hostdoc::DocStatus st =
        hostdoc::OpenDocument(QLFile(fFolder / "placed" / "placed.qdoc"), hostdoc::OpenMode::kNormal, &doc);
    EXPECT_TRUE(st.ok()) << st.message;
    fDoc.reset(doc);
    IDataBase* db = doc->GetDocDataBase();
    InterfacePtr<ISpreadList> spreads(doc, kSpreadListIID);
    drawtest::Recording r;
    EXPECT_TRUE(r.Draw(UIDRef(db, spreads->GetNthSpreadUID(0)), 0));
    if (root) *root = r.group;
    return r.Outline();
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const auto& l : lines) {
      if (l.find(wanted) != std::string::npos) return true;
    }
    return false;
  }

  hostkernel::ScopedSession fSession;
  fs::path fFolder = fs::temp_directory_path() / ("quill-placed-draw-" + std::to_string(::getpid()));
  InterfacePtr<IDocument> fDoc;
};

TEST_F(PlacedDrawingTest, PlacedFilesAreDrawnFromTheFiles) {
  qgm::Ref<qgm::Graphic> root;
  const std::vector<std::string> lines = DrawSpread(&root);
  EXPECT_TRUE(Has(lines, "fill image CMYK 120x80x8")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Has(lines, "fill image RGB 96x64x8"));
  EXPECT_TRUE(Has(lines, "fill Separation Spot Orange(1)"));
  EXPECT_TRUE(Has(lines, "text 29 glyphs"));  // the Notes layer the document turns on
  EXPECT_TRUE(Has(lines, "begin OPI_13"));
  EXPECT_TRUE(Has(lines, "fill eps"));
  // The raster leaves hold the decoded pixels; the EPS its preview.
  std::vector<const qgm::Graphic*> leaves;
  std::function<void(const qgm::Graphic&)> walk = [&](const qgm::Graphic& g) {
    if (g.Type() == kQGMGraphicLeaf) leaves.push_back(&g);
    for (const auto& c : g.Children()) walk(*c);
  };
  walk(*root);
  int images = 0, eps = 0;
  for (const qgm::Graphic* leaf : leaves) {
    const qgm::Paint* p = leaf->Leaf().colorPaint.get();
    if (p && p->Type() == kQGMPaintImage && p->GetImage()->Buffer()) ++images;
    if (p && p->Type() == kQGMPaintEPS) {
      ++eps;
      ASSERT_TRUE(p->Container()->Proxy());
      EXPECT_EQ(p->Container()->Proxy()->GetBounds().Width(), 40);
      EXPECT_FLOAT_EQ(p->Container()->BoundingBox()[2], 200);
      EXPECT_EQ(p->Container()->GetOPI()->ImageFile(), "hires/logo-full.tif");
    }
  }
  EXPECT_EQ(images, 2);
  EXPECT_EQ(eps, 1);
}

TEST_F(PlacedDrawingTest, AnEpsWithoutAPreviewIsAGrayProxyAndAMissingFileItsStatedFacts) {
  std::ofstream(fFolder / "placed" / "logo-opi.eps", std::ios::binary)
      << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 50 25\n%%EndComments\n";
  fs::remove(fFolder / "placed" / "spot-layers.pdf");
  qgm::Ref<qgm::Graphic> root;
  const std::vector<std::string> lines = DrawSpread(&root);
  EXPECT_TRUE(Has(lines, "fill eps")) << ::testing::PrintToString(lines);
  EXPECT_FALSE(Has(lines, "OPI"));
  // The PDF is gone: drawn as a proxy over its bounds, nothing of its page.
  EXPECT_FALSE(Has(lines, "Spot Orange"));
  std::function<const qgm::Paint*(const qgm::Graphic&)> find =
      [&](const qgm::Graphic& g) -> const qgm::Paint* {
    if (g.Type() == kQGMGraphicLeaf && g.Leaf().colorPaint && g.Leaf().colorPaint->Type() == kQGMPaintEPS)
      return g.Leaf().colorPaint.get();
    for (const auto& c : g.Children())
      if (const qgm::Paint* p = find(*c)) return p;
    return nullptr;
  };
  const qgm::Paint* eps = find(*root);
  ASSERT_TRUE(eps);
  const qgm::Image* proxy = eps->Container()->Proxy();
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->GetBounds().Width(), 1);
  EXPECT_NEAR(proxy->Sample(0, 0, 0), 128.0 / 255, 1e-6);
  EXPECT_FLOAT_EQ(eps->Container()->BoundingBox()[2], 50);
}

}  // namespace
