// Files for scripts: whole writes that never leave half a file, refusals of what is not a regular
// file, UTF-8 reads, and opening recorded instead of launched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "script/ScriptFiles.h"

namespace {

namespace fs = std::filesystem;

class ScriptFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir = fs::temp_directory_path() / ("quill-script-files-" + std::to_string(::getpid()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
  }
  void TearDown() override { fs::remove_all(fDir); }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(fDir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path fDir;
};

// A write replaces the file whole, keeps its mode, and leaves no temporary file behind.
TEST_F(ScriptFilesTest, WritesReplaceTheFileWhole) {
  const fs::path f = fDir / "report.txt";
  std::string why;
  ASSERT_EQ(hostscript::WriteTextFile(f, u"first", &why), kSuccess) << why;
  ::chmod(f.c_str(), 0640);
  ASSERT_EQ(hostscript::WriteTextFile(f, u"second \u00E9", &why), kSuccess) << why;
  EXPECT_EQ(Read(f), "second \xC3\xA9");
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"report.txt"});
  // An unpaired surrogate cannot be UTF-8: it is written as U+FFFD.
  ASSERT_EQ(hostscript::WriteTextFile(f, std::u16string(1, char16_t(0xD800)), &why), kSuccess);
  EXPECT_EQ(Read(f), "\xEF\xBF\xBD");
}

// What is not a regular file is never written through, and a missing folder is said so.
TEST_F(ScriptFilesTest, SpecialTargetsAreRefused) {
  fs::create_directories(fDir / "folder");
  ASSERT_EQ(::mkfifo((fDir / "fifo").c_str(), 0600), 0);
  std::ofstream(fDir / "target") << "kept";
  fs::create_symlink(fDir / "target", fDir / "link");
  struct Case {
    fs::path file;
    const char* says;
  };
  const Case cases[] = {
      {fDir / "folder", "is a folder"},
      {fDir / "fifo", "is a FIFO"},
      {fDir / "link", "is a symbolic link"},
      {fDir / "missing" / "x.txt", "cannot be written"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(hostscript::WriteTextFile(c.file, u"x", &why), kFileWriteError) << c.file;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
  EXPECT_EQ(Read(fDir / "target"), "kept");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"fifo", "folder", "link", "target"}));
}

// Reads take UTF-8 only and say why they fail.
TEST_F(ScriptFilesTest, ReadsTakeUtf8) {
  std::ofstream(fDir / "good.txt", std::ios::binary) << "\xE2\x82\xAC";
  std::ofstream(fDir / "bad.txt", std::ios::binary) << "\xFF";
  std::u16string text;
  std::string why;
  ASSERT_EQ(hostscript::ReadTextFile(fDir / "good.txt", &text, &why), kSuccess);
  EXPECT_EQ(text, u"\u20AC");
  EXPECT_EQ(hostscript::ReadTextFile(fDir / "bad.txt", &text, &why), kFileReadError);
  EXPECT_NE(why.find("not UTF-8"), std::string::npos) << why;
  EXPECT_EQ(hostscript::ReadTextFile(fDir / "none.txt", &text, &why), kFileReadError);
  EXPECT_NE(why.find("no such file"), std::string::npos) << why;
}

// Without an installed opener, opening records the absolute path and launches nothing; the launcher
// takes absolute paths only.
TEST_F(ScriptFilesTest, OpeningIsRecordedUnlessALauncherIsInstalled) {
  std::ofstream(fDir / "r.html") << "x";
  std::string why;
  (void)hostscript::TakeRecordedOpens();
  ASSERT_EQ(hostscript::OpenWithDefaultApplication(fDir / "r.html", &why), kSuccess);
  EXPECT_EQ(hostscript::TakeRecordedOpens(), std::vector<fs::path>{fDir / "r.html"});
  EXPECT_EQ(hostscript::OpenWithDefaultApplication(fDir / "none.html", &why), kFileNotFoundError);
  std::vector<fs::path> opened;
  hostscript::SetFileOpener([&](const fs::path& p, std::string*) {
    opened.push_back(p);
    return kSuccess;
  });
  ASSERT_EQ(hostscript::OpenWithDefaultApplication(fDir / "r.html", &why), kSuccess);
  hostscript::SetFileOpener(nullptr);
  EXPECT_EQ(opened, std::vector<fs::path>{fDir / "r.html"});
  EXPECT_TRUE(hostscript::TakeRecordedOpens().empty());
  EXPECT_EQ(hostscript::LaunchDefaultApplication("relative.html", &why), kInvalidParameterError);
}

}  // namespace
