// The image and artwork rules over document fragments drawn into artwork: the effective resolution
// of placed images by kind, scale and tolerance, stroke weights, the colour management of placed
// images and graphics, and overridden layers of placed PDFs; their rule data and their reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ArtworkRuleTestSupport.h"
#include "host/placed/PlacedFileWriters.h"

namespace builtintest {
namespace {

namespace fs = std::filesystem;

using Data = RuleDataList;
using Case = MarkCase;

// Image files of the cases, written once per test with the libraries a designer's tools use.
class ImageFiles {
 public:
  // The process number in the folder name keeps test programs running at the same time apart.
  // Within one process the name repeats from test to test, which works because the destructor
  // empties the place before the next fixture is built.
  ImageFiles()
      : fFolder(fs::path(::testing::TempDir()) / ("artwork-rule-images-" + std::to_string(::getpid()))) {
    // The folder has to exist before the writers below run. A folder that is already there is no
    // error, while a real failure throws and so fails the test before any case runs.
    fs::create_directories(fFolder);
    // 30 by 30 pixels, 300 ppi: placed at its own size it is 7.2 pt square.
    placedtest::WritePng(
        Path("rgb.png"),
        {.width = 30, .height = 30, .colorType = PNG_COLOR_TYPE_RGB, .pixelsPerMeter = 11811});
    // Same pixels and density as the colour file, so only the colour type differs between the two.
    // PNG counts density per metre: 11811 times 0.0254 is 299.9994, which is 300 ppi to the
    // nearest whole number.
    placedtest::WritePng(
        Path("gray.png"),
        {.width = 30, .height = 30, .colorType = PNG_COLOR_TYPE_GRAY, .pixelsPerMeter = 11811});
    // The colour type is the same as in the gray file, so the bit depth alone marks this image as
    // one-bit. The cases below use it to show that the rule judges such an image by the one-bit
    // limits and not by the gray ones.
    placedtest::WritePng(Path("bw.png"), {.width = 30,
                                          .height = 30,
                                          .colorType = PNG_COLOR_TYPE_GRAY,
                                          .bitDepth = 1,
                                          .pixelsPerMeter = 11811});
    // One sample of one bit gives the same kind of image through a second file format, so the
    // one-bit cases do not rest on PNG alone.
    placedtest::WriteTiff(Path("bw.tif"), {.width = 30,
                                           .height = 30,
                                           .photometric = PHOTOMETRIC_MINISWHITE,
                                           .samples = 1,
                                           .bits = 1,
                                           .resolution = 300});
    placedtest::WriteFile(Path("bw.pdf"), OneBitPdf());
  }
  // Removal reports through an error code because a destructor must not throw: an exception here
  // would end the whole test program. A folder that cannot be removed is left behind without
  // failing the test.
  ~ImageFiles() {
    std::error_code ignored;
    fs::remove_all(fFolder, ignored);
  }
  // Only joins the names and does not look whether the file exists. A test can therefore also use
  // it to name a further file that it writes itself, as the colour management test does, and have
  // it removed with the others.
  std::string Path(const std::string& name) const { return (fFolder / name).string(); }

 private:
  // One page of 72 by 72 pt showing an 8 by 8 one-bit image over the whole page.
  static std::vector<uint8_t> OneBitPdf() {
    QPDF pdf;
    pdf.emptyPDF();
    // Eight bytes are exactly the image's data: a row of 8 one-bit pixels fills one byte, and
    // there are 8 rows. Rows start on a byte boundary, so a width of 9 would already need 16
    // bytes. No filter is named, so the bytes are read as they stand.
    QPDFObjectHandle image =
        pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, std::string(8, '\x55')));
    image.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image.getDict().replaceKey("/Width", QPDFObjectHandle::newInteger(8));
    image.getDict().replaceKey("/Height", QPDFObjectHandle::newInteger(8));
    // One bit per component is what makes this a one-bit image; with 8 bits the same gray colour
    // space would describe an ordinary gray image and the data would be too short.
    image.getDict().replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
    image.getDict().replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    QPDFObjectHandle res = QPDFObjectHandle::parse("<< /XObject << >> >>");
    // The handle returned for the inner dictionary refers to the one inside the resources, so the
    // image is added in place and nothing has to be put back. The name must match the one the page
    // contents draw.
    res.getKey("/XObject").replaceKey("/Im0", image);
    // PDF draws an image into a unit square, so the matrix enlarges it to 72 by 72 pt, the whole
    // page. 8 pixels over 72 pt, which is one inch, make 8 ppi.
    QPDFObjectHandle contents =
        pdf.makeIndirectObject(QPDFObjectHandle::newStream(&pdf, "q 72 0 0 72 0 0 cm /Im0 Do Q"));
    QPDFObjectHandle page =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 72 72] >>"));
    page.replaceKey("/Resources", res);
    page.replaceKey("/Contents", contents);
    pdf.addPage(page, false);
    QPDFWriter w(pdf);
    // Memory output has to be chosen before writing, and the buffer can be fetched only once the
    // writing is done.
    w.setOutputMemory();
    w.write();
    std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
    // Copies the bytes out, so the result stays valid after the buffer and the writer are gone.
    return {buf->getBuffer(), buf->getBuffer() + buf->getSize()};
  }

  // Owned by this object: everything below it is deleted with the object, so no path handed out
  // may be used afterwards.
  fs::path fFolder;
};

// One page with a graphic frame (UID 10) holding the placed file (UID 11) at the transform given.
std::string Placed(const std::string& path, const std::string& kind, const std::string& bounds,
                   const std::string& transform, const std::string& placement = "") {
  // Builds the members of a JSON object without the outer braces. The optional placement is a
  // whole member as text and brings its comma only when there is one, since an empty member would
  // break the JSON. Path, bounds and transform go in as they are, so they must already be valid
  // there. The frame has no transform of its own, which leaves the inner one as the only scale,
  // and both stroke weights are 0 so that no stroke is drawn.
  return R"("links": [{"id": "f", "path": ")" + path + R"(")" + (placement.empty() ? "" : ", " + placement) +
         R"(}], "spreads": [{"pages": [{}], "items": [
      {"uid": 10, "kind": "graphicFrame", "bounds": [0, 0, 600, 700], "strokeWeight": 0, "children": [
        {"uid": 11, "kind": ")" +
         kind + R"(", "bounds": )" + bounds + R"(, "transform": )" + transform +
         R"(, "link": "f", "strokeWeight": 0}]}]}])";
}

class ImageArtworkRulesTest : public ArtworkRuleTest {
 protected:
  // A member of the fixture, so each test gets newly written files and cannot be affected by what
  // another test did to them.
  ImageFiles fFiles;
};

// The expected figures are rounded, so they are compared with a small allowance. A width of
// 8.66079 pt, for example, gives 30 * 72 / 8.66079 = 249.39988 ppi where the case says 249.4.
void ExpectNear(const std::vector<RecordFacts>& got, const std::vector<RecordFacts>& expected) {
  ExpectRecordsNear(got, expected, 1e-3);
}

// The effective resolution is pixels times 72 over the placed size in points: 30 * 72 / 7.2 = 300
// at own size, and 30 * 72 / (7.2 * 2) = 150 at 200 percent. The code in a record tells kind and
// direction: 80401 and 80402 are colour below and above, 80403 and 80404 gray, 80405 and 80406
// one-bit.
TEST_F(ImageArtworkRulesTest, EffectiveResolutionByKindScaleAndTolerance) {
  const std::string rgb = fFiles.Path("rgb.png"), gray = fFiles.Path("gray.png"), bw = fFiles.Path("bw.pdf");
  const std::string bwPng = fFiles.Path("bw.png"), bwTif = fFiles.Path("bw.tif");
  const std::string own = "[0, 0, 7.2, 7.2]";
  // Each case lists only the settings it changes; the others keep their defaults. That is why the
  // one-bit cases about a maximum also switch the minimum off: 16 or 300 ppi lies below the
  // default one-bit minimum of 800 and would otherwise be reported as too low.
  const Case cases[] = {
      {"300 ppi at its own size", Placed(rgb, "image", own, "[1, 0, 0, 1, 50, 50]"), {}, {}},
      {"300 ppi at 200 percent", Placed(rgb, "image", own, "[2, 0, 0, 2, 50, 50]"), {}, {{80401, {150}, ""}}},
      {"200 by 100 percent: the smaller of the two",
       Placed(rgb, "image", own, "[2, 0, 0, 1, 50, 50]"),
       {},
       {{80401, {150}, ""}}},
      // 30 pixels over 8.654 pt are 249.6 ppi, within the tolerance of 0.5; over 8.661 pt 249.4 ppi.
      {"249.6 ppi within the tolerance",
       Placed(rgb, "image", "[0, 0, 8.65385, 8.65385]", "[1, 0, 0, 1, 0, 0]"),
       {},
       {}},
      {"249.4 ppi below it",
       Placed(rgb, "image", "[0, 0, 8.66079, 8.66079]", "[1, 0, 0, 1, 0, 0]"),
       {},
       {{80401, {249.4}, ""}}},
      {"no tolerance",
       Placed(rgb, "image", "[0, 0, 8.65385, 8.65385]", "[1, 0, 0, 1, 0, 0]"),
       {{"tolerance", ScriptData::Real(0)}},
       {{80401, {249.6}, ""}}},
      {"above an enabled maximum",
       Placed(rgb, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {{"color_max_enabled", ScriptData::Boolean(true)}, {"color_max_res", ScriptData::Real(200)}},
       {{80402, {300}, ""}}},
      {"minimum off",
       Placed(rgb, "image", own, "[3, 0, 0, 3, 0, 0]"),
       {{"color_min_enabled", ScriptData::Boolean(false)}},
       {}},
      {"a gray image against the gray limits",
       Placed(gray, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {{"gray_min_res", ScriptData::Real(400)}},
       {{80403, {300}, ""}}},
      {"gray above",
       Placed(gray, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {{"gray_max_enabled", ScriptData::Boolean(true)}, {"gray_max_res", ScriptData::Real(299)}},
       {{80404, {300}, ""}}},
      {"the colour limits leave gray alone",
       Placed(gray, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {{"color_min_res", ScriptData::Real(400)}},
       {}},
      // The PDF's 8 pixels over 72 pt are 8 ppi, placed at 50 percent 16 ppi.
      {"a one-bit image of a placed PDF",
       Placed(bw, "pdf", "[0, 0, 72, 72]", "[0.5, 0, 0, 0.5, 0, 0]"),
       {},
       {{80405, {16}, ""}}},
      {"one-bit above",
       Placed(bw, "pdf", "[0, 0, 72, 72]", "[0.5, 0, 0, 0.5, 0, 0]"),
       {{"bw_min_enabled", ScriptData::Boolean(false)},
        {"bw_max_enabled", ScriptData::Boolean(true)},
        {"bw_max_res", ScriptData::Real(10)}},
       {{80406, {16}, ""}}},
      // One-bit PNG and TIFF files of 300 ppi, drawn at their own depth.
      {"a one-bit PNG against the one-bit limits",
       Placed(bwPng, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {},
       {{80405, {300}, ""}}},
      {"a one-bit TIFF against the one-bit limits",
       Placed(bwTif, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {},
       {{80405, {300}, ""}}},
      {"a one-bit TIFF above",
       Placed(bwTif, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {{"bw_min_enabled", ScriptData::Boolean(false)},
        {"bw_max_enabled", ScriptData::Boolean(true)},
        {"bw_max_res", ScriptData::Real(200)}},
       {{80406, {300}, ""}}},
      {"the gray limits leave a one-bit PNG alone",
       Placed(bwPng, "image", own, "[1, 0, 0, 1, 0, 0]"),
       {{"bw_min_enabled", ScriptData::Boolean(false)}, {"gray_min_res", ScriptData::Real(400)}},
       {}},
      // Squeezed to nothing in one direction: no resolution, no record.
      {"a degenerate scale",
       Placed(rgb, "image", own, "[1e-9, 0, 0, 1, 0, 0]"),
       {{"color_max_enabled", ScriptData::Boolean(true)}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expected list is a check too: the case then demands that the rule gives no record.
    ExpectNear(Run("TRVO_ImageResolution", c.fragment, c.data), c.expected);
  }
}

TEST_F(ImageArtworkRulesTest, ResolutionReportsOnTheImage) {
  std::string tree;
  // No settings are passed, so the 250 ppi in the expected text is the rule's default minimum for
  // colour, and 150 is the 300 ppi image at twice its size.
  Run("TRVO_ImageResolution",
      Placed(fFiles.Path("rgb.png"), "image", "[0, 0, 7.2, 7.2]", "[2, 0, 0, 2, 50, 50]"), {}, &tree);
  EXPECT_EQ(WithoutObjectNames(tree),
            "Image Resolution\n"
            "  * | Problem: Color images must be at least 250 ppi | Effective Resolution: 150 ppi | Fix: "
            "Replace the image by one of a resolution in the required range.\n");
}

// A rectangle (UID 10) with the stroke given, inside a group scaled as given.
std::string Stroked(double weight, const std::string& swatch,
                    const std::string& scale = "[1, 0, 0, 1, 0, 0]") {
  // "K" prints with one ink and "Rich" with four, which is the difference the trap-safe setting
  // looks at. The scale sits on the group and not on the rectangle, so the rule has to follow the
  // parent's transform to find the drawn weight. The weight is written with six decimals, enough
  // for the values used here, such as 0.125.
  return R"("swatches": [{"name": "K", "model": "cmyk", "values": [0, 0, 0, 100]},
                         {"name": "Rich", "model": "cmyk", "values": [60, 40, 40, 100]}],
    "spreads": [{"pages": [{}], "items": [{"uid": 9, "kind": "group", "bounds": [0, 0, 300, 300],
      "transform": )" +
         scale + R"(, "children": [
      {"uid": 10, "kind": "rectangle", "bounds": [50, 50, 150, 150], "stroke": ")" +
         swatch + R"(", "strokeWeight": )" + std::to_string(weight) + R"(}]}]}])";
}

// The default minimum is 0.125 pt and a stroke of exactly that weight passes. What counts is the
// weight after scaling: 0.2 pt in a group at 50 percent is drawn at 0.1 pt and reported with that
// figure, not with 0.2.
TEST_F(ImageArtworkRulesTest, StrokeWeights) {
  // The last three cases belong together. By default a thin stroke is reported whatever its inks;
  // with the trap-safe setting on, the one-ink stroke is spared while the four-ink stroke of the
  // same weight is still reported.
  const Case cases[] = {
      {"1 pt", Stroked(1, "K"), {}, {}},
      {"0.1 pt", Stroked(0.1, "Rich"), {}, {{80385, {0.1}, ""}}},
      {"the minimum itself", Stroked(0.125, "Rich"), {}, {}},
      {"0.2 pt scaled to 50 percent",
       Stroked(0.2, "Rich", "[0.5, 0, 0, 0.5, 0, 0]"),
       {},
       {{80385, {0.1}, ""}}},
      {"a higher minimum",
       Stroked(0.25, "Rich"),
       {{"min_width", ScriptData::Real(0.3)}},
       {{80385, {0.25}, ""}}},
      {"one ink, all checked", Stroked(0.1, "K"), {}, {{80385, {0.1}, ""}}},
      {"one ink, trap-safe ones spared",
       Stroked(0.1, "K"),
       {{"min_width_trap_safe_only", ScriptData::Boolean(true)}},
       {}},
      {"four inks, trap-safe ones spared",
       Stroked(0.1, "Rich"),
       {{"min_width_trap_safe_only", ScriptData::Boolean(true)}},
       {{80385, {0.1}, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Run("TRVO_StrokeRequirements", c.fragment, c.data), c.expected);
  }
  std::string tree;
  Run("TRVO_StrokeRequirements", Stroked(0.1, "Rich"), {}, &tree);
  // If the report is empty or has no line break, the whole text is taken and compared, so the
  // check fails normally instead of throwing.
  EXPECT_EQ(tree.substr(0, tree.find('\n')), "Stroke weight too small");
  // From here only pieces of the report are compared, which leaves open the object's name and
  // whatever follows the numbers. The text is printed on failure because a failed search alone
  // would not show what was there.
  EXPECT_NE(tree.find("| Required: Minimum stroke weight: 0.125"), std::string::npos) << tree;
  EXPECT_NE(tree.find("| Effective stroke weight: 0.1"), std::string::npos) << tree;
  EXPECT_NE(tree.find("| Fix: Make the stroke heavier, or do not scale its item down.\n"), std::string::npos)
      << tree;
}

// The codes stand for separate findings: 80398 for an embedded profile overridden by the document,
// 80399 for a CMYK image converted through a profile, 80400 for a PDF whose CMYK profiles are
// honoured. One assigned profile can cause the first two together, and switching off either check
// must leave the other's record standing.
TEST_F(ImageArtworkRulesTest, ColourManagementOfPlacedFiles) {
  // The example CMYK TIFF embeds the host's default CMYK profile; the PDF is the placed-files
  // example's.
  const std::string tiff = std::string(QUILL_SOURCE_DIR) + "/examples/placed/plate-cmyk.tif";
  const std::string pdf = std::string(QUILL_SOURCE_DIR) + "/examples/placed/spot-layers.pdf";
  const std::string srgb = fFiles.Path("srgb.icc");
  // Written into the fixture's folder before any fragment naming it is opened, and removed
  // together with the image files.
  placedtest::WriteFile(srgb, placedtest::SrgbProfile());
  const std::string rgbNoProfile = fFiles.Path("rgb.png");
  const std::string assigned = R"("placement": {"profile": ")" + srgb + R"("})";
  const std::string box = "[0, 0, 28.8, 19.2]", id = "[1, 0, 0, 1, 0, 0]";
  // The type is part of the case because the placed item has UID 11 each time but is looked up as
  // an image or as a PDF.
  struct CMCase {
    const char* name;
    std::string fragment;
    ClassID type;
    Data data;
    std::vector<uint32> codes;
  };
  // The PNG has no profile of its own, so assigning one replaces nothing and by default gives no
  // record. Once uncalibrated images are no longer excepted it counts as an override, 80398, but
  // never as 80399, since the image is not CMYK.
  const CMCase cases[] = {
      {"its embedded profile", Placed(tiff, "image", box, id), kOTImage, {}, {}},
      {"a profile assigned over the embedded one",
       Placed(tiff, "image", box, id, assigned),
       kOTImage,
       {},
       {80398, 80399}},
      {"overrides allowed",
       Placed(tiff, "image", box, id, assigned),
       kOTImage,
       {{"no_image_overrides", ScriptData::Boolean(false)}},
       {80399}},
      {"CMYK profiles allowed",
       Placed(tiff, "image", box, id, assigned),
       kOTImage,
       {{"no_cmyk_profiles", ScriptData::Boolean(false)}},
       {80398}},
      {"a profile given to an image without one",
       Placed(rgbNoProfile, "image", "[0, 0, 7.2, 7.2]", id, assigned),
       kOTImage,
       {},
       {}},
      {"the same, uncalibrated images not excepted",
       Placed(rgbNoProfile, "image", "[0, 0, 7.2, 7.2]", id, assigned),
       kOTImage,
       {{"overrides_exclude_uncal", ScriptData::Boolean(false)}},
       {80398}},
      {"a PDF ignoring its CMYK profiles", Placed(pdf, "pdf", "[0, 0, 200, 100]", id), kOTPDF, {}, {}},
      {"a PDF honouring them",
       Placed(pdf, "pdf", "[0, 0, 200, 100]", id, R"("placement": {"cmykProfiles": "honor"})"),
       kOTPDF,
       {},
       {80400}},
  };
  for (const CMCase& c : cases) {
    SCOPED_TRACE(c.name);
    IDocument* doc = OpenFragment(c.fragment);
    ASSERT_TRUE(doc);
    // A new rule for each case, so that settings changed by one case do not carry over into the
    // next.
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ImageColorManagement");
    ASSERT_TRUE(rule);
    // The settings must be in place before the visit, because the records are made during it.
    for (const auto& [key, value] : c.data) SetData(rule.get(), key, value);
    std::vector<uint32> codes;
    for (const RecordFacts& r : VisitAll(rule.get(), {ID(doc, c.type, 11)})) {
      EXPECT_TRUE(r.reals.empty());
      codes.push_back(r.code);
    }
    // Compares the order as well as the codes: when both are found, the override comes before the
    // CMYK profile.
    EXPECT_EQ(codes, c.codes);
  }
  IDocument* doc = OpenFragment(Placed(tiff, "image", box, id, assigned));
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_ImageColorManagement");
  // The report has its sections the other way round from the records: the CMYK profile comes first
  // here, although its code 80399 is the second one the visit gives.
  EXPECT_EQ(WithoutObjectNames(Aggregate(rule.get(), doc, {ID(doc, kOTImage, 11)})),
            "Image CMYK Color Profile Active\n"
            "  * | Problem: The CMYK image is converted through a colour profile instead of printing its "
            "numbers as they are. | Fix: Remove the profile assigned to the CMYK image.\n"
            "Image Color Profile Overridden\n"
            "  * | Problem: The document assigns the image a colour profile in place of the one it embeds. | "
            "Fix: Use the image's embedded profile.\n");
}

// The figure in the record counts the layers whose visibility differs from the file's, not the
// layers the placement mentions. Naming both layers with the states they already have gives no
// record, switching on "Notes" alone gives 1, and switching both gives 2.
TEST_F(ImageArtworkRulesTest, OverriddenLayersOfAPlacedPDF) {
  // The example PDF has the layers "Artwork" (on) and "Notes" (off).
  const std::string pdf = std::string(QUILL_SOURCE_DIR) + "/examples/placed/spot-layers.pdf";
  const std::string box = "[0, 0, 200, 100]", id = "[1, 0, 0, 1, 0, 0]";
  struct LayerCase {
    const char* name;
    std::string placement;
    std::vector<RecordFacts> expected;
  };
  const LayerCase cases[] = {
      {"as the file has them", "", {}},
      {"set as the file has them", R"("placement": {"layers": {"Artwork": true, "Notes": false}})", {}},
      {"one shown", R"("placement": {"layers": {"Notes": true}})", {{80385, {1}, ""}}},
      {"both switched", R"("placement": {"layers": {"Artwork": false, "Notes": true}})", {{80385, {2}, ""}}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    IDocument* doc = OpenFragment(Placed(pdf, "pdf", box, id, c.placement));
    ASSERT_TRUE(doc);
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_LayerVisibility");
    ASSERT_TRUE(rule);
    // Compared exactly, without an allowance, because the figures are small whole counts.
    EXPECT_EQ(VisitAll(rule.get(), {ID(doc, kOTPDF, 11)}), c.expected);
  }
  // An image has no layers to override.
  IDocument* image = OpenFragment(Placed(fFiles.Path("rgb.png"), "image", "[0, 0, 7.2, 7.2]", id));
  InterfacePtr<IPreflightRuleInfo> rule = MakeRule("TRVO_LayerVisibility");
  // The rule must give an empty result for an image and not fail on it. The object is looked up in
  // the image's own document, as an ID belongs to the document it was taken from.
  EXPECT_TRUE(VisitAll(rule.get(), {ID(image, kOTImage, 11)}).empty());
  // Two documents are needed for the wording, which changes with the count: "2 layers" for this
  // one and "one layer" for the next. The rule has no settings to reset, so one instance serves
  // both.
  IDocument* two = OpenFragment(
      Placed(pdf, "pdf", box, id, R"("placement": {"layers": {"Artwork": false, "Notes": true}})"));
  IDocument* one = OpenFragment(Placed(pdf, "pdf", box, id, R"("placement": {"layers": {"Notes": true}})"));
  EXPECT_EQ(
      WithoutObjectNames(Aggregate(rule.get(), two, {ID(two, kOTPDF, 11)})),
      "Layer visibility override\n"
      "  * | Problem: The document shows or hides 2 layers of the placed file otherwise than the file "
      "does. "
      "| Fix: Use the file's own layer visibility, or save the file with the layers shown as wanted.\n");
  EXPECT_EQ(WithoutObjectNames(Aggregate(rule.get(), one, {ID(one, kOTPDF, 11)})),
            "Layer visibility override\n"
            "  * | Problem: The document shows or hides one layer of the placed file otherwise than the file "
            "does. | Fix: Use the file's own layer visibility, or save the file with the layers shown as "
            "wanted.\n");
}

// A result of 0 accepts the value, 30481 means out of range, and 30477 an unknown key or a wrong
// type. Types are not equally strict: an integer is refused for a resolution or a stroke width
// even where the number would fit, but accepted for the tolerance and for the trap-safe switch.
// The layer rule has no keys and accepts any name.
TEST_F(ImageArtworkRulesTest, DefaultsAndValidation) {
  struct VCase {
    const char* rule;
    const char* key;
    ScriptData value;
    ErrorCode expected;
  };
  const VCase cases[] = {
      {"TRVO_ImageResolution", "color_min_res", ScriptData::Real(1), 0},
      {"TRVO_ImageResolution", "color_min_res", ScriptData::Real(0.5), 30481},
      {"TRVO_ImageResolution", "color_max_res", ScriptData::Real(9600), 0},
      {"TRVO_ImageResolution", "color_max_res", ScriptData::Real(9601), 30481},
      // A minimum above the stored maximum (1200), a maximum below the stored minimum (800).
      {"TRVO_ImageResolution", "color_min_res", ScriptData::Real(1300), 30481},
      {"TRVO_ImageResolution", "bw_max_res", ScriptData::Real(700), 30481},
      {"TRVO_ImageResolution", "gray_min_res", ScriptData::Int32(300), 30477},
      {"TRVO_ImageResolution", "tolerance", ScriptData::Int32(3), 0},
      {"TRVO_ImageResolution", "minRes", ScriptData::Real(300), 30477},
      {"TRVO_StrokeRequirements", "min_width", ScriptData::Real(0.001), 0},
      {"TRVO_StrokeRequirements", "min_width", ScriptData::Real(0.0005), 30481},
      {"TRVO_StrokeRequirements", "min_width", ScriptData::Real(101), 30481},
      {"TRVO_StrokeRequirements", "min_width", ScriptData::Int32(1), 30477},
      {"TRVO_StrokeRequirements", "min_width_trap_safe_only", ScriptData::Int32(1), 0},
      {"TRVO_StrokeRequirements", "min_width_enabled", ScriptData::Boolean(true), 30477},
      {"TRVO_ImageColorManagement", "no_cmyk_profiles", ScriptData::Boolean(false), 0},
      {"TRVO_ImageColorManagement", "no_profiles", ScriptData::Boolean(false), 30477},
      {"TRVO_LayerVisibility", "anything", ScriptData::Boolean(false), 0},
  };
  for (const VCase& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.key);
    // Limits are also checked against the stored opposite limit, so each case needs a rule that
    // still holds its defaults; the 1300 case, for instance, relies on the stored maximum of 1200.
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(c.rule);
    ASSERT_TRUE(rule);
    EXPECT_EQ(
        Visitor(rule.get())->ValidateRuleData(QRString(c.key, QRString::TranslateDuringCall::kNo), c.value),
        c.expected);
  }
  // These counts must change with the rules' settings. Thirteen fits four keys, an on switch and a
  // value for minimum and maximum, for each of colour, gray and one-bit, plus the tolerance: 3 * 4
  // + 1.
  const std::pair<const char*, size_t> keyCounts[] = {{"TRVO_ImageResolution", 13},
                                                      {"TRVO_StrokeRequirements", 2},
                                                      {"TRVO_ImageColorManagement", 3},
                                                      {"TRVO_LayerVisibility", 0}};
  for (auto [id, count] : keyCounts) {
    InterfacePtr<IPreflightRuleInfo> rule = MakeRule(id);
    InterfacePtr<IPreflightRuleData> data(rule.get(), kPreflightRuleDataIID);
    // Starts empty for each rule, so its size afterwards is the number of keys that rule reports.
    std::vector<QRString> keys;
    data->GetDataKeys(keys);
    EXPECT_EQ(keys.size(), count) << id;
  }
}

}  // namespace
}  // namespace builtintest
