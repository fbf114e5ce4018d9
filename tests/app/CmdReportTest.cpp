// `quill report` on copies of the examples: the package reports of the brochure and of the book written
// as UTF-8 with CR LF line ends and no byte-order mark, and the refusals with their statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QuillRun.h"

namespace {

using quilltest::RunQuill;

// Runs `quill report` on a private copy of the examples and checks the bytes of the file it
// writes. Each test gets a new fixture, so SetUp copies the tree again and no report or session
// state passes between tests. Example names an input in that copy, Out a target beside it, and
// Bytes reads the result back for the text and line-end checks.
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
  std::string Bytes(const std::string& file) const {
    // Binary mode keeps each CR LF as written; a translating read could hide the line ends under
    // test. A file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Counts line feeds without a CR just before them: "a\r\nb\n" gives 1, for the last one. A line
  // feed at index 0 counts too, and testing i first avoids reading before the text. A CR without a
  // line feed is not counted.
  static size_t BareLineFeeds(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++n;
    return n;
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(CmdReportTest, WritesTheExamplesPackageReport) {
  const auto r = RunQuill({"report", Example("brochure/brochure.qdoc"), Out("report.txt")}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  const std::string text = Bytes(Out("report.txt"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("PACKAGE REPORT\r\n\r\nPublication Name: brochure.qdoc\r\n", 0), 0u)
      << text.substr(0, 80);
  EXPECT_NE(text.find("\r\nFONTS\r\n\r\n2 fonts used; 0 Missing, 1 Embedded"), std::string::npos);
  // "Flip: Off" is 9 characters and CR LF 2, hence 11: nothing may follow this line.
  EXPECT_EQ(text.substr(text.size() - 11), "Flip: Off\r\n");
  EXPECT_EQ(BareLineFeeds(text), 0u);
}

TEST_F(CmdReportTest, WritesTheExampleBooksPackageReport) {
  // The book's inventory is taken over its documents (opened for it): the book's name, its
  // pagination and documents, the merged sections.
  const auto r = RunQuill({"report", Example("book/guide.qbook"), Out("book.txt")}, Env());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Bytes(Out("book.txt"));
  EXPECT_EQ(text.rfind("PACKAGE REPORT\r\n\r\nPublication Name: guide\r\n", 0), 0u) << text.substr(0, 80);
  EXPECT_NE(text.find("\r\nNumber of Documents: 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n2 fonts used; 0 Missing, 1 Embedded"), std::string::npos);
  EXPECT_NE(text.find("- Name: plate-cmyk.tif; "), std::string::npos);
  EXPECT_EQ(BareLineFeeds(text), 0u);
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
  };
  for (const auto& c : cases) {
    const auto r = RunQuill(c.args, Env());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // Only the second case names this path, so its missing input must not leave a report behind.
  EXPECT_FALSE(std::filesystem::exists(Out("r.txt")));
}

}  // namespace
