// `quill package` on copies of the examples: the brochure's whole package (its exact tree, copies
// byte-identical to their sources, a PDF that qpdf checks with every font embedded, a QLML file that
// parses, a saved copy that finds every file the document found), the package's files by kind, what
// the switches leave out, and the exit statuses of a refused folder, a bad command line and an
// unreadable document.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "QuillRun.h"
#include "support/PdfChecks.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

class CmdPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples", fFiles.path() / "examples",
             fs::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const { return {{"QUILL_HOME", fHome.path().string()}}; }
  std::string Example(const std::string& relative) const {
    return (fFiles.path() / "examples" / relative).string();
  }
  fs::path Out(const std::string& name) const { return fFiles.path() / name; }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST_F(CmdPackageTest, PackagesTheBrochureWithItsExports) {
  const fs::path pkg = Out("pkg");
  const auto r =
      RunQuill({"package", Example("brochure/brochure.qdoc"), pkg.string(), "--pdf", "--qlml"}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string lines[] = {
      pkg.string() + ": packaged\n",
      "publication:\n  " + (pkg / "brochure.qdoc").string() + "\n",
      "exports:\n  " + (pkg / "brochure.pdf").string() + "\n  " + (pkg / "brochure.qlml").string() + "\n",
      "fonts:\n  " + (pkg / "Document fonts" / "DejaVuSans.ttf").string() + "\n",
      "links:\n  " + (pkg / "Links" / "advert.pdf").string() + "\n",
  };
  for (const std::string& line : lines) EXPECT_TRUE(Has(r.out, line)) << line << "\nin:\n" << r.out;
  // The saved copy reopens and preflights with its links in the package (the source's missing
  // link stays the one missing link).
  const auto again = RunQuill({"preflight", (pkg / "brochure.qdoc").string()}, Env());
  EXPECT_TRUE(Has(again.out, "old-logo.png (page 2)")) << again.out;
  EXPECT_FALSE(Has(again.out, "cover-rgb.png")) << again.out;
}

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below `root`, relative to it.
std::set<std::string> TreeOf(const fs::path& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    out.insert(fs::relative(it->path(), root).string());
  return out;
}

// The file fontconfig (the tests' private configuration) has for a family and style.
fs::path FontFile(const char* family, const char* style) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  fs::path file;
  FcChar8* path = nullptr;
  if (set && set->nfont > 0 && FcPatternGetString(set->fonts[0], FC_FILE, 0, &path) == FcResultMatch)
    file = reinterpret_cast<const char*>(path);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

// The lines of `text` that hold `word`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& word) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(word) != std::string::npos) out.push_back(line);
  return out;
}

TEST_F(CmdPackageTest, TheBrochuresPackageIsWholeAndItsCopyFindsWhatTheDocumentFound) {
  // As a user runs it from the folder that holds the examples, with the folder out/ made first.
  fs::create_directories(fFiles.path() / "out");
  const auto r = RunQuill({"package", "examples/brochure/brochure.qdoc", "out/pkg", "--pdf", "--qlml"}, Env(),
                          {.cwd = fFiles.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path pkg = fFiles.path() / "out" / "pkg", examples = fFiles.path() / "examples";
  EXPECT_EQ(TreeOf(pkg),
            (std::set<std::string>{"Document fonts", "Document fonts/DejaVuSans.ttf", "Instructions.txt",
                                   "Links", "Links/advert.pdf", "Links/cover-rgb.png", "Links/plate-cmyk.tif",
                                   "brochure.pdf", "brochure.qdoc", "brochure.qlml"}));
  const std::pair<fs::path, fs::path> copies[] = {
      {pkg / "Links/advert.pdf", examples / "art/advert.pdf"},
      {pkg / "Links/cover-rgb.png", examples / "images/cover-rgb.png"},
      {pkg / "Links/plate-cmyk.tif", examples / "images/plate-cmyk.tif"},
      {pkg / "Document fonts/DejaVuSans.ttf", FontFile("DejaVu Sans", "Book")},
  };
  for (const auto& [copy, source] : copies) {
    ASSERT_FALSE(source.empty()) << copy;
    EXPECT_TRUE(ReadBytes(copy) == ReadBytes(source)) << copy << " against " << source;
  }
  EXPECT_TRUE(ReadBytes(examples / "brochure/brochure.qdoc") ==
              ReadBytes(fs::path(QUILL_SOURCE_DIR) / "examples/brochure/brochure.qdoc"))
      << "the document itself is left as it was";

  // The PDF: qpdf's check accepts it, and every font in it is embedded, as a subset.
  std::string said;
  EXPECT_EQ(pdfcheck::QpdfCheck(pkg / "brochure.pdf", &said), 0) << said;
  const std::vector<pdfcheck::FontFacts> fonts = pdfcheck::FontsOf(pkg / "brochure.pdf");
  EXPECT_FALSE(fonts.empty());
  for (const pdfcheck::FontFacts& f : fonts) {
    EXPECT_TRUE(f.embedded) << f.baseFont;
    if (f.subtype != "/Type3") {
      EXPECT_TRUE(f.subset) << f.baseFont;
    }
  }
  // The QLML file parses and holds the document.
  pugi::xml_document qlml;
  const pugi::xml_parse_result parsed = qlml.load_file((pkg / "brochure.qlml").c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  EXPECT_STREQ(qlml.child("qlml").attribute("version").value(), "1");
  EXPECT_TRUE(qlml.child("qlml").child("document"));

  // The copy names its linked files inside the package, relative to itself.
  const nlohmann::json copy = nlohmann::json::parse(ReadBytes(pkg / "brochure.qdoc"));
  std::set<std::string> paths;
  for (const auto& link : copy.at("links"))
    if (link.contains("path")) paths.insert(link.at("path").get<std::string>());
  for (const char* p : {"Links/advert.pdf", "Links/cover-rgb.png", "Links/plate-cmyk.tif"})
    EXPECT_TRUE(paths.contains(p)) << p;
  // Reopened and preflighted, the copy misses no link the document had: the one link whose file was
  // already gone before packaging is the only missing one, as in the document itself.
  const auto source =
      RunQuill({"preflight", "examples/brochure/brochure.qdoc"}, Env(), {.cwd = fFiles.path()});
  const auto packaged = RunQuill({"preflight", "out/pkg/brochure.qdoc"}, Env(), {.cwd = fFiles.path()});
  EXPECT_EQ(packaged.status, source.status) << packaged.err;
  EXPECT_EQ(LinesWith(packaged.out, "issing"), LinesWith(source.out, "issing")) << packaged.out;
  EXPECT_TRUE(Has(packaged.out, "old-logo.png (page 2)")) << packaged.out;
  const auto inventory = RunQuill({"inventory", "out/pkg/brochure.qdoc"}, Env(), {.cwd = fFiles.path()});
  const auto original =
      RunQuill({"inventory", "examples/brochure/brochure.qdoc"}, Env(), {.cwd = fFiles.path()});
  EXPECT_EQ(LinesWith(inventory.out, "links: "), LinesWith(original.out, "links: ")) << inventory.out;
}

TEST_F(CmdPackageTest, SwitchesLeaveOutFontsAndGraphics) {
  const fs::path pkg = Out("pkg");
  const auto r = RunQuill(
      {"package", Example("brochure/brochure.qdoc"), pkg.string(), "--no-fonts", "--no-links"}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(pkg / "Document fonts"));
  EXPECT_FALSE(fs::exists(pkg / "Links"));
  EXPECT_FALSE(fs::exists(pkg / "brochure.pdf"));
  EXPECT_TRUE(fs::exists(pkg / "brochure.qdoc"));
  // The switches hold for that run only: the next run copies fonts again.
  const auto next = RunQuill({"package", Example("brochure/brochure.qdoc"), Out("pkg2").string()}, Env());
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(fs::exists(Out("pkg2") / "Document fonts" / "DejaVuSans.ttf"));
}

TEST_F(CmdPackageTest, WritesThePrintingInstructionsUnlessToldNot) {
  const fs::path pkg = Out("pkg");
  const auto r = RunQuill({"package", Example("brochure/brochure.qdoc"), pkg.string()}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "instructions:\n  " + (pkg / "Instructions.txt").string() + "\n")) << r.out;
  std::ifstream in(pkg / "Instructions.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("PRINTING INSTRUCTIONS\r\n", 0), 0u);
  EXPECT_TRUE(Has(text, "\r\n1. brochure.qdoc; File Type: Quillane publication; Size: ")) << text;
  const fs::path bare = Out("bare");
  const auto none =
      RunQuill({"package", Example("brochure/brochure.qdoc"), bare.string(), "--no-instructions"}, Env());
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(fs::exists(bare / "brochure.qdoc"));
  EXPECT_FALSE(fs::exists(bare / "Instructions.txt"));
}

TEST_F(CmdPackageTest, ExitStatuses) {
  std::ofstream(Out("taken")) << "keep";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"package", Example("brochure/brochure.qdoc"), Out("taken").string()}, 1, "cannot be made or written"},
      {{"package", Example("brochure/brochure.qdoc")}, 2, "package needs a document or book file and a package folder"},
      {{"package", Example("brochure/brochure.qdoc"), Out("p").string(), "--pdf=yes"}, 2, "--pdf takes no value"},
      {{"package", Example("brochure/brochure.qdoc"), Out("p").string(), "--colour"}, 2, "unknown option"},
      {{"package", Example("nothing.qdoc"), Out("p").string()}, 3, "nothing.qdoc"},
      {{"package", Example("brochure/brochure.qdoc"), Out("taken/sub/pkg").string()},
       3,
       "parent folder cannot be made"},
  };
  for (const Case& c : cases) {
    const auto r = RunQuill(c.args, Env());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Has(r.err, c.message)) << r.err;
  }
  std::ifstream in(Out("taken"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
  // Missing folders above the package folder are made.
  const auto made = RunQuill({"package", Example("brochure/brochure.qdoc"), Out("new/deeper/pkg").string()}, Env());
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(fs::is_regular_file(Out("new/deeper/pkg") / "brochure.qdoc"));
}

}  // namespace
