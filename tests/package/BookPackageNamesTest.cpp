// The names of a book package's files: sanitised single components, made unique by the counter
// rule against the folder's entries and the names chosen before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "package/BookPackageNames.h"

namespace packagetest {
namespace {

using package::BookCopyName;
using package::BookPDFName;
using package::DocumentCopyName;
using package::QLMLCopyName;
using package::SanitisedComponent;
using package::UniqueNameInFolder;

QRString Q(const char* s) { return QRString(std::string_view(s)); }
std::string S(const QRString& q) { return q.GetUTF8String(); }

class BookPackageNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    fFolder = std::filesystem::temp_directory_path() / ("quill-names-" + std::to_string(rd()));
    std::filesystem::create_directories(fFolder);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(fFolder, ec);
  }
  void Touch(const std::string& name) { std::ofstream(fFolder / name) << "x"; }
  QLFile Folder() const { return QLFile(fFolder); }
  std::filesystem::path fFolder;
};

TEST(BookPackageNameSanitising, EveryNameBecomesOnePlainComponent) {
  // Table: name -> component.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Chapter.qdoc", "Chapter.qdoc"},
      {"../../etc/passwd", "_._.._etc_passwd"},
      {".hidden.qdoc", "_hidden.qdoc"},
      {"a\\b", "a_b"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"new\nline\x7f", "new_line_"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(SanitisedComponent(Q(c.in))), c.out) << c.in;
}

TEST_F(BookPackageNamesTest, TheCounterFollowsTheWholeFirstCandidate) {
  // Table: files already in the folder -> the names the four kinds of file get.
  EXPECT_EQ(S(BookCopyName(Folder(), QLFile("/books/guide.qbook"), Q("qbook"))), "guide.qbook");
  EXPECT_EQ(S(BookPDFName(Folder(), QLFile("/books/guide.qbook"))), "guide.pdf");
  EXPECT_EQ(S(DocumentCopyName(Folder(), QLFile("/a/Chapter.qdoc"), Q("Chapter.qdoc"), Q("qdoc"))),
            "Chapter.qdoc");
  Touch("guide.qbook");
  Touch("guide.pdf");
  Touch("Chapter.qdoc");
  EXPECT_EQ(S(BookCopyName(Folder(), QLFile("/books/guide.qbook"), Q("qbook"))), "guide.qbook1.qbook");
  EXPECT_EQ(S(BookPDFName(Folder(), QLFile("/books/guide.qbook"))), "guide.pdf1.pdf");
  EXPECT_EQ(S(DocumentCopyName(Folder(), QLFile("/b/Chapter.qdoc"), Q("Chapter.qdoc"), Q("qdoc"))),
            "Chapter.qdoc1.qdoc");
  Touch("Chapter.qdoc1.qdoc");
  EXPECT_EQ(S(DocumentCopyName(Folder(), QLFile("/c/Chapter.qdoc"), Q("Chapter.qdoc"), Q("qdoc"))),
            "Chapter.qdoc2.qdoc");
  // A document without a file: its name and the extension; a name that would leave the folder stays
  // inside it.
  EXPECT_EQ(S(DocumentCopyName(Folder(), QLFile(), Q("Untitled"), Q("qdoc"))), "Untitled.qdoc");
  EXPECT_EQ(S(DocumentCopyName(Folder(), QLFile(), Q("../x"), Q("qdoc"))), "_._x.qdoc");
}

TEST_F(BookPackageNamesTest, QLMLNamesAreUniqueAmongThemselvesAndInTheFolder) {
  // Two documents named Chapter in different folders, and a third when the first name is on disk.
  std::vector<QRString> chosen;
  chosen.push_back(QLMLCopyName(Folder(), Q("Chapter.qdoc"), chosen));
  chosen.push_back(QLMLCopyName(Folder(), Q("Chapter.qdoc"), chosen));
  EXPECT_EQ(S(chosen[0]), "Chapter.qlml");
  EXPECT_EQ(S(chosen[1]), "Chapter.qlml1.qlml");
  Touch("Chapter.qlml2.qlml");
  EXPECT_EQ(S(QLMLCopyName(Folder(), Q("Chapter.qdoc"), chosen)), "Chapter.qlml3.qlml");
}

TEST_F(BookPackageNamesTest, AnEntryOfAnyKindTakesTheName) {
  // A folder and a dangling symbolic link bear names too; without a folder there is no name.
  std::filesystem::create_directory(fFolder / "Book.pdf");
  std::filesystem::create_symlink(fFolder / "nowhere", fFolder / "Book.pdf1.pdf");
  EXPECT_EQ(S(UniqueNameInFolder(Folder(), Q("Book.pdf"), Q("Book.pdf"), Q(".pdf"))), "Book.pdf2.pdf");
  EXPECT_TRUE(UniqueNameInFolder(QLFile(), Q("Book.pdf"), Q("Book.pdf"), Q(".pdf")).IsEmpty());
}

}  // namespace
}  // namespace packagetest
