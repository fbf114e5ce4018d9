// File streams: reading a whole file into memory, and writing through a temporary file that is
// renamed over the target only when everything was written and synced.
#include "FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/StreamUtil.h"

namespace hostdb {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

std::atomic<uint32> gTempCounter{0};

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const std::string& what) {
  const int err = errno;
  fError = fTarget.string() + ": " + what + (err ? ": " + ErrnoText(err) : std::string());
  return false;
}

bool AtomicFile::Open(bool keepContents) {
  if (fFile) return true;
  if (fTarget.empty()) {
    errno = 0;
    return Fail("no file name");
  }
  const std::filesystem::path dir = fTarget.has_parent_path() ? fTarget.parent_path() : ".";
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    fTemp = dir / ("." + fTarget.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                   std::to_string(gTempCounter.fetch_add(1)));
    // 0666 so that the umask decides the new file's permissions, as for any file the user makes.
    fd = ::open(fTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    fTemp.clear();
    return Fail("cannot create a temporary file in " + dir.string());
  }
  struct stat st {};
  const bool targetExists = ::stat(fTarget.c_str(), &st) == 0;
  // A replaced file keeps its permissions.
  if (targetExists) (void)::fchmod(fd, st.st_mode & 07777);
  fFile = ::fdopen(fd, "wb");
  if (!fFile) {
    ::close(fd);
    Fail("cannot open the temporary file " + fTemp.string());
    Discard();
    return false;
  }
  if (keepContents && targetExists) {
    std::FILE* in = std::fopen(fTarget.c_str(), "rb");
    if (!in) {
      Fail("cannot read the file to append to it");
      Discard();
      return false;
    }
    char buffer[65536];
    size_t n;
    bool ok = true;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      ok = std::fwrite(buffer, 1, n, fFile) == n;
      fInitialSize += n;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (!ok) {
      Fail("cannot copy the file to append to it");
      Discard();
      return false;
    }
  }
  return true;
}

bool AtomicFile::Write(const void* bytes, size_t count) {
  if (!fFile) {
    errno = 0;
    return Fail("the file is not open");
  }
  if (std::fwrite(bytes, 1, count, fFile) != count) return Fail("cannot write to " + fTemp.string());
  return true;
}

bool AtomicFile::Flush() {
  if (fFile && std::fflush(fFile) != 0) return Fail("cannot write to " + fTemp.string());
  return true;
}

bool AtomicFile::Commit() {
  if (!fFile) {
    errno = 0;
    return Fail("the file is not open");
  }
  bool ok = std::fflush(fFile) == 0 || Fail("cannot write to " + fTemp.string());
  ok = ok && (::fsync(::fileno(fFile)) == 0 || Fail("cannot sync " + fTemp.string()));
  const bool closed = std::fclose(fFile) == 0;
  fFile = nullptr;
  ok = ok && (closed || Fail("cannot close " + fTemp.string()));
  ok = ok && (std::rename(fTemp.c_str(), fTarget.c_str()) == 0 || Fail("cannot rename " + fTemp.string()));
  if (!ok) {
    Discard();
    return false;
  }
  fTemp.clear();
  // Make the rename itself durable; a folder that cannot be synced does not undo the save.
  const std::filesystem::path dir = fTarget.has_parent_path() ? fTarget.parent_path() : ".";
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void AtomicFile::Discard() {
  if (fFile) {
    std::fclose(fFile);
    fFile = nullptr;
  }
  if (!fTemp.empty()) {
    ::unlink(fTemp.c_str());
    fTemp.clear();
  }
}

FileWriteStream::FileWriteStream(std::filesystem::path target, bool append, bool lazy)
    : CQRStreamBase(false), fFile(std::move(target)), fAppend(append), fLazy(lazy) {}

bool FileWriteStream::OpenNow() {
  if (!fFile.Open(fAppend)) return false;
  fPosition = fFile.InitialSize();
  return true;
}

bool FileWriteStream::WriteRaw(const void* in, size_t count, const char* what) {
  if (fClosed) {
    SetFailure(StreamState::kIOError, "write of " + std::string(what) + " after the stream was closed");
    return false;
  }
  if (!fFile.IsOpen()) {
    if (!fLazy || !OpenNow()) {
      SetFailure(StreamState::kIOError, fFile.Error());
      return false;
    }
  }
  if (!fFile.Write(in, count)) {
    SetFailure(StreamState::kIOError, "writing " + std::string(what) + ": " + fFile.Error());
    return false;
  }
  return true;
}

ErrorCode FileWriteStream::Flush() {
  if (!IsOk()) return kFileWriteError;
  if (!fFile.Flush()) {
    SetFailure(StreamState::kIOError, fFile.Error());
    return kFileWriteError;
  }
  return kSuccess;
}

ErrorCode FileWriteStream::Close() {
  if (fClosed) return IsOk() ? kSuccess : kFileWriteError;
  fClosed = true;
  if (!IsOk()) {
    fFile.Discard();
    return kFileWriteError;
  }
  // A lazy stream that never wrote leaves no file.
  if (!fFile.IsOpen()) return kSuccess;
  if (!fFile.Commit()) {
    SetFailure(StreamState::kIOError, fFile.Error());
    return kFileWriteError;
  }
  return kSuccess;
}

// Reads a whole file; false with `error` set when it cannot.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot open the file: " + ErrnoText(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    error = path.string() + ": cannot read the file";
    return false;
  }
  bytes.resize(size_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = path.string() + ": cannot read the file";
    return false;
  }
  return true;
}

}  // namespace hostdb

namespace StreamUtil {

IQRStream* CreateFileStreamRead(const QLFile& file, uint32 /*mode*/, uint32 /*fileType*/, uint32 /*creator*/) {
  std::vector<uint8> bytes;
  std::string error;
  if (file.IsEmpty() || !hostdb::ReadWholeFile(file.GetPath(), bytes, error)) return nullptr;
  return new MemoryReadStream(std::move(bytes));
}

IQRStream* CreateFileStreamWrite(const QLFile& file, uint32 mode, uint32 /*fileType*/, uint32 /*creator*/) {
  if (file.IsEmpty()) return nullptr;
  auto* s = new hostdb::FileWriteStream(file.GetPath(), (mode & kOpenApp) != 0, false);
  if (!s->OpenNow()) {
    s->Release();
    return nullptr;
  }
  return s;
}

IQRStream* CreateFileStreamWriteLazy(const QLFile& file, uint32 mode, uint32 /*fileType*/, uint32 /*creator*/) {
  if (file.IsEmpty()) return nullptr;
  return new hostdb::FileWriteStream(file.GetPath(), (mode & kOpenApp) != 0, true);
}

}  // namespace StreamUtil
