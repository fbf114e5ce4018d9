// The one reader of outside files: special files are refused without blocking, sizes are capped,
// and every failure names its reason.
#include "host/FileReader.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class FileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fDir = fs::temp_directory_path() / ("quill-reader-" + std::to_string(::getpid()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(fDir / "locked", fs::perms::owner_all, ec);
    fs::remove_all(fDir, ec);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(fDir / name, std::ios::binary) << bytes;
    return fDir / name;
  }
  fs::path fDir;
};

TEST_F(FileReaderTest, ReadsRegularFilesAndLinksToThem) {
  const fs::path f = Write("a.txt", "hello");
  fs::create_symlink(f, fDir / "link");
  for (const fs::path& p : {f, fDir / "link"}) {
    std::vector<uint8> bytes;
    EXPECT_FALSE(FileReader::ReadWhole(p, bytes, 100));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
  }
  std::vector<uint8> head;
  EXPECT_FALSE(FileReader::ReadHead(f, head, 3));
  EXPECT_EQ(std::string(head.begin(), head.end()), "hel");
  FileReader::Facts facts;
  EXPECT_FALSE(FileReader::Stat(f, facts));
  EXPECT_EQ(facts.size, 5u);
  EXPECT_GT(facts.modifiedSeconds, 0);
}

TEST_F(FileReaderTest, RefusesWhatIsNotARegularFileWithItsReason) {
  ASSERT_EQ(::mkfifo((fDir / "fifo").c_str(), 0600), 0);
  fs::create_directories(fDir / "dir");
  fs::create_symlink(fDir / "fifo", fDir / "to-fifo");
  fs::create_symlink(fDir / "nowhere", fDir / "dangling");
  Write("file", "x");
  fs::create_directories(fDir / "locked");
  Write("locked/inner", "x");
  fs::permissions(fDir / "locked", fs::perms::none);
  const bool root = ::geteuid() == 0;

  struct Case {
    fs::path path;
    FileReader::Fault fault;
    std::string reason;
  } cases[] = {
      {fDir / "missing", FileReader::Fault::kMissing, "no such file"},
      {fDir / "dangling", FileReader::Fault::kMissing, "no such file"},
      {fDir / "file" / "below", FileReader::Fault::kMissing, "a folder on its path is not a folder"},
      {fDir / "dir", FileReader::Fault::kNotRegularFile, "is a directory"},
      {fDir / "fifo", FileReader::Fault::kNotRegularFile, "is a FIFO"},
      {fDir / "to-fifo", FileReader::Fault::kNotRegularFile, "is a FIFO"},
      {"/dev/zero", FileReader::Fault::kNotRegularFile, "is a character device"},
      {fDir / std::string(300, 'n'), FileReader::Fault::kNameTooLong, "the name is too long"},
      {"", FileReader::Fault::kMissing, "no file name"},
  };
  for (const Case& c : cases) {
    std::vector<uint8> bytes;
    const FileReader::Failure f = FileReader::ReadWhole(c.path, bytes, 100);
    EXPECT_EQ(f.fault, c.fault) << c.path;
    EXPECT_EQ(FileReader::Reason(f), c.reason) << c.path;
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(FileReader::IsRegularFile(c.path));
  }
  if (!root) {
    std::vector<uint8> bytes;
    const FileReader::Failure f = FileReader::ReadWhole(fDir / "locked" / "inner", bytes, 100);
    EXPECT_EQ(f.fault, FileReader::Fault::kPermission);
    EXPECT_EQ(FileReader::Reason(f), "permission denied");
  }
}

TEST_F(FileReaderTest, CapsTheSize) {
  const fs::path f = Write("big", std::string(2048, 'x'));
  std::vector<uint8> bytes;
  EXPECT_FALSE(FileReader::ReadWhole(f, bytes, 2048));
  EXPECT_EQ(bytes.size(), 2048u);
  const FileReader::Failure over = FileReader::ReadWhole(f, bytes, 1024);
  EXPECT_EQ(over.fault, FileReader::Fault::kTooLarge);
  EXPECT_EQ(FileReader::Reason(over), "larger than the 1 KiB limit");
  EXPECT_TRUE(bytes.empty());
}

TEST(FileReaderText, EscapesControlCharactersAndCutsExcerpts) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1b[2Jx", "\\e[2Jx"},
      {std::string("nul\0!", 5), "nul\\x00!"},
      {"del\x7f", "del\\x7f"},
      {"back\\slash", "back\\\\slash"},
      {"c1\xc2\x9b", "c1\\x9b"},
      {"bad\xff", "bad\\xff"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileReader::EscapeForDisplay(c.in), c.out) << c.in;
  EXPECT_EQ(FileReader::Excerpt("short", 40), "short");
  EXPECT_EQ(FileReader::Excerpt(std::string(100, 'k'), 10), std::string(10, 'k') + "...");
  // A cut never splits a UTF-8 sequence.
  EXPECT_EQ(FileReader::Excerpt("ab\xc3\xa9", 3), "ab...");
}

TEST_F(FileReaderTest, MessageNamesThePathEscaped) {
  std::vector<uint8> bytes;
  const FileReader::Failure f = FileReader::ReadWhole(fDir / "new\nline", bytes, 10);
  EXPECT_EQ(f.message, (fDir / "new").string() + "\\nline: no such file");
}

}  // namespace
