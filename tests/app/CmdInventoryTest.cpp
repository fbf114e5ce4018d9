// `quill inventory` on copies of the examples: fonts with their types, statuses and files, links
// and images with their facts, inks with duplicates and spots, the colour profiles, the
// print-settings lines and the non-opaque objects, the exit statuses and the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

class CmdInventoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(QUILL_SOURCE_DIR) / "examples", fFiles.path() / "examples",
                          std::filesystem::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const { return {{"QUILL_HOME", fHome.path().string()}}; }
  std::string Example(const std::string& relative) const { return (fFiles.path() / "examples" / relative).string(); }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST_F(CmdInventoryTest, ListsTheExampleDocumentsInventory) {
  // The fonts the text uses and those of the placed PDF and EPS as their files give them (the
  // missing ones first: they need no permission test), the inks with the one only hidden content uses and the duplicate spot, the print-settings lines as the document
  // sets them, the non-opaque objects; a missing font makes it exit 1.
  const auto r = RunQuill({"inventory", Example("package/inventory.qdoc")}, Env());
  EXPECT_EQ(r.status, 1) << r.err;
  const char* lines[] = {
      "inventory.qdoc: inventory\n",
      "fonts: 6 (2 missing, 1 embedded, 0 incomplete, 0 protected)\n",
      "  Brochure Script; unknown; missing\n",
      "  Helvetica; Type 1; missing\n",
      "  DejaVuSans; TrueType; embedded in a PDF\n",
      "  DejaVu Sans; TrueType; installed; /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n",
      "  DejaVu Sans Bold; TrueType; installed; /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf\n",
      "  Nimbus Sans; OpenType Type 1; installed; "
      "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf\n",
      "links: 5 linked (0 missing, 0 out of date, 0 inaccessible, 0 embedded, 2 RGB, 0 missing profiles, 0 "
      "with layer overrides)\n",
      "inks: 4 process, 2 spot, 1 duplicate spot\n",
      "  Gold 871; spot; used by visible content; 150 lpi at 45 degrees\n",
      "  Process Cyan; process; used by visible content; 150 lpi at 15 degrees\n",
      "  Varnish; spot; used by hidden content only; 150 lpi at 45 degrees\n",
      "colour profiles:\n  RGB source: sRGB built-in; the host's own\n",
      "  CMYK source: Quillane default CMYK (uncalibrated); the host's own\n",
      "  PPD: Imagesetter 3000, printer Press 9\n",
      "  Page Marks: Crop Marks, Bleed Marks, Registration Marks\n",
      "  Bleed: 3 mm, 3 mm, 3 mm, 3 mm\n",
      "  Colour: Separations (6 inks)\n",
      "  Page Size: A4\n",
      "Non-opaque objects: on page 2, A\n",
  };
  for (const char* line : lines) EXPECT_TRUE(Has(r.out, line)) << line << "\nin:\n" << r.out;
  // Links and images: kind, status, colour space, ink mode, resolution, the file's date (the copy's),
  // the date of the link's last update, page and layer overrides.
  const char* links[] = {
      R"(  cover-rgb\.png; image; up to date; colour PNG RGB; ink mode PNG RGB; 9x9 ppi \(effective 9x9\); modified [^;]+; updated -; page 1; layer overrides N/A\n)",
      R"(  logo-opi\.eps; EPS; up to date; colour Encapsulated PostScript CMYK; ink mode Encapsulated PostScript CMYK with spot colours; modified [^;]+; updated -; page 2; layer overrides N/A\n)",
      R"(  plate-cmyk\.tif; image; up to date; colour TIFF CMYK; ink mode TIFF CMYK; 34x24 ppi \(effective 34x24\); modified [^;]+; updated -; page 2; layer overrides N/A\n)",
      R"(  spot-layers\.pdf; PDF; up to date; colour Portable Document Format CMYK; ink mode Portable Document Format CMYK with spot colours; modified [^;]+; updated -; page 2; layer overrides No\n)",
  };
  for (const char* link : links)
    EXPECT_TRUE(std::regex_search(r.out, std::regex(link))) << link << "\nin:\n" << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CmdInventoryTest, ADocumentWithoutProblemsExitsZero) {
  // No links, no fonts, inks in order.
  const auto r = RunQuill({"inventory", Example("brochure-pages-clean.qdoc")}, Env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "links: 0 linked")) << r.out;
  EXPECT_TRUE(Has(r.out, "Non-opaque objects: None\n")) << r.out;
}

TEST_F(CmdInventoryTest, ABookListsItsMergedInventory) {
  // The guide: DejaVu Serif once for both chapters (first in chapter 1), each placed file with the
  // chapter it lies in (the cover twice), the process inks once, chapter 2 named for its old cover;
  // the out-of-date link and the RGB files make it exit 1.
  const auto r = RunQuill({"inventory", Example("book/guide.qbook")}, Env());
  EXPECT_EQ(r.status, 1) << r.err;
  const char* lines[] = {
      "guide: book inventory, 2 documents\n",
      "fonts: 2 (0 missing, 1 embedded, 0 incomplete, 0 protected)\n",
      "  DejaVu Serif; installed; first in chapter-1.qdoc; /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf\n",
      "  DejaVuSans; embedded in a PDF; first in chapter-2.qdoc\n",
      "links: 4 linked (0 missing, 1 out of date, 0 inaccessible, 0 embedded, 3 RGB, 0 missing profiles, 0 with layer "
      "overrides)\n",
      "  cover-rgb.png; up to date; colour PNG RGB; in chapter-1\n",
      "  cover-rgb.png; out of date; colour PNG RGB; in chapter-2\n",
      "  plate-cmyk.tif; up to date; colour TIFF CMYK; in chapter-1\n",
      "inks: 4 process, 0 spot, 0 duplicate spots\n",
      "plug-ins not loaded: none\n",
      "documents with links out of date or missing: chapter-2\n",
      "Non-opaque objects: in 1 documents\n",
  };
  for (const char* line : lines) EXPECT_TRUE(Has(r.out, line)) << line << "\nin:\n" << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CmdInventoryTest, ABookWithADocumentThatCannotBeOpenedExits3) {
  // The other chapter is still listed; standard error says a document was left out.
  std::ofstream(Example("book/chapter-1.qdoc"), std::ios::trunc) << "{ not a document";
  const auto r = RunQuill({"inventory", Example("book/guide.qbook")}, Env());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Has(r.out, "  DejaVu Serif; installed; first in chapter-2.qdoc")) << r.out;
  EXPECT_TRUE(Has(r.err, "a document of the book could not be opened")) << r.err;
}

TEST_F(CmdInventoryTest, RefusalsAndTheirStatuses) {
  // Table: arguments -> status and what standard error says.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"inventory"}, 2, "inventory needs a document or book file"},
      {{"inventory", "a.qdoc", "b.qdoc"}, 2, "inventory takes one document or book file"},
      {{"inventory", Example("nothing-here.qdoc")}, 3, "cannot be read: no such file"},
      {{"inventory", Example("images")}, 3, "cannot be read: is a directory"},
  };
  for (const auto& c : cases) {
    const auto r = RunQuill(c.args, Env());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Has(r.err, c.err)) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace
