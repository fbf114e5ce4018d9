// `quill preflight FILE --report OUT`: the report the report script writes, HTML or plain text by the
// file's extension, holds the sections, rules, objects and problem texts of the printed tree; a
// report that cannot be written says why and exits 3.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

class ScriptingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"brochure", "images", "art", "book"})
      fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples" / folder, fFiles.path() / folder,
               fs::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()},
            {"QUILL_PLUGIN", ""},
            {"QUILL_APP_SCRIPTS", ""},
            {"QUILL_USER_SCRIPTS", ""}};
  }
  fs::path Brochure() const { return fFiles.path() / "brochure" / "brochure.qdoc"; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  // The lines of the printed tree, without their indentation: from after the first line to before
  // the count of problems.
  static std::vector<std::string> TreeLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      if (std::regex_match(line, std::regex(R"([0-9]+ problems? found)"))) break;
      lines.push_back(line.substr(line.find_first_not_of(' ')));
    }
    return lines;
  }
  // The names of the report's entries lose their counts (" (2)"), which the printed tree does not show.
  static std::string WithoutCount(std::string name) {
    return std::regex_replace(name, std::regex(R"( \([0-9]+\)$)"), "");
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(ScriptingTest, TheTextReportHoldsThePrintedTree) {
  const fs::path report = fFiles.path() / "r.txt";
  const auto r = RunQuill({"preflight", Brochure().string(), "--report", report.string()}, Env());
  ASSERT_EQ(r.status, 1) << r.err;
  std::istringstream in(Read(report));
  std::string line;
  std::vector<std::string> head;
  for (int i = 0; i < 4 && std::getline(in, line); ++i) head.push_back(line);
  EXPECT_EQ(head, (std::vector<std::string>{"Preflight report", "Document: brochure.qdoc",
                                            "Profile: [Basic] (working)", ""}));
  std::vector<std::string> body;
  while (std::getline(in, line)) {
    std::string text = line.substr(line.find_first_not_of(' '));
    body.push_back(text.find(": ") == std::string::npos ? WithoutCount(text) : text);
  }
  EXPECT_EQ(body, TreeLines(r.out));
  EXPECT_EQ(body.size(), 9u);
}

TEST_F(ScriptingTest, TheHtmlReportHoldsThePrintedTree) {
  const fs::path report = fFiles.path() / "r.html";
  const auto r = RunQuill({"preflight", Brochure().string(), "--report", report.string()}, Env());
  ASSERT_EQ(r.status, 1) << r.err;
  const std::string html = Read(report);
  std::vector<std::string> body;
  const std::regex item(R"(<span class="entry">([^<]*)</span>|<dt>([^<]*)</dt><dd>([^<]*)</dd>)");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      body.push_back(WithoutCount(m[1].str()));
    } else if (m[2].str() != "Document" && m[2].str() != "Profile") {
      body.push_back(m[2].str() + ": " + m[3].str());
    }
  }
  EXPECT_EQ(body, TreeLines(r.out));
  EXPECT_EQ(html.find("<script"), std::string::npos);
}

TEST_F(ScriptingTest, ABooksReportIsWrittenToo) {
  const fs::path report = fFiles.path() / "book.txt";
  const auto r = RunQuill(
      {"preflight", (fFiles.path() / "book" / "guide.qbook").string(), "--report", report.string()}, Env());
  ASSERT_EQ(r.status, 1) << r.err;
  const std::string text = Read(report);
  EXPECT_EQ(text.rfind("Preflight report\nBook: guide\n", 0), 0u) << text;
  EXPECT_NE(text.find("cover-rgb.png (page 1)"), std::string::npos) << text;
}

// A report whose folder is missing is refused before anything runs; without the report script the
// export's 260 is said and no file is made.
TEST_F(ScriptingTest, AReportThatCannotBeWrittenSaysWhy) {
  const auto noFolder = RunQuill(
      {"preflight", Brochure().string(), "--report", (fFiles.path() / "none" / "r.txt").string()}, Env());
  EXPECT_EQ(noFolder.status, 3);
  EXPECT_NE(noFolder.err.find("the report's folder does not exist"), std::string::npos) << noFolder.err;
  EXPECT_EQ(noFolder.out, "");

  fs::create_directories(fFiles.path() / "empty");
  std::map<std::string, std::string> env = Env();
  env["QUILL_APP_SCRIPTS"] = (fFiles.path() / "empty").string();
  const fs::path report = fFiles.path() / "r.txt";
  const auto missing = RunQuill({"preflight", Brochure().string(), "--report", report.string()}, env);
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("the report was not written: error 260: "), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(report));
  EXPECT_EQ(RunQuill({"preflight", Brochure().string(), "--report"}, Env()).status, 2);
}

}  // namespace
