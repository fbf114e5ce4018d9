// `quill report` on a copy of the example: the package report written as UTF-8 with CR LF line ends
// and no byte-order mark, and the refusals with their statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

class CmdReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(std::filesystem::path(QUILL_SOURCE_DIR) / "examples", fFiles.path() / "examples",
                          std::filesystem::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const { return {{"QUILL_HOME", fHome.path().string()}}; }
  std::string Example(const std::string& relative) const {
    return (fFiles.path() / "examples" / relative).string();
  }
  std::string Out(const std::string& name) const { return (fFiles.path() / name).string(); }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(CmdReportTest, WritesTheExamplesPackageReport) {
  const auto r = RunQuill({"report", Example("brochure/brochure.qdoc"), Out("report.txt")}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  std::ifstream in(Out("report.txt"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  EXPECT_EQ(text.rfind("PACKAGE REPORT\r\n\r\nPublication Name: brochure.qdoc\r\n", 0), 0u)
      << text.substr(0, 80);
  EXPECT_NE(text.find("\r\nFONTS\r\n\r\n2 fonts used; 0 Missing, 1 Embedded"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), "Flip: Off\r\n");
  size_t bareLf = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLf;
  EXPECT_EQ(bareLf, 0u);
}

TEST_F(CmdReportTest, RefusalsAndTheirStatuses) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"report", Example("brochure/brochure.qdoc")}, 2, "report needs a document file and the report file"},
      {{"report", Example("nothing-here.qdoc"), Out("r.txt")}, 3, "cannot be read: no such file"},
      {{"report", Example("brochure/brochure.qdoc"), Out("no-folder/r.txt")},
       3,
       "the report's folder does not exist"},
      {{"report", Example("book/guide.qbook"), Out("r.txt")}, 3, "book package reports need the book inventory"},
  };
  for (const auto& c : cases) {
    const auto r = RunQuill(c.args, Env());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Out("r.txt")));
}

}  // namespace
