// `quill script FILE.qjs [ARG...]`: the example script's preflight of the brochure with its report,
// what a script returns, its arguments, and the exit statuses of failing and unreadable scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

class CmdScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"brochure", "images", "art", "scripts"})
      fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples" / folder, fFiles.path() / folder,
               fs::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()},
            {"QUILL_PLUGIN", ""},
            {"QUILL_APP_SCRIPTS", ""},
            {"QUILL_USER_SCRIPTS", ""},
            {"QUILL_RECORD_OPEN", (fFiles.path() / "opened.txt").string()}};
  }
  fs::path Script(const std::string& name, const std::string& source) const {
    const fs::path file = fFiles.path() / name;
    std::ofstream(file) << source;
    return file;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

// The example creates a process for the brochure, waits for its results, prints its result texts and
// saves its report through the shipped report script.
TEST_F(CmdScriptTest, TheExampleScriptPreflightsTheBrochureAndSavesItsReport) {
  const fs::path report = fFiles.path() / "brochure-report.html";
  const auto r = RunQuill({"script", (fFiles.path() / "scripts" / "preflight-report.qjs").string(),
                           (fFiles.path() / "brochure" / "brochure.qdoc").string(), report.string()},
                          Env());
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("Document: brochure.qdoc\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Profile: [Basic] (working)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Errors Found (2)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Links (2)\n  Missing links (1)\n    old-logo.png (page 2)\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("5 entries; report written to " + report.string()), std::string::npos) << r.out;
  const std::string html = Read(report);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(html.find("<span class=\"entry\">old-logo.png (page 2)</span>"), std::string::npos);
  EXPECT_FALSE(fs::exists(fFiles.path() / "opened.txt"));
}

// What a script returns is printed, each line on its own with control characters escaped; its
// arguments are the list `args`, "--" letting one start with "-".
TEST_F(CmdScriptTest, ResultsArePrintedAndArgumentsPassed) {
  struct Case {
    const char* source;
    std::vector<std::string> args;
    const char* printed;
  };
  const Case cases[] = {
      {"[1, 'two', true, null, [2.5]]", {}, "[1, two, true, null, [2.5]]\n"},
      {"'first\\nsecond\\u001b'", {}, "first\nsecond\\e\n"},
      {"args.join('|')", {"a", "--", "-b", "c d"}, "a|-b|c d\n"},
      {"undefined", {}, ""},
      {"app.documents.length + ' open'", {}, "0 open\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = {"script", Script("s.qjs", c.source).string()};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const auto r = RunQuill(words, Env());
    EXPECT_EQ(r.status, 0) << c.source << ": " << r.err;
    EXPECT_EQ(r.out, c.printed) << c.source;
  }
}

// A script error exits 1 with the error's number and text; an unreadable script exits 3; a missing
// script operand is a usage error.
TEST_F(CmdScriptTest, FailuresSayTheirNumberAndText) {
  const auto readOnly = RunQuill({"script", Script("ro.qjs", "var a = 1;\napp.name = 'x';").string()}, Env());
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_NE(readOnly.err.find("error 30478: " + (fFiles.path() / "ro.qjs").string() +
                              ":2: the property 'pnam' cannot be set"),
            std::string::npos)
      << readOnly.err;
  const auto thrown = RunQuill({"script", Script("t.qjs", "throw new TypeError('bad');").string()}, Env());
  EXPECT_EQ(thrown.status, 1);
  EXPECT_NE(thrown.err.find("error 30480: "), std::string::npos) << thrown.err;
  EXPECT_NE(thrown.err.find("TypeError: bad"), std::string::npos) << thrown.err;
  const auto numbered = RunQuill({"script", Script("n.qjs", "throw {number: 80399};").string()}, Env());
  EXPECT_EQ(numbered.status, 1);
  EXPECT_NE(numbered.err.find("error 80399: "), std::string::npos) << numbered.err;
  const auto syntax = RunQuill({"script", Script("x.qjs", "var = ;").string()}, Env());
  EXPECT_EQ(syntax.status, 1);
  EXPECT_NE(syntax.err.find("error 30483: "), std::string::npos) << syntax.err;

  EXPECT_EQ(RunQuill({"script", (fFiles.path() / "none.qjs").string()}, Env()).status, 3);
  EXPECT_EQ(RunQuill({"script", fFiles.path().string()}, Env()).status, 3);
  EXPECT_EQ(RunQuill({"script"}, Env()).status, 2);
}

// Opening a file from a script is recorded, never launched, when QUILL_RECORD_OPEN names a file.
TEST_F(CmdScriptTest, OpeningIsRecordedUnderTests) {
  const fs::path file = fFiles.path() / "made.txt";
  const auto r =
      RunQuill({"script", Script("o.qjs", "var f = new File(args[0]); f.write('x'); f.open();").string(),
                file.string()},
               Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(fFiles.path() / "opened.txt"), file.string() + "\n");
}

}  // namespace
