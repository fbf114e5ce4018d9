// The package method from a script (examples/scripts/package.qjs): the example document and the
// example book packaged with their printing instructions; a run that cannot make its folder (a file
// stands at the package path) answers false and writes nothing; a call without the folder is the
// missing-parameter error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

// Works on a copy of the whole examples tree, so that packages and scripts are written beside the
// copy and the source tree stays unchanged. GoogleTest builds a new fixture object for each test,
// so no test sees the folders or the workspace of another.
class PackageScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(QUILL_SOURCE_DIR) / "examples", fFiles.path() / "examples",
                          std::filesystem::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const { return {{"QUILL_HOME", fHome.path().string()}}; }
  std::string Example(const std::string& relative) const {
    return (fFiles.path() / "examples" / relative).string();
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(PackageScriptTest, PackagesTheExampleDocumentAndBookWithTheirInstructions) {
  const struct {
    const char* publication;
    const char* folder;
    const char* copy;
    // The expected name line differs by kind: a document is named with its extension, a book
    // without it.
    const char* name;
  } cases[] = {
      {"brochure/brochure.qdoc", "docpkg", "brochure.qdoc", "Publication Name: brochure.qdoc\r\n"},
      {"book/guide.qbook", "bookpkg", "guide.qbook", "Publication Name: guide\r\n"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path out = fFiles.path() / c.folder;
    // The words after the script file reach the script as its arguments: the publication first,
    // then the package folder, then the word that goes with the .qlml entries checked below.
    const auto r = RunQuill(
        {"script", Example("scripts/package.qjs"), Example(c.publication), out.string(), "qlml"}, Env());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("packaged into " + out.string()), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(out / c.copy)) << c.copy;
    // Binary mode keeps the CR LF pairs as they are in the file, since the checks below count on
    // them.
    std::ifstream in(out / "Instructions.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the text.
    EXPECT_EQ(text.rfind("PRINTING INSTRUCTIONS\r\n\r\n", 0), 0u) << c.publication;
    EXPECT_NE(text.find(c.name), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\r\nFiles in the Package\r\n"), std::string::npos) << c.publication;
    EXPECT_NE(text.find(".qlml; "), std::string::npos) << "the QLML copies are listed";
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
}

TEST_F(PackageScriptTest, ARunThatCannotMakeItsFolderAnswersFalseAndWritesNothing) {
  const std::filesystem::path taken = fFiles.path() / "taken";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // quill runs.
  std::ofstream(taken) << "a file";
  const auto r = RunQuill(
      {"script", Example("scripts/package.qjs"), Example("brochure/brochure.qdoc"), taken.string()}, Env());
  // A false answer is a normal result for the script, so the run still ends with 0; the refused
  // call in the next test ends with 1.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("not packaged"), std::string::npos) << r.out;
  std::ifstream in(taken);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "a file");
  // The instructions must not land in the parent folder either.
  EXPECT_FALSE(std::filesystem::exists(fFiles.path() / "Instructions.txt"));
}

TEST_F(PackageScriptTest, WithoutAFolderTheMethodIsRefused) {
  const std::filesystem::path script = fFiles.path() / "nofolder.qjs";
  // The empty object passes no folder, and args[0] is the first word after the script file.
  std::ofstream(script) << "app.open(args[0]).package({});\n";
  const auto r = RunQuill({"script", script.string(), Example("brochure/brochure.qdoc")}, Env());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.err.find("30479"), std::string::npos) << r.err;
}

}  // namespace
