// Facts of placed files are read from real PNG, JPEG, TIFF, PDF and EPS files, checked against the
// libraries read directly, and malformed files give a reason instead of a crash.
#include "placed/PlacedFacts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/placed/PlacedFileWriters.h"
#include "placed/WorkingProfiles.h"

namespace {

namespace fs = std::filesystem;
using hostplaced::ColorSpace;
using hostplaced::FileKind;

// Gives each test its own scratch folder and an emptied process-wide cache, so no test sees files
// or cached facts left by another.
class PlacedFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test binaries running at the same time apart, and the test name does
    // the same for tests within one process.
    fDir = fs::temp_directory_path() / ("quill-placed-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown can leave a folder behind under a process id that comes up
    // again, so the folder is emptied before use.
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    hostplaced::PlacedFileCache::Shared().Clear();
  }
  void TearDown() override { fs::remove_all(fDir); }
  fs::path fDir;
};

// One row of the table below: a writer that makes the file, and the facts the reader must then
// report for it.
struct ImageCase {
  std::string name;
  std::function<void(const fs::path&)> write;
  FileKind kind;
  // The component count leaves out alpha: an RGBA PNG expects 3 with alpha set, and gray plus
  // alpha expects 1. An indexed image counts 1, the palette index.
  uint32_t width, height, bits, components;
  ColorSpace space;
  bool alpha;
  // Empty when the file gives no absolute resolution, as in aspect.jpg, whose density unit 0 makes
  // the two density values a mere ratio.
  std::optional<double> ppi;
  bool icc;
};

TEST_F(PlacedFactsTest, ImageFactsComeFromTheFile) {
  using namespace placedtest;
  // The expected resolutions are the stored values converted to pixels per inch. PNG stores pixels
  // per metre: 11811 x 0.0254 = 299.9994 and 2835 x 0.0254 = 72.009. Values per centimetre are
  // multiplied by 2.54: 100 gives 254 and 118.11 gives 299.9994.
  const ImageCase cases[] = {
      {"rgb.png", [](auto& p) { WritePng(p, {4, 3, PNG_COLOR_TYPE_RGB, 8, 11811, true}); }, FileKind::kPNG, 4, 3, 8,
       3, ColorSpace::kRGB, false, 299.9994, true},
      {"gray16.png", [](auto& p) { WritePng(p, {2, 2, PNG_COLOR_TYPE_GRAY, 16, 0, false}); }, FileKind::kPNG, 2, 2,
       16, 1, ColorSpace::kGray, false, std::nullopt, false},
      {"rgba.png", [](auto& p) { WritePng(p, {3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, 2835, false}); }, FileKind::kPNG, 3,
       1, 8, 3, ColorSpace::kRGB, true, 72.009, false},
      {"indexed.png", [](auto& p) { WritePng(p, {5, 2, PNG_COLOR_TYPE_PALETTE, 8, 0, false}); }, FileKind::kPNG, 5,
       2, 8, 1, ColorSpace::kIndexed, false, std::nullopt, false},
      {"rgb.jpg", [](auto& p) { WriteJpeg(p, {16, 8, JCS_RGB, 3, 1, 72, true}); }, FileKind::kJPEG, 16, 8, 8, 3,
       ColorSpace::kRGB, false, 72.0, true},
      // A CMYK JPEG carries no JFIF marker, so no resolution.
      {"cmyk.jpg", [](auto& p) { WriteJpeg(p, {8, 8, JCS_CMYK, 4, 1, 300, false}); }, FileKind::kJPEG, 8, 8, 8, 4,
       ColorSpace::kCMYK, false, std::nullopt, false},
      {"dpcm.jpg", [](auto& p) { WriteJpeg(p, {8, 8, JCS_GRAYSCALE, 1, 2, 100, false}); }, FileKind::kJPEG, 8, 8, 8,
       1, ColorSpace::kGray, false, 254.0, false},
      {"aspect.jpg", [](auto& p) { WriteJpeg(p, {8, 8, JCS_GRAYSCALE, 1, 0, 1, false}); }, FileKind::kJPEG, 8, 8, 8,
       1, ColorSpace::kGray, false, std::nullopt, false},
      {"cmyk.tif", [](auto& p) { WriteTiff(p, {5, 4, PHOTOMETRIC_SEPARATED, 4, 8, 300, RESUNIT_INCH, true}); },
       FileKind::kTIFF, 5, 4, 8, 4, ColorSpace::kCMYK, false, 300.0, true},
      {"rgb16.tif", [](auto& p) { WriteTiff(p, {2, 2, PHOTOMETRIC_RGB, 3, 16, 118.11f, RESUNIT_CENTIMETER}); },
       FileKind::kTIFF, 2, 2, 16, 3, ColorSpace::kRGB, false, 299.9994, false},
      {"lab.tif", [](auto& p) { WriteTiff(p, {2, 2, PHOTOMETRIC_CIELAB, 3, 8, 0}); }, FileKind::kTIFF, 2, 2, 8, 3,
       ColorSpace::kLab, false, std::nullopt, false},
      {"graya.tif", [](auto& p) { WriteTiff(p, {2, 2, PHOTOMETRIC_MINISBLACK, 2, 8, 72, RESUNIT_INCH, false, true}); },
       FileKind::kTIFF, 2, 2, 8, 1, ColorSpace::kGray, true, 72.0, false},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = fDir / c.name;
    c.write(p);
    const hostplaced::PlacedFileFacts facts = hostplaced::ReadPlacedFile(p);
    // A fatal failure leaves the whole test, not just this row, so the rows after it go unchecked.
    // Both assertions are needed before facts.image is dereferenced.
    ASSERT_TRUE(facts.Readable()) << facts.reason;
    ASSERT_TRUE(facts.image);
    const hostplaced::ImageFacts& f = *facts.image;
    EXPECT_EQ(facts.kind, c.kind);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.bitsPerComponent, c.bits);
    EXPECT_EQ(f.components, c.components);
    EXPECT_EQ(f.space, c.space);
    EXPECT_EQ(f.alpha, c.alpha);
    // Presence is compared first and the value only when both sides have one, so a missing
    // resolution shows up as a failure here instead of a read of an empty optional.
    EXPECT_EQ(f.ppiX.has_value(), c.ppi.has_value());
    if (c.ppi && f.ppiX) EXPECT_NEAR(*f.ppiX, *c.ppi, 0.01);
    EXPECT_EQ(f.icc.has_value(), c.icc);
    // The rows with a profile all expect an RGB display profile, even cmyk.tif, so the profile's
    // colour space is checked on its own and not against the image's.
    if (c.icc && f.icc) {
      // What lcms2 says of the same bytes.
      cmsHPROFILE prof = cmsOpenProfileFromMem(f.iccBytes.data(), cmsUInt32Number(f.iccBytes.size()));
      ASSERT_NE(prof, nullptr);
      char desc[256] = {};
      cmsGetProfileInfoASCII(prof, cmsInfoDescription, "en", "US", desc, sizeof desc);
      EXPECT_EQ(f.icc->description, desc);
      EXPECT_EQ(f.icc->SpaceName(), "RGB");
      EXPECT_EQ(f.icc->ClassName(), "Display");
      cmsCloseProfile(prof);
    }
  }
}

// Checks the shape of decoded pixels: samples keep the file's depth, down to packed single bits,
// except that a palette image comes out as 8-bit RGB.
TEST_F(PlacedFactsTest, DecodesInterleavedPixelsAtTheFilesDepth) {
  using namespace placedtest;
  WriteTiff(fDir / "cmyk.tif", {5, 4, PHOTOMETRIC_SEPARATED, 4, 8, 300});
  // Nine one-bit pixels do not fill whole bytes, so the row length must round up: (9 x 1 x 1 + 7)
  // / 8 = 2 bytes. A width of 8 would not show a missing round-up.
  WriteTiff(fDir / "bw.tif", {9, 2, PHOTOMETRIC_MINISBLACK, 1, 1, 300});
  WritePng(fDir / "gray16.png", {2, 2, PNG_COLOR_TYPE_GRAY, 16});
  WritePng(fDir / "bw.png", {9, 2, PNG_COLOR_TYPE_GRAY, 1});
  WritePng(fDir / "indexed.png", {3, 2, PNG_COLOR_TYPE_PALETTE, 2});
  WriteJpeg(fDir / "rgb.jpg", {16, 8, JCS_RGB, 3});
  // These are decoded values, which can differ from the facts: an indexed PNG has 1 component in
  // its facts but 3 channels here, because decoding looks its colours up in the palette.
  const struct {
    std::string name;
    uint32_t channels, bits;
    ColorSpace space;
  } cases[] = {{"cmyk.tif", 4, 8, ColorSpace::kCMYK},    {"bw.tif", 1, 1, ColorSpace::kGray},
               {"gray16.png", 1, 16, ColorSpace::kGray}, {"bw.png", 1, 1, ColorSpace::kGray},
               {"indexed.png", 3, 8, ColorSpace::kRGB},  {"rgb.jpg", 3, 8, ColorSpace::kRGB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto r = hostplaced::DecodeImage(ReadFile(fDir / c.name), &why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->channels, c.channels);
    EXPECT_EQ(r->bitsPerComponent, c.bits);
    EXPECT_EQ(r->space, c.space);
    // Rows follow each other with no padding beyond the last partial byte, so the buffer is
    // exactly the row length times the height.
    EXPECT_EQ(r->pixels.size(), r->RowBytes() * r->height);
    // Widening to 64 bits first keeps the product from overflowing. For cmyk.tif it is 5 x 4 x 8 =
    // 160 bits, or 20 bytes.
    EXPECT_EQ(r->RowBytes(), (uint64_t(r->width) * r->channels * r->bitsPerComponent + 7) / 8);
  }
  // The CMYK TIFF's first pixel as libtiff stores it: 0, 7, 14, 21.
  auto r = hostplaced::DecodeImage(ReadFile(fDir / "cmyk.tif"), nullptr);
  ASSERT_TRUE(r);
  EXPECT_EQ(std::vector<uint8_t>(r->pixels.begin(), r->pixels.begin() + 4), (std::vector<uint8_t>{0, 7, 14, 21}));
}

TEST_F(PlacedFactsTest, CacheReadsAndDecodesEachFileOnceUntilItIsReplaced) {
  using namespace placedtest;
  const fs::path p = fDir / "a.png";
  WritePng(p, {4, 3});
  auto& cache = hostplaced::PlacedFileCache::Shared();
  // The counters belong to the shared cache and may already stand above zero, so the test compares
  // differences from these starting values.
  const uint64_t reads = cache.FactReads(), decodes = cache.Decodes();
  // Facts and pixels are asked for in turn, so the single read and single decode expected below
  // also show that neither request makes the other one repeat its work.
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(cache.Facts(p)->image);
    ASSERT_TRUE(cache.Pixels(p));
  }
  EXPECT_EQ(cache.FactReads() - reads, 1u);
  EXPECT_EQ(cache.Decodes() - decodes, 1u);
  // A replaced file (another size) is read again.
  WritePng(p, {8, 3});
  // Nothing clears the cache after the file is rewritten; the cache has to notice the change by
  // itself when it is next asked.
  EXPECT_EQ(cache.Facts(p)->image->width, 8u);
  EXPECT_EQ(cache.FactReads() - reads, 2u);
  // A removed file answers its reason, and a file put back is read again.
  fs::remove(p);
  // A missing file still yields an object that can be dereferenced, with the reason filled in.
  // That answer must not stick once a file is back at the same path.
  EXPECT_EQ(cache.Facts(p)->reason, "no such file");
  WritePng(p, {2, 2});
  EXPECT_EQ(cache.Facts(p)->image->width, 2u);
}

TEST_F(PlacedFactsTest, PdfFactsMatchWhatQpdfReads) {
  const std::vector<uint8_t> bytes = placedtest::MakePdf();
  std::string why;
  auto f = hostplaced::ReadPdfFacts(bytes, &why);
  ASSERT_TRUE(f) << why;
  EXPECT_EQ(f->pageCount, 2u);
  // The size must be asserted before the pages are indexed; the same holds for the fonts and
  // layers below.
  ASSERT_EQ(f->pages.size(), 2u);
  EXPECT_EQ(f->pages[0].mediaBox.x1, 200);
  EXPECT_EQ(f->pages[0].trimBox.x0, 10);
  EXPECT_EQ(f->pages[0].trimBox.y1, 90);
  EXPECT_EQ(f->pages[1].trimBox.x1, 300);  // no trim box: the crop box, which is the media box
  ASSERT_EQ(f->fonts.size(), 2u);
  // The six-letter subset prefix of a PDF font name, as in ABCDEF+DejaVuSans, is split from the
  // base name. The last field tells whether the font is embedded.
  EXPECT_EQ(f->fonts[0], (hostplaced::PdfFont{"DejaVuSans", "ABCDEF", "TrueType", true}));
  EXPECT_EQ(f->fonts[1], (hostplaced::PdfFont{"Helvetica", "", "Type1", false}));
  EXPECT_EQ(f->spotColors, std::vector<std::string>{"PANTONE 185 C"});
  EXPECT_TRUE(f->transparency);
  ASSERT_EQ(f->layers.size(), 2u);
  EXPECT_EQ(f->layers[0].name, "Artwork");
  EXPECT_TRUE(f->layers[0].visibleByDefault);
  EXPECT_EQ(f->layers[1].name, "Notes");
  EXPECT_FALSE(f->layers[1].visibleByDefault);
  // The same counts as qpdf gives directly.
  QPDF q;
  // QPDF reads from this buffer without owning it, so bytes must outlive q. The first argument is
  // only a label for messages.
  q.processMemoryFile("x", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_EQ(q.getAllPages().size(), f->pageCount);
}

TEST(PlacedEps, FactsFromStructuringComments) {
  // The text holds cases that are easy to get wrong: two bounding boxes, lists continued with %%+,
  // a font both needed and supplied, and an OPI block after the end of the header comments.
  const std::string eps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: test\n%%BoundingBox: 0 0 100 50\n%%HiResBoundingBox: 0 0 100.5 "
      "50.25\n%%DocumentNeededResources: font Helvetica Times-Roman\n%%+ font Courier\n%%DocumentSuppliedResources: "
      "font Courier\n%%DocumentProcessColors: Cyan Black\n%%DocumentCustomColors: (PANTONE 300 C)\n%%+ (Gold)\n"
      "%%EndComments\n%%BeginOPI: 1.3\n%ALDImageFileName: (hires/photo.tif)\n%%EndOPI\n";
  std::vector<uint8_t> bytes(eps.begin(), eps.end());
  auto f = hostplaced::ReadEpsFacts(bytes, nullptr);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->hasBoundingBox);
  // The high-resolution box wins over the whole-number one, which would give 100 and 50.
  EXPECT_DOUBLE_EQ(f->urx, 100.5);
  EXPECT_DOUBLE_EQ(f->ury, 50.25);
  // Courier is listed as needed on the continuation line, but the file supplies it, so it is left
  // out of the needed fonts.
  EXPECT_EQ(f->neededFonts, (std::vector<std::string>{"Helvetica", "Times-Roman"}));
  EXPECT_EQ(f->suppliedFonts, std::vector<std::string>{"Courier"});
  EXPECT_EQ(f->processColors, (std::vector<std::string>{"Cyan", "Black"}));
  // Names stand in parentheses, so the spaces inside PANTONE 300 C do not split it. Gold comes
  // from the continuation line.
  EXPECT_EQ(f->customColors, (std::vector<std::string>{"PANTONE 300 C", "Gold"}));
  EXPECT_TRUE(f->opi);
  EXPECT_EQ(f->opiImageFile, "hires/photo.tif");
  EXPECT_EQ(f->creator, "test");
}

TEST(PlacedEps, DosHeaderGivesThePreviewAndChecksItsOffsets) {
  const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 1 2 3 4\n";
  const std::string tiff = "II*\0preview";
  // Builds the 30-byte binary header: 4 signature bytes, six 32-bit fields and a 2-byte checksum
  // field. The two zero fields are the offset and length of an absent metafile preview.
  auto header = [](uint32_t psOff, uint32_t psLen, uint32_t tiffOff, uint32_t tiffLen) {
    std::vector<uint8_t> h = {0xC5, 0xD0, 0xD3, 0xC6};
    for (uint32_t v : {psOff, psLen, 0u, 0u, tiffOff, tiffLen}) {
      // Low byte first, so 30 is written as 1E 00 00 00.
      for (int i = 0; i < 4; ++i) h.push_back(uint8_t(v >> (8 * i)));
    }
    h.push_back(0xFF), h.push_back(0xFF);
    return h;
  };
  // The PostScript starts right after the header at 30 and is 47 bytes long, so the preview starts
  // at 77. The two inserts below must keep this order for the offsets to hold.
  std::vector<uint8_t> good = header(30, uint32_t(ps.size()), uint32_t(30 + ps.size()), uint32_t(tiff.size()));
  good.insert(good.end(), ps.begin(), ps.end());
  good.insert(good.end(), tiff.begin(), tiff.end());
  auto f = hostplaced::ReadEpsFacts(good, nullptr);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->hasBoundingBox);
  EXPECT_EQ(f->tiffPreview.size(), tiff.size());
  // The length is chosen to wrap: 30 + 0xFFFFFFF0 is 14 in 32-bit arithmetic, which would seem to
  // lie inside this 30-byte file. The bounds check must not add the two in 32 bits.
  std::vector<uint8_t> bad = header(30, 0xFFFFFFF0u, 0, 0);
  std::string why;
  EXPECT_FALSE(hostplaced::ReadEpsFacts(bad, &why));
  EXPECT_EQ(why, "the EPS header points past the end of the file");
  // A missing bounding box is not a read error: the facts come back, with the flag unset.
  std::vector<uint8_t> noBox = {'%', '!', 'P', 'S', '-', 'A', 'd', 'o', 'b', 'e', '\n'};
  auto nb = hostplaced::ReadEpsFacts(noBox, nullptr);
  ASSERT_TRUE(nb);
  EXPECT_FALSE(nb->hasBoundingBox);
}

TEST_F(PlacedFactsTest, MalformedFilesGiveAReason) {
  using namespace placedtest;
  WritePng(fDir / "good.png", {4, 3});
  std::vector<uint8_t> png = ReadFile(fDir / "good.png");
  // The PNG signature and IHDR chunk take 33 bytes, so the cut falls inside the chunk that follows
  // and the image data is incomplete.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
  // A PNG header declaring 2^31-1 x 2^31-1 pixels (the IHDR's CRC is wrong too).
  std::vector<uint8_t> huge = png;
  // Bytes 16 to 23 hold the width and height, high byte first. Bytes 16 and 20 become 0x7F and the
  // others 0xFF, so each number reads 7F FF FF FF.
  for (int i = 16; i < 24; ++i) huge[i] = i % 4 == 0 ? 0x7F : 0xFF;
  WriteJpeg(fDir / "good.jpg", {8, 8, JCS_RGB, 3});
  std::vector<uint8_t> jpeg = ReadFile(fDir / "good.jpg");
  std::vector<uint8_t> jpegCut(jpeg.begin(), jpeg.begin() + 30);
  // The page tree node lists itself as its own child, so a reader that follows /Kids without
  // remembering visited nodes would never finish.
  const std::string pdfText = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages "
                              "/Kids [2 0 R] /Count 1 >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
  const struct {
    std::string name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated.png", truncated},
      {"huge.png", huge},
      {"cut.jpg", jpegCut},
      {"tiff-header-only.tif", {'I', 'I', '*', 0, 8, 0, 0, 0}},
      {"garbage.pdf", {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', 'x'}},
      {"cyclic-pages.pdf", std::vector<uint8_t>(pdfText.begin(), pdfText.end())},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(fDir / c.name, c.bytes);
    const hostplaced::PlacedFileFacts f = hostplaced::ReadPlacedFile(fDir / c.name);
    EXPECT_FALSE(f.Readable());
    EXPECT_FALSE(f.reason.empty());
    std::string why;
    // The same bytes also go straight to the decoder, which must refuse them too. The PDF rows
    // fail here in any case, since they are not images.
    EXPECT_FALSE(hostplaced::DecodeImage(c.bytes, &why));
  }
  // A small JPEG whose frame header declares 10000 x 10000 pixels: the facts say so, decoding is
  // refused before 300 megabytes are allocated.
  std::vector<uint8_t> big = jpeg;
  // Looks for the baseline frame marker FF C0, starting after the two-byte start-of-image marker.
  // The bound keeps the writes up to i + 8 inside the buffer.
  for (size_t i = 2; i + 9 < big.size(); ++i) {
    if (big[i] == 0xFF && big[i + 1] == 0xC0) {
      // After the marker come a 2-byte length and a 1-byte precision, then height and width, high
      // byte first. 0x2710 is 10000.
      big[i + 5] = 0x27, big[i + 6] = 0x10, big[i + 7] = 0x27, big[i + 8] = 0x10;
      break;
    }
  }
  auto bigFacts = hostplaced::ReadImageFacts(big, nullptr);
  ASSERT_TRUE(bigFacts);
  EXPECT_EQ(bigFacts->width, 10000u);
  std::string why;
  EXPECT_FALSE(hostplaced::DecodeImage(big, &why));
  // Matching part of the message shows that the size check refused the file, not some later
  // decoding error.
  EXPECT_NE(why.find("far more than its"), std::string::npos) << why;
  // Special files are refused by the reader, with its reason.
  EXPECT_EQ(hostplaced::ReadPlacedFile(fDir).reason, "is a directory");
}

}  // namespace

namespace {

// The built-in working profiles are real profiles: lcms2 reads them and the CMYK one turns white
// into no ink and black into heavy ink.
TEST(WorkingProfiles, AreProfilesLcmsUses) {
  auto cmyk = hostplaced::ReadIccProfile(hostplaced::DefaultCmykProfileBytes(), nullptr);
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->description, hostplaced::kDefaultCmykDescription);
  EXPECT_EQ(cmyk->ClassName(), "Output");
  EXPECT_EQ(cmyk->SpaceName(), "CMYK");
  auto srgb = hostplaced::ReadIccProfile(hostplaced::SrgbProfileBytes(), nullptr);
  ASSERT_TRUE(srgb);
  EXPECT_EQ(srgb->SpaceName(), "RGB");

  const auto& c = hostplaced::DefaultCmykProfileBytes();
  const auto& s = hostplaced::SrgbProfileBytes();
  cmsHPROFILE pc = cmsOpenProfileFromMem(c.data(), cmsUInt32Number(c.size()));
  cmsHPROFILE ps = cmsOpenProfileFromMem(s.data(), cmsUInt32Number(s.size()));
  // Relative colorimetric intent maps the white of one profile to the white of the other, which is
  // why white is expected to come out as almost no ink.
  cmsHTRANSFORM t = cmsCreateTransform(ps, TYPE_RGB_8, pc, TYPE_CMYK_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(t, nullptr);
  // Two pixels, white then black. The output has four bytes for each, so out[0] to out[3] belong
  // to white and out[7] is the black ink of the black pixel.
  const uint8_t rgb[6] = {255, 255, 255, 0, 0, 0};
  uint8_t out[8] = {};
  cmsDoTransform(t, rgb, out, 2);
  // Full ink is 255, so 3 allows about 1 percent of rounding, and the 240 below asks for about 94
  // percent black.
  for (int i = 0; i < 4; ++i) EXPECT_LE(out[i], 3) << i;
  EXPECT_GE(out[7], 240);
  cmsDeleteTransform(t);
  cmsCloseProfile(pc);
  cmsCloseProfile(ps);
}

}  // namespace

namespace {

const fs::path kPlacedExamples = fs::path(QUILL_SOURCE_DIR) / "examples" / "placed";

// The example placed files read as the libraries read them directly.
TEST(PlacedExamples, FactsMatchTheLibraries) {
  hostplaced::PlacedFileCache::Shared().Clear();
  {
    const auto f = hostplaced::ReadPlacedFile(kPlacedExamples / "plate-cmyk.tif");
    ASSERT_TRUE(f.Readable()) << f.reason;
    TIFF* t = TIFFOpen((kPlacedExamples / "plate-cmyk.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint32_t w = 0, h = 0, iccLen = 0;
    uint16_t photometric = 0;
    void* icc = nullptr;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    // libtiff hands back a pointer into memory it owns, so icc is valid only until TIFFClose and
    // must not be freed here.
    TIFFGetField(t, TIFFTAG_ICCPROFILE, &iccLen, &icc);
    EXPECT_EQ(f.image->width, w);
    EXPECT_EQ(f.image->height, h);
    EXPECT_EQ(photometric, PHOTOMETRIC_SEPARATED);
    EXPECT_EQ(f.image->space, ColorSpace::kCMYK);
    EXPECT_EQ(f.image->iccBytes.size(), iccLen);
    cmsHPROFILE p = cmsOpenProfileFromMem(icc, iccLen);
    char desc[256] = {};
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", desc, sizeof desc);
    ASSERT_TRUE(f.image->icc);
    EXPECT_EQ(f.image->icc->description, desc);
    EXPECT_EQ(f.image->icc->SpaceName(), "CMYK");
    cmsCloseProfile(p);
    TIFFClose(t);
    EXPECT_NEAR(*f.image->ppiX, 300, 1e-6);
  }
  {
    const auto f = hostplaced::ReadPlacedFile(kPlacedExamples / "photo-72ppi.jpg");
    ASSERT_TRUE(f.Readable()) << f.reason;
    EXPECT_EQ(f.image->space, ColorSpace::kRGB);
    EXPECT_NEAR(*f.image->ppiX, 72, 1e-6);
    EXPECT_FALSE(f.image->icc);
  }
  {
    const auto f = hostplaced::ReadPlacedFile(kPlacedExamples / "spot-layers.pdf");
    ASSERT_TRUE(f.Readable()) << f.reason;
    QPDF q;
    q.processFile((kPlacedExamples / "spot-layers.pdf").c_str());
    EXPECT_EQ(f.pdf->pageCount, q.getAllPages().size());
    // Each font name is kept once even when several pages use it, to match the facts, which list a
    // font once for the whole file.
    std::vector<std::string> direct;
    for (QPDFObjectHandle page : q.getAllPages()) {
      QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
      for (const std::string& k : fonts.getKeys()) {
        // qpdf returns names with their leading slash, which substr(1) drops; a subset prefix
        // stays in place.
        std::string name = fonts.getKey(k).getKey("/BaseFont").getName().substr(1);
        if (std::find(direct.begin(), direct.end(), name) == direct.end()) direct.push_back(name);
      }
    }
    std::vector<std::string> read;
    // The facts keep the subset tag apart, so it is joined back on with a plus sign to give the
    // name as the PDF holds it. Both lists are then sorted, because their orders may differ.
    for (const auto& font : f.pdf->fonts) read.push_back((font.subsetTag.empty() ? "" : font.subsetTag + "+") + font.baseName);
    std::sort(direct.begin(), direct.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, direct);
    ASSERT_EQ(f.pdf->fonts.size(), 2u);
    // Checks both directions at once: DejaVuSans must be embedded, and the other font must not be.
    for (const auto& font : f.pdf->fonts) EXPECT_EQ(font.embedded, font.baseName == "DejaVuSans") << font.baseName;
    EXPECT_EQ(f.pdf->spotColors, std::vector<std::string>{"Spot Orange"});
    EXPECT_TRUE(f.pdf->transparency);
    ASSERT_EQ(f.pdf->layers.size(), 2u);
    EXPECT_FALSE(f.pdf->layers[1].visibleByDefault);
  }
  {
    const auto f = hostplaced::ReadPlacedFile(kPlacedExamples / "logo-opi.eps");
    ASSERT_TRUE(f.Readable()) << f.reason;
    EXPECT_TRUE(f.eps->opi);
    EXPECT_EQ(f.eps->opiImageFile, "hires/logo-full.tif");
    EXPECT_EQ(f.eps->customColors, std::vector<std::string>{"Spot Orange"});
    std::string why;
    // The preview bytes are a complete TIFF of their own, so the image reader can take them from
    // memory like any other file's contents.
    auto preview = hostplaced::ReadImageFacts(f.eps->tiffPreview, &why);
    ASSERT_TRUE(preview) << why;
    EXPECT_EQ(preview->width, 40u);
  }
}

}  // namespace
