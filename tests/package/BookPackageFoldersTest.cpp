// The folders of a book package: made where missing and recorded where they were, refused when
// something else bears their names (never deleted), and cleaned up without touching what was there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "package/BookPackageFolders.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;
using package::BookPackageFolders;

class BookPackageFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    fRoot = fs::temp_directory_path() / ("quill-folders-" + std::to_string(rd()));
    fs::create_directories(fRoot);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(fRoot / "pkg", fs::perms::owner_all, ec);
    fs::remove_all(fRoot, ec);
  }
  fs::path fRoot;
};

TEST_F(BookPackageFoldersTest, AFreshRunMakesWhatItNeedsAndCleansUpByOutcome) {
  // Table: fonts copied, the run's outcome -> what stays after the clean-up.
  const struct {
    bool fonts;
    bool failure;
    bool packageStays, linksStays, fontsStays;
  } cases[] = {
      {true, false, true, false, false},  // success: the empty sub-folders go
      {false, false, true, false, false},
      {true, true, false, false, false},  // failure: everything the run made goes
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path pkg = fRoot / ("fresh" + std::to_string(n++));
    BookPackageFolders folders;
    ASSERT_TRUE(folders.Prepare(QLFile(pkg), c.fonts));
    EXPECT_EQ(folders.Record(), 0);
    EXPECT_TRUE(fs::is_directory(pkg / "Links"));
    EXPECT_EQ(fs::is_directory(pkg / "Document fonts"), c.fonts);
    std::ofstream(pkg / "copy.qdoc") << "x";
    folders.CleanUp(c.failure);
    EXPECT_EQ(fs::exists(pkg), c.packageStays) << n;
    EXPECT_EQ(fs::exists(pkg / "Links"), c.linksStays) << n;
    EXPECT_EQ(fs::exists(pkg / "Document fonts"), c.fontsStays) << n;
  }
}

TEST_F(BookPackageFoldersTest, FoldersThatExistedSurviveEveryFailure) {
  // The package folder, "Links" and "Document fonts" were there with content; a run without fonts
  // fails: all of it stays, and the copies the run put into the two sub-folders go (a link it finds
  // there is never followed nor removed).
  const fs::path pkg = fRoot / "pkg";
  fs::create_directories(pkg / "Links");
  fs::create_directories(pkg / "Document fonts");
  std::ofstream(pkg / "Links" / "old.png") << "x";
  std::ofstream(pkg / "Document fonts" / "old.ttf") << "x";
  std::ofstream(pkg / "notes.txt") << "x";
  BookPackageFolders folders;
  ASSERT_TRUE(folders.Prepare(QLFile(pkg), false));
  EXPECT_EQ(folders.Record(), BookPackageFolders::kPackageFolderExisted | BookPackageFolders::kLinksExisted |
                                  BookPackageFolders::kFontsExisted);
  std::ofstream(pkg / "Links" / "new.png") << "x";
  std::ofstream(pkg / "Document fonts" / "new.ttf") << "x";
  std::ofstream(fRoot / "elsewhere.png") << "x";
  fs::create_symlink(fRoot / "elsewhere.png", pkg / "Links" / "pointer.png");
  folders.CleanUp(true);
  EXPECT_TRUE(fs::exists(pkg / "Links" / "old.png"));
  EXPECT_TRUE(fs::exists(pkg / "Document fonts" / "old.ttf"));
  EXPECT_TRUE(fs::exists(pkg / "notes.txt"));
  EXPECT_FALSE(fs::exists(pkg / "Links" / "new.png"));
  EXPECT_FALSE(fs::exists(pkg / "Document fonts" / "new.ttf"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(pkg / "Links" / "pointer.png")));
  EXPECT_TRUE(fs::exists(fRoot / "elsewhere.png"));
}

TEST_F(BookPackageFoldersTest, ASuccessfulRunKeepsItsCopiesInFoldersThatExisted) {
  const fs::path pkg = fRoot / "pkg";
  fs::create_directories(pkg / "Links");
  BookPackageFolders folders;
  ASSERT_TRUE(folders.Prepare(QLFile(pkg), false));
  std::ofstream(pkg / "Links" / "new.png") << "x";
  folders.CleanUp(false);
  EXPECT_TRUE(fs::exists(pkg / "Links" / "new.png"));
}

TEST_F(BookPackageFoldersTest, SomethingElseAtAFoldersNameIsRefusedAndKept) {
  // Table: what bears the package folder's (or "Links"') name -> preparation fails, and it is still
  // there after a failed run's clean-up; a symbolic link's target is never touched.
  const fs::path target = fRoot / "target";
  fs::create_directories(target);
  std::ofstream(target / "keep.txt") << "x";
  const struct {
    const char* what;
    bool inLinks;
  } cases[] = {{"file", false}, {"link", false}, {"file", true}, {"link", true}};
  int n = 0;
  for (const auto& c : cases) {
    const fs::path pkg = fRoot / ("case" + std::to_string(n++));
    fs::path at = pkg;
    if (c.inLinks) {
      fs::create_directories(pkg);
      at = pkg / "Links";
    }
    if (std::string(c.what) == "file")
      std::ofstream(at) << "precious";
    else
      fs::create_directory_symlink(target, at);
    BookPackageFolders folders;
    EXPECT_FALSE(folders.Prepare(QLFile(pkg), true)) << c.what << c.inLinks;
    folders.CleanUp(true);
    EXPECT_TRUE(fs::exists(fs::symlink_status(at))) << c.what << c.inLinks;
    EXPECT_TRUE(fs::exists(target / "keep.txt"));
  }
}

TEST_F(BookPackageFoldersTest, AReadOnlyPackageFolderIsRefused) {
  const fs::path pkg = fRoot / "pkg";
  fs::create_directories(pkg);
  fs::permissions(pkg, fs::perms::owner_read | fs::perms::owner_exec);
  BookPackageFolders folders;
  EXPECT_FALSE(folders.Prepare(QLFile(pkg), false));
  folders.CleanUp(true);
  EXPECT_TRUE(fs::exists(pkg));
}

}  // namespace
}  // namespace packagetest
