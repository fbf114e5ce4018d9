// The one reader of outside files: special files are refused without blocking, sizes are capped,
// and every failure names its reason.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "host/FileReader.h"

namespace {

namespace fs = std::filesystem;

// Builds small files, links, a FIFO and a locked folder in a scratch folder and reads them back
// through the vector form and the whole-file form of the reader. Reads return a failure object
// that tests true when something went wrong, so EXPECT_FALSE on a read means it succeeded. Several
// tests reuse one buffer for a good read and then a bad one, to show that a failure empties it.
// The last tests cover how paths and excerpts are made fit for display.
class FileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes running at once apart. Tests within one process share
    // the name, so leftovers are removed before the folder is made again.
    fDir = fs::temp_directory_path() / ("quill-reader-" + std::to_string(::getpid()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
  }
  void TearDown() override {
    std::error_code ec;
    // A folder without permissions cannot be listed by an ordinary user, so its rights must come
    // back before the removal. In tests that make no such folder the error code absorbs the
    // failure.
    fs::permissions(fDir / "locked", fs::perms::owner_all, ec);
    fs::remove_all(fDir, ec);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before the path is returned. Folders within the name must already exist.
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
  // Here the number is how much to take, so a longer file is cut to "hel"; for ReadWhole it is a
  // limit, and a longer file is refused.
  EXPECT_FALSE(FileReader::ReadHead(f, head, 3));
  EXPECT_EQ(std::string(head.begin(), head.end()), "hel");
  FileReader::Facts facts;
  EXPECT_FALSE(FileReader::Stat(f, facts));
  EXPECT_EQ(facts.size, 5u);
  EXPECT_GT(facts.modifiedSeconds, 0);
}

TEST_F(FileReaderTest, RefusesWhatIsNotARegularFileWithItsReason) {
  // Nobody writes to this FIFO, so a plain blocking open for reading would hang; that the test
  // ends at all is part of the check.
  ASSERT_EQ(::mkfifo((fDir / "fifo").c_str(), 0600), 0);
  fs::create_directories(fDir / "dir");
  fs::create_symlink(fDir / "fifo", fDir / "to-fifo");
  fs::create_symlink(fDir / "nowhere", fDir / "dangling");
  Write("file", "x");
  fs::create_directories(fDir / "locked");
  // The inner file has to be written before the folder loses its permissions on the next line.
  Write("locked/inner", "x");
  fs::permissions(fDir / "locked", fs::perms::none);
  // Root passes permission checks, so the locked case can only be expected to fail for other
  // users.
  const bool root = ::geteuid() == 0;

  // Links are followed and the reason describes their target: to-fifo reports a FIFO, and a
  // dangling link counts as missing. A name of 300 characters exceeds the 255 bytes that common
  // Linux file systems allow for one component.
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
  // The limit is inclusive: 2048 bytes pass at 2048.
  EXPECT_FALSE(FileReader::ReadWhole(f, bytes, 2048));
  EXPECT_EQ(bytes.size(), 2048u);
  // The vector still holds the 2048 bytes of the read before, so finding it empty afterwards
  // proves that the refusal cleared it.
  const FileReader::Failure over = FileReader::ReadWhole(f, bytes, 1024);
  EXPECT_EQ(over.fault, FileReader::Fault::kTooLarge);
  EXPECT_EQ(FileReader::Reason(over), "larger than the 1 KiB limit");
  EXPECT_TRUE(bytes.empty());
}

// The whole-file form gives the same bytes and the same failures as the vector form, and room after
// the bytes that reads as zero, for sizes around the page and huge-page boundaries.
TEST_F(FileReaderTest, WholeFileReadsAsTheVectorFormWithZeroSlackAfter) {
  const size_t kHuge = size_t(2) << 20;
  // The sizes sit one below, at and one above a 4096-byte page, then just below and at 2 MiB, and
  // last three pages and five bytes beyond it. Zero checks that even an empty file gets its slack.
  for (const size_t size : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(4097), kHuge - 1, kHuge,
                            kHuge + 4096 * 3 + 5}) {
    std::string text(size, '\0');
    // Steps of seven letters run a, h, o, v, c and repeat after 26 bytes. As 4096 is not a
    // multiple of 26, a page put in the wrong place shows up, and no text byte is zero, so text
    // and slack cannot be confused.
    for (size_t i = 0; i < size; ++i) text[i] = char('a' + i * 7 % 26);
    const fs::path f = Write("whole-" + std::to_string(size), text);
    FileReader::WholeFile whole;
    ASSERT_FALSE(FileReader::ReadWhole(f, whole, FileReader::kMaxDocumentBytes)) << size;
    ASSERT_EQ(whole.size(), size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data()), whole.size()), text) << size;
    ASSERT_GE(whole.readableAfter(), FileReader::kReadSlack) << size;
    const uint8* after = whole.data() + whole.size();
    // Checks the whole range reported as readable, not just the guaranteed minimum.
    EXPECT_TRUE(std::all_of(after, after + whole.readableAfter(), [](uint8 b) { return b == 0; })) << size;
    // Moved, the bytes go along; released, nothing is left.
    FileReader::WholeFile moved = std::move(whole);
    EXPECT_EQ(moved.size(), size);
    // Reading the moved-from object is intended: it must report itself empty, not merely be valid.
    EXPECT_TRUE(whole.empty());
    moved.Release();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.data(), nullptr);
  }

  // A file the system sizes as empty but that reads long (a table of the system's) grows the block
  // while it is read.
  if (FileReader::IsRegularFile("/proc/cpuinfo")) {
    std::vector<uint8> bytes;
    FileReader::WholeFile whole;
    ASSERT_FALSE(FileReader::ReadWhole("/proc/cpuinfo", bytes, FileReader::kMaxSmallFileBytes));
    ASSERT_FALSE(FileReader::ReadWhole("/proc/cpuinfo", whole, FileReader::kMaxSmallFileBytes));
    // Its figures of speed move between two reads; its lines stay.
    const std::string text(reinterpret_cast<const char*>(whole.data()), whole.size());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_EQ(text.substr(0, 9), "processor");
    EXPECT_GE(whole.readableAfter(), FileReader::kReadSlack);
  }

  const fs::path big = Write("big", std::string(2048, 'x'));
  FileReader::WholeFile whole;
  EXPECT_FALSE(FileReader::ReadWhole(big, whole, 2048));
  EXPECT_EQ(whole.size(), 2048u);
  // A failure leaves nothing behind, whatever was read before.
  const FileReader::Failure over = FileReader::ReadWhole(big, whole, 1024);
  EXPECT_EQ(over.fault, FileReader::Fault::kTooLarge);
  EXPECT_EQ(FileReader::Reason(over), "larger than the 1 KiB limit");
  EXPECT_TRUE(whole.empty());
  ASSERT_EQ(::mkfifo((fDir / "fifo").c_str(), 0600), 0);
  for (const auto& [path, reason] :
       {std::pair{fDir / "missing", "no such file"}, {fDir / "fifo", "is a FIFO"}}) {
    // Refills the block before each failing read; otherwise the empty check below would pass on
    // what the previous failure left.
    EXPECT_FALSE(FileReader::ReadWhole(big, whole, 2048));
    const FileReader::Failure f = FileReader::ReadWhole(path, whole, 100);
    EXPECT_EQ(FileReader::Reason(f), reason);
    EXPECT_TRUE(whole.empty());
  }
}

TEST(FileReaderText, EscapesControlCharactersAndCutsExcerpts) {
  // Backslashes are doubled so that escaped text stays unambiguous. The NUL case passes its length
  // of 5 because the literal would otherwise end at the NUL. The bytes C2 9B are valid UTF-8 for
  // the control character U+009B and show as its code point, FF is no UTF-8 and shows as a byte,
  // and the accented letter passes unchanged.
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
  // The limit covers the kept text only, so ten letters and the dots make 13 characters. In the
  // case after it, byte 3 falls inside a two-byte character, and the cut moves back to "ab".
  EXPECT_EQ(FileReader::Excerpt(std::string(100, 'k'), 10), std::string(10, 'k') + "...");
  // A cut never splits a UTF-8 sequence.
  EXPECT_EQ(FileReader::Excerpt("ab\xc3\xa9", 3), "ab...");
}

TEST_F(FileReaderTest, MessageNamesThePathEscaped) {
  std::vector<uint8> bytes;
  const FileReader::Failure f = FileReader::ReadWhole(fDir / "new\nline", bytes, 10);
  // The message shows the line break as a backslash and an n, so a file name cannot spread a
  // message over two lines.
  EXPECT_EQ(f.message, (fDir / "new").string() + "\\nline: no such file");
}

}  // namespace
