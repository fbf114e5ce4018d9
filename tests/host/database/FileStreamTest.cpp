// The file streams of StreamUtil: what reaches the disk and when, and that an old file is never
// replaced by a partial one.
#include "database/FileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "host/InterfacePtr.h"
#include "host/StreamUtil.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(IQRStream* s, std::string text) { s->XferBytes(text.data(), text.size()); }

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("filestreamtest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  size_t FileCount() const { return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }

  fs::path dir;
};

TEST_F(FileStreamTest, WrittenValuesReadBackFromTheFile) {
  // The file holds the little-endian bytes of what was written, and a read stream gives them back.
  const QLFile file(dir / "values.bin");
  {
    InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWrite(file, StreamUtil::kOpenOut | StreamUtil::kOpenTrunc,
                                                                FourCC("TEXT"), FourCC("????")));
    ASSERT_TRUE(w);
    int32 n = 0x01020304;
    double d = -2.5;
    w->XferInt32(n);
    w->XferReal(d);
    EXPECT_EQ(w->Flush(), kSuccess);
    EXPECT_EQ(w->Close(), kSuccess);
  }
  EXPECT_EQ(ReadText(file.GetPath()), std::string("\x04\x03\x02\x01\0\0\0\0\0\0\x04\xC0", 12));
  InterfacePtr<IQRStream> r(StreamUtil::CreateFileStreamRead(file));
  ASSERT_TRUE(r);
  int32 n = 0;
  double d = 0;
  r->XferInt32(n);
  r->XferReal(d);
  EXPECT_EQ(n, 0x01020304);
  EXPECT_EQ(d, -2.5);
  int16 past = 3;
  r->XferInt16(past);
  EXPECT_EQ(past, 3);
  EXPECT_EQ(r->GetFailureMessage(), "offset 12: expected 2 bytes of int16, 0 left");
  EXPECT_EQ(StreamUtil::CreateFileStreamRead(QLFile(dir / "none")), nullptr);
}

TEST_F(FileStreamTest, AStreamReleasedWithoutCloseLeavesTheOldFile) {
  // Until Close the target keeps its old contents; without Close it keeps them for good, and no
  // temporary file stays behind.
  const fs::path target = dir / "report.txt";
  std::ofstream(target) << "old";
  {
    InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWrite(QLFile(target)));
    ASSERT_TRUE(w);
    WriteText(w, "new text");
    EXPECT_EQ(w->Flush(), kSuccess);
    EXPECT_EQ(ReadText(target), "old");
  }
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(FileCount(), 1u);
  InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWrite(QLFile(target)));
  WriteText(w, "new text");
  EXPECT_EQ(w->Close(), kSuccess);
  EXPECT_EQ(ReadText(target), "new text");
  EXPECT_EQ(FileCount(), 1u);
  // Writing after Close fails and changes nothing.
  WriteText(w, "more");
  EXPECT_EQ(w->GetState(), StreamState::kIOError);
  EXPECT_EQ(ReadText(target), "new text");
}

TEST_F(FileStreamTest, ALazyStreamCreatesTheFileOnlyWhenItWrites) {
  // Closed without a write, a lazy stream leaves no file; with one, the file appears at Close.
  const fs::path target = dir / "lazy.xml";
  {
    InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWriteLazy(QLFile(target), 10));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Close(), kSuccess);
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(FileCount(), 0u);
  InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWriteLazy(QLFile(target), 10));
  EXPECT_EQ(FileCount(), 0u);
  WriteText(w, "<a/>");
  EXPECT_EQ(FileCount(), 1u);  // the temporary file
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(w->Close(), kSuccess);
  EXPECT_EQ(ReadText(target), "<a/>");
}

TEST_F(FileStreamTest, AppendingKeepsWhatTheFileHeld) {
  // With kOpenApp the new bytes follow the old ones and positions count from the file's start.
  const fs::path target = dir / "log.txt";
  std::ofstream(target) << "abc";
  InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWrite(QLFile(target), StreamUtil::kOpenOut | StreamUtil::kOpenApp));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->GetPosition(), 3u);
  WriteText(w, "def");
  EXPECT_EQ(w->Close(), kSuccess);
  EXPECT_EQ(ReadText(target), "abcdef");
}

TEST_F(FileStreamTest, AFolderThatRefusesTheFileGivesNilOrAFailure) {
  // The eager stream is nil; the lazy one fails at its first write, naming the file, and Close
  // reports the failure.
  const QLFile file(dir / "missing" / "out.txt");
  EXPECT_EQ(StreamUtil::CreateFileStreamWrite(file), nullptr);
  EXPECT_EQ(StreamUtil::CreateFileStreamWrite(QLFile()), nullptr);
  InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWriteLazy(file));
  ASSERT_TRUE(w);
  WriteText(w, "x");
  EXPECT_EQ(w->GetState(), StreamState::kIOError);
  EXPECT_EQ(w->GetFailureMessage().rfind("offset 0: " + file.GetPathString() + ": cannot create a temporary file in ", 0), 0u)
      << w->GetFailureMessage();
  EXPECT_EQ(w->Close(), kFileWriteError);
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(FileStreamTest, ASpecialFileIsNeverReadNorReplaced) {
  // A FIFO without a writer, a folder and a device: no read stream (nothing blocks: the alarm ends a
  // test that would hang), and a write stream, appending or not, refuses to replace it, saying why.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a directory"},
      {"zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a character device"},
  };
  ::alarm(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir / c.name;
    c.make(p);
    EXPECT_EQ(StreamUtil::CreateFileStreamRead(QLFile(p)), nullptr);
    for (uint32 mode : {StreamUtil::kOpenOut | StreamUtil::kOpenTrunc, StreamUtil::kOpenOut | StreamUtil::kOpenApp}) {
      EXPECT_EQ(StreamUtil::CreateFileStreamWrite(QLFile(p), mode), nullptr);
      InterfacePtr<IQRStream> w(StreamUtil::CreateFileStreamWriteLazy(QLFile(p), mode));
      WriteText(w, "x");
      EXPECT_EQ(w->GetFailureMessage(), "offset 0: " + p.string() + ": " + c.reason + "; only a regular file is replaced");
      EXPECT_EQ(w->Close(), kFileWriteError);
    }
  }
  ::alarm(0);
  EXPECT_EQ(FileCount(), 3u);
}

}  // namespace
