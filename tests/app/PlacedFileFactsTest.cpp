// `quill open` lists each placed file with the facts read from it: checked against libtiff, libjpeg,
// lcms2 and qpdf called directly on the same files; files that cannot be read say why while the
// rest of the document is still listed.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Gives each test its own copy of the placed example, because the tests overwrite, remove and
// replace files in it.
class PlacedFileFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples" / "placed", fFiles.path() / "placed");
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", ""}};
  }
  fs::path File(const std::string& name) const { return fFiles.path() / "placed" / name; }
  quilltest::QuillResult Open() const {
    return RunQuill({"open", File("placed.qdoc").string()}, Env(), {.timeoutSeconds = 60});
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

// Builds the expected image line from what libtiff and lcms2 read. The file must open and carry an
// embedded ICC profile. The words CMYK and Output are fixed in the text, and the two expectations
// before the return confirm that they fit the file.
std::string TiffLine(const fs::path& file) {
  TIFF* t = TIFFOpen(file.c_str(), "r");
  // TIFFGetField takes untyped pointers, so each variable must have the exact type of its tag: 32
  // bits for the sizes and the profile length, 16 bits for the sample depth and photometric value,
  // float for the resolutions.
  uint32_t w = 0, h = 0, iccLen = 0;
  uint16_t bits = 0, photometric = 0;
  float rx = 0, ry = 0;
  void* icc = nullptr;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(t, TIFFTAG_XRESOLUTION, &rx);
  TIFFGetField(t, TIFFTAG_YRESOLUTION, &ry);
  // The profile bytes remain the property of the TIFF handle, so they are used before TIFFClose.
  TIFFGetField(t, TIFFTAG_ICCPROFILE, &iccLen, &icc);
  cmsHPROFILE p = cmsOpenProfileFromMem(icc, iccLen);
  char desc[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", desc, sizeof desc);
  const bool output = cmsGetDeviceClass(p) == cmsSigOutputClass;
  const bool cmyk = cmsGetColorSpace(p) == cmsSigCmykData;
  cmsCloseProfile(p);
  TIFFClose(t);
  EXPECT_EQ(photometric, PHOTOMETRIC_SEPARATED);
  EXPECT_TRUE(output && cmyk);
  return "      image: " + std::to_string(w) + " x " + std::to_string(h) + " pixels, CMYK, " +
         std::to_string(bits) + " bits per channel, " + Number(rx) + " x " + Number(ry) + " ppi, profile \"" +
         desc + "\" (Output, CMYK)\n";
}

// Builds the expected line for a JPEG from its header alone; no pixels are decoded. "No profile"
// is fixed text that holds for the example picture, and the densities are written as ppi just as
// they are stored.
std::string JpegLine(const fs::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  jpeg_decompress_struct c{};
  jpeg_error_mgr err{};
  // The error handler has to be in place before the decompressor is created, because creation can
  // already report an error through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  const std::string line =
      "      image: " + std::to_string(c.image_width) + " x " + std::to_string(c.image_height) +
      " pixels, RGB, " + std::to_string(c.data_precision) + " bits per channel, " +
      std::to_string(c.X_density) + " x " + std::to_string(c.Y_density) + " ppi, no profile\n";
  // The file stores YCbCr, which decodes to RGB; this is why the line above says RGB.
  EXPECT_EQ(c.jpeg_color_space, JCS_YCbCr);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return line;
}

// Builds the three expected lines for the PDF with qpdf. The file must have fonts on its first
// page and at least two layers.
std::vector<std::string> PdfLines(const fs::path& file) {
  QPDF q;
  q.processFile(file.c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
  // A page without a crop box uses its media box. Items 2 and 3 are the upper right corner, which
  // equals width and height only for a box that starts at 0 0.
  QPDFObjectHandle box = pages[0].getAttribute("/MediaBox", false);
  std::string fonts;
  QPDFObjectHandle res = pages[0].getAttribute("/Resources", false);
  QPDFObjectHandle fontDict = res.getKey("/Font");
  // The keys come as a sorted set, so the fonts are expected in the order of their resource names.
  for (const std::string& k : fontDict.getKeys()) {
    QPDFObjectHandle font = fontDict.getKey(k);
    std::string name = font.getKey("/BaseFont").getName().substr(1);
    std::string tag;
    // A subset font's name starts with six letters and a plus sign: "ABCDEF+Name" gives the tag
    // "ABCDEF" and the name "Name". The tag is taken first, because the second assignment cuts it
    // off.
    if (name.size() > 7 && name[6] == '+') tag = name.substr(0, 6), name = name.substr(7);
    // Only /FontFile2, the key of embedded TrueType programs, counts here, so an example font
    // embedded under another key would need a wider test.
    const bool embedded =
        font.getKey("/FontDescriptor").isDictionary() && font.getKey("/FontDescriptor").hasKey("/FontFile2");
    fonts += (fonts.empty() ? "" : ", ") + name + " (" + font.getKey("/Subtype").getName().substr(1) +
             (embedded ? ", embedded" : ", not embedded") + (tag.empty() ? "" : ", subset " + tag) + ")";
  }
  // The layer names are read from the file, but their on and off states are fixed words that must
  // agree with the example.
  QPDFObjectHandle ocgs = q.getRoot().getKey("/OCProperties").getKey("/OCGs");
  return {"      pdf: version " + q.getPDFVersion() + ", " + std::to_string(pages.size()) +
              " pages, page 1 placed (crop box " + Number(box.getArrayItem(2).getNumericValue()) + " x " +
              Number(box.getArrayItem(3).getNumericValue()) + " pt)\n",
          "      fonts: " + fonts + "\n",
          "      layers: " + ocgs.getArrayItem(0).getKey("/Name").getUTF8Value() + " (on), " +
              ocgs.getArrayItem(1).getKey("/Name").getUTF8Value() + " (off, on in the document)\n"};
}

TEST_F(PlacedFileFactsTest, EachPlacedFileIsListedWithTheFactsTheLibrariesRead) {
  const auto r = Open();
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = {TiffLine(File("plate-cmyk.tif")), JpegLine(File("photo-72ppi.jpg"))};
  for (const std::string& l : PdfLines(File("spot-layers.pdf"))) lines.push_back(l);
  // The EPS's own comments say what its line says.
  std::ifstream eps(File("logo-opi.eps"), std::ios::binary);
  const std::string epsText((std::istreambuf_iterator<char>(eps)), {});
  for (const char* comment :
       {"%%BoundingBox: 0 0 200 100", "%%DocumentNeededResources: font Helvetica",
        "%%DocumentProcessColors: Cyan Magenta Black", "%%DocumentCustomColors: (Spot Orange)",
        "%ALDImageFileName: (hires/logo-full.tif)"})
    EXPECT_NE(epsText.find(comment), std::string::npos) << comment;
  // These lines are literals, as no library reads the EPS here; the comments checked above back
  // them, for instance the bounding box 0 0 200 100 gives 200 x 100 pt.
  lines.insert(lines.end(),
               {"      eps: 200 x 100 pt, preview 40 x 20 pixels\n", "      fonts: needed Helvetica\n",
                "      colours: process Cyan, Magenta, Black; custom Spot Orange\n",
                "      opi: hires/logo-full.tif\n",
                "      content: 2 paths, 2 text runs, 0 images, 0 shadings, 1 group; 0 operators and 0 "
                "resources skipped\n",
                "colour profiles: RGB \"sRGB built-in\" (built in), CMYK \"Quillane default CMYK "
                "(uncalibrated)\" (built in)\n"});
  // Each line is searched for on its own, so their order in the output is not checked.
  for (const std::string& line : lines)
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
}

TEST_F(PlacedFileFactsTest, UnreadableAndMissingFilesSayWhyAndTheRestIsStillListed) {
  std::ofstream(File("plate-cmyk.tif"), std::ios::binary) << "not a picture at all";
  fs::remove(File("photo-72ppi.jpg"));
  // The path must be free first, because mkfifo fails on an existing file.
  fs::remove(File("spot-layers.pdf"));
  ASSERT_EQ(::mkfifo(File("spot-layers.pdf").c_str(), 0600), 0);
  const auto r = Open();
  // Placed files that cannot be read do not fail the command, so the status stays 0.
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {"  normal        TIFF                       plate-cmyk.tif\n"
                           "      unreadable: not an image, PDF or EPS file\n",
                           "  missing       JPEG                       photo-72ppi.jpg\n",
                           "  missing       Portable Document Format   spot-layers.pdf (is a FIFO)\n"
                           "      unreadable: is a FIFO\n",
                           "      eps: 200 x 100 pt, preview 40 x 20 pixels\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
}

TEST_F(PlacedFileFactsTest, NamedWorkingProfilesAreReadFromTheirFiles) {
  std::ifstream in(File("placed.qdoc"));
  std::string doc((std::istreambuf_iterator<char>(in)), {});
  // Replacing zero characters inserts the settings just before the first "name" key and leaves the
  // rest of the document as it was.
  doc.replace(doc.find("\"name\""), 0,
              "\"colorSettings\": { \"cmykProfile\": \"press.icc\", \"rgbProfile\": \"gone.icc\" }, ");
  std::ofstream(File("placed.qdoc")) << doc;
  // The TIFF's embedded profile, saved as a file of its own.
  TIFF* t = TIFFOpen(File("plate-cmyk.tif").c_str(), "r");
  uint32_t len = 0;
  void* icc = nullptr;
  TIFFGetField(t, TIFFTAG_ICCPROFILE, &len, &icc);
  // The bytes are written before TIFFClose, which ends the life of the memory behind the pointer.
  std::ofstream(File("press.icc"), std::ios::binary).write(static_cast<const char*>(icc), len);
  TIFFClose(t);
  const auto r = Open();
  ASSERT_EQ(r.status, 0) << r.err;
  // gone.icc is never made, so RGB is reported as missing. The CMYK description equals that of the
  // built-in profile, so only the file name in brackets, instead of "built in", shows that
  // press.icc was read.
  EXPECT_NE(r.out.find("colour profiles: RGB gone.icc (missing: no such file), CMYK \"Quillane default CMYK "
                       "(uncalibrated)\" (press.icc)\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
