// `quill preflight BOOK.qbook` on copies of the example book: the results grouped by document with the
// exit status of the whole book, a chapter that cannot be opened (reported, the others still checked),
// a book of clean chapters, and --profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QuillRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::RunQuill;

// Runs the quill program on book files and checks its exit status, standard output and standard
// error. GoogleTest builds a new fixture object for each test, and SetUp fills its folder with
// copies, so a test may delete or overwrite a chapter without touching the source tree or another
// test. Tests use either the copied guide or a small book that WriteBook puts beside the chapters.
// Any change to a chapter must come before RunQuill, which reads the files as they then are.
class CmdPreflightBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three folders stay side by side as in the examples, so relative paths from one to
    // another still lead to the copies.
    for (const char* folder : {"book", "images", "art"})
      fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples" / folder, fFiles.path() / folder,
               fs::copy_options::recursive);
  }
  std::map<std::string, std::string> Env() const {
    return {{"QUILL_HOME", fHome.path().string()}, {"QUILL_PLUGIN", ""}};
  }
  fs::path Book() const { return fFiles.path() / "book" / "guide.qbook"; }
  // A book of the copied chapters named.
  fs::path WriteBook(const std::string& name, const std::vector<std::string>& chapters) const {
    std::string documents;
    // The separator goes before every entry but the first: two chapters a and b give {"path":
    // "a"}, {"path": "b"}. Names go in unescaped, so a quote or backslash in one would break the
    // JSON.
    for (const std::string& c : chapters)
      documents += std::string(documents.empty() ? "" : ", ") + "{\"path\": \"" + c + "\"}";
    const fs::path file = fFiles.path() / "book" / name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file) << "{\"format\": \"quill-book\", \"version\": 1, \"documents\": [" << documents
                        << "]}";
    return file;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after the last match began, so overlapping matches count
    // too: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  quilltest::TempFolder fHome;
  quilltest::TempFolder fFiles;
};

TEST_F(CmdPreflightBookTest, TheExampleBookReportsItsSecondChapterOnly) {
  // Chapter 1 has nothing to report, chapter 2 its modified link; problems found exit with 1.
  const auto r = RunQuill({"preflight", Book().string()}, Env());
  EXPECT_EQ(r.status, 1) << r.err;
  // The whole output is compared, so a change in order, indentation or wording fails here.
  EXPECT_EQ(r.out,
            "guide.qbook: book \"guide\", 2 documents, profile of each document\n"
            "Document chapter-1\n"
            "  Profile: [Basic] (working) (from the session)\n"
            "  nothing found\n"
            "Document chapter-2\n"
            "  Profile: [Basic] (working) (from the session)\n"
            "  Links\n"
            "    Modified links\n"
            "      cover-rgb.png\n"
            "        Problem: The linked file has changed since it was placed or last updated.\n"
            "        Fix: Update the link so that the document shows the file as it is now.\n"
            "1 problem found\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CmdPreflightBookTest, AMissingChapterIsReportedAndTheOthersAreStillChecked) {
  fs::remove(fFiles.path() / "book" / "chapter-1.qdoc");
  const auto r = RunQuill({"preflight", Book().string()}, Env());
  // The unopened chapter's 3 wins over the 1 that chapter 2's problem would give alone.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.out.find("Document chapter-1\n  could not be opened\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Modified links"), std::string::npos) << "chapter 2 is still checked";
  EXPECT_NE(r.out.find("1 problem found; 1 document not checked\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("chapter-1: could not be opened: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the file is missing"), std::string::npos) << r.err;
}

TEST_F(CmdPreflightBookTest, AChapterThatIsNoDocumentSaysWhy) {
  // Opening the stream empties the copied chapter; the new text stops after a comma, so the file
  // exists but is not valid JSON.
  std::ofstream(fFiles.path() / "book" / "chapter-1.qdoc")
      << "{\"format\": \"quill-document\", \"version\": 1,";
  const auto r = RunQuill({"preflight", Book().string()}, Env());
  EXPECT_EQ(r.status, 3) << r.err;
  // The reason is given once, and the next check keeps it apart from that of an absent file.
  EXPECT_EQ(Count(r.err, "could not be opened"), 1u) << r.err;
  EXPECT_EQ(r.err.find("the file is missing"), std::string::npos) << r.err;
}

TEST_F(CmdPreflightBookTest, ABookOfCleanChaptersExitsZero) {
  const fs::path clean = WriteBook("clean.qbook", {"chapter-1.qdoc"});
  const auto r = RunQuill({"preflight", clean.string()}, Env());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("0 problems found\n"), std::string::npos) << r.out;
}

TEST_F(CmdPreflightBookTest, AProfileChecksEveryChapterAndAnUnknownOneIsAUsageError) {
  const auto named = RunQuill({"preflight", Book().string(), "--profile", "[Basic] (working)"}, Env());
  EXPECT_EQ(named.status, 1) << named.err;
  EXPECT_NE(named.out.find("profile \"[Basic] (working)\""), std::string::npos) << named.out;
  // The search is case-sensitive, so the heading's lower-case "profile" does not count.
  EXPECT_EQ(Count(named.out, "Profile: "), 0u) << "with one profile for the book, no document names its own";

  const auto unknown = RunQuill({"preflight", Book().string(), "--profile", "No such"}, Env());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no profile named \"No such\""), std::string::npos) << unknown.err;
}

TEST_F(CmdPreflightBookTest, ABookThatCannotBeReadExitsThree) {
  std::ofstream(fFiles.path() / "book" / "broken.qbook") << "not json";
  const auto r = RunQuill({"preflight", (fFiles.path() / "book" / "broken.qbook").string()}, Env());
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.err.empty());
  // Chapter 2 has the modified link, so status 1 shows that the book was opened and its chapter
  // checked.
  const auto upper = RunQuill({"preflight", WriteBook("UPPER.QBOOK", {"chapter-2.qdoc"}).string()}, Env());
  EXPECT_EQ(upper.status, 1) << "a book extension in capitals is a book too: " << upper.err;
}

}  // namespace
