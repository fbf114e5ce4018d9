// `quill package` on copies of the examples: the package's files by kind, a PDF and a QLML file on
// request, what the switches leave out, and the exit statuses of a refused folder, a bad command
// line and an unreadable document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "QuillRun.h"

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
      {{"package", Example("brochure/brochure.qdoc"), Out("no/such/pkg").string()},
       3,
       "parent folder does not exist"},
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
}

}  // namespace
