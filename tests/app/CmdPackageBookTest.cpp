// `quill package BOOK.qbook FOLDER` on copies of the examples: the package tree with the book file
// naming the copies and the book's PDF, the packaged book preflighted without missing links, a
// chapter whose copy cannot be saved, and a file at the package path that is never replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

class CmdPackageBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples", fFiles.path() / "examples",
             fs::copy_options::recursive);
    fs::create_directories(fFiles.path() / "out");
  }
  std::map<std::string, std::string> Env() const { return {{"QUILL_HOME", fHome.path().string()}}; }
  std::string Example(const std::string& relative) const {
    return (fFiles.path() / "examples" / relative).string();
  }
  fs::path Out(const std::string& name) const { return fFiles.path() / "out" / name; }
  static std::vector<std::string> Tree(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(e.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST_F(CmdPackageBookTest, PackagesTheGuideWithItsPDF) {
  // The tree, the packaged book naming the copies, each copy's links in "Links" beside it (written
  // relative to the copy, so the package can be moved); preflighting the
  // packaged book finds no missing link (the one problem is chapter 2's cover, out of date in the
  // book as in the package).
  const fs::path pkg = Out("bookpkg");
  const auto r = RunQuill({"package", Example("book/guide.qbook"), pkg.string(), "--pdf"}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Tree(pkg), (std::vector<std::string>{
                           "Document fonts", "Document fonts/DejaVuSerif.ttf", "Instructions.txt", "Links",
                           "Links/advert.pdf", "Links/cover-rgb.png", "Links/plate-cmyk.tif",
                           "chapter-1.qdoc", "chapter-2.qdoc", "guide.pdf", "guide.qbook"}));
  EXPECT_TRUE(Has(r.out, pkg.string() + ": packaged\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "exports:\n  " + (pkg / "guide.pdf").string() + "\n")) << r.out;
  std::ifstream in(pkg / "guide.qbook");
  const nlohmann::json book = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(book.is_object());
  EXPECT_EQ(book["documents"][0]["path"], "chapter-1.qdoc");
  EXPECT_EQ(book["documents"][1]["path"], "chapter-2.qdoc");
  for (const char* copy : {"chapter-1.qdoc", "chapter-2.qdoc"}) {
    std::ifstream doc(pkg / copy);
    const nlohmann::json d = nlohmann::json::parse(doc, nullptr, false);
    for (const auto& link : d["links"])
      EXPECT_EQ(fs::path(link["path"].get<std::string>()).parent_path(), "Links") << copy;
  }
  const auto again = RunQuill({"inventory", (pkg / "guide.qbook").string()}, Env());
  EXPECT_TRUE(Has(again.out, "links: 4 linked (0 missing, 1 out of date")) << again.out;
  const auto checked = RunQuill({"preflight", (pkg / "guide.qbook").string()}, Env());
  EXPECT_EQ(checked.status, 1) << checked.err;
  EXPECT_FALSE(Has(checked.out, "Missing")) << checked.out;
  EXPECT_TRUE(Has(checked.out, "1 problem found")) << checked.out;
}

TEST_F(CmdPackageBookTest, AChapterWhoseCopyCannotBeSavedIsNamedAndTheRestPackaged) {
  // Its file name takes every byte a name may have, so no copy can be written beside it.
  const std::string longName = std::string(250, 'x') + ".qdoc";
  fs::copy_file(Example("book/chapter-2.qdoc"), Example("book/" + longName));
  std::ofstream(Example("book/partial.qbook"))
      << R"({"format":"quill-book","version":1,"documents":[{"path":"chapter-1.qdoc"},{"path":")" << longName
      << R"("}]})";
  const fs::path pkg = Out("partial");
  const auto r = RunQuill({"package", Example("book/partial.qbook"), pkg.string()}, Env());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::is_regular_file(pkg / "chapter-1.qdoc"));
  EXPECT_TRUE(fs::is_regular_file(pkg / "partial.qbook"));
  EXPECT_TRUE(Has(r.err, longName + ": the copy of this document could not be saved")) << r.err;
}

TEST_F(CmdPackageBookTest, AFileAtThePackagePathIsNeverReplaced) {
  const fs::path pkg = Out("taken");
  std::ofstream(pkg) << "precious";
  const auto r = RunQuill({"package", Example("book/guide.qbook"), pkg.string()}, Env());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(Has(r.err, "cannot be made or written")) << r.err;
  std::ifstream in(pkg);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "precious");
}

}  // namespace
