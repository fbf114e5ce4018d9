// File streams: reading a whole file into memory (through the host's file reader), and writing
// through a temporary file that is renamed over the target only when everything was written and
// synced.
#include "FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/StreamUtil.h"

namespace hostdb {

namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

std::string Shown(const std::filesystem::path& p) { return FileReader::EscapeForDisplay(p.string()); }

std::atomic<uint32> gTempCounter{0};

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(const std::string& what) {
  const int err = errno;
  fError = Shown(fTarget) + ": " + what + (err ? ": " + ErrnoText(err) : std::string());
  return false;
}

bool AtomicFile::Open(bool keepContents) {
  if (fFile) return true;
  if (fTarget.empty()) {
    errno = 0;
    return Fail("no file name");
  }
  // What is at the target decides first: only a regular file (or nothing) is replaced.
  FileReader::Facts facts;
  const FileReader::Failure present = FileReader::Stat(fTarget, facts);
  if (present.fault == FileReader::Fault::kNotRegularFile) {
    errno = 0;
    return Fail(FileReader::Reason(present) + "; only a regular file is replaced");
  }
  const bool targetExists = !present;
  std::vector<uint8> old;
  // Appending to a file that is there but cannot be read would lose what it holds.
  if (keepContents && present.fault != FileReader::Fault::kMissing) {
    FileReader::Failure f = present;
    if (!f) f = FileReader::ReadWhole(fTarget, old, kMaxFileStreamBytes);
    if (f) {
      errno = 0;
      return Fail("cannot read the file to append to it: " + FileReader::Reason(f));
    }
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
    return Fail("cannot create a temporary file in " + Shown(dir));
  }
  struct stat st {};
  // A replaced file keeps its permissions.
  if (targetExists && ::stat(fTarget.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
  fFile = ::fdopen(fd, "wb");
  if (!fFile) {
    ::close(fd);
    Fail("cannot open the temporary file " + Shown(fTemp));
    Discard();
    return false;
  }
  if (!old.empty()) {
    if (std::fwrite(old.data(), 1, old.size(), fFile) != old.size()) {
      Fail("cannot copy the file to append to it");
      Discard();
      return false;
    }
    fInitialSize = old.size();
  }
  return true;
}

bool AtomicFile::Write(const void* bytes, size_t count) {
  if (!fFile) {
    errno = 0;
    return Fail("the file is not open");
  }
  if (std::fwrite(bytes, 1, count, fFile) != count) return Fail("cannot write to " + Shown(fTemp));
  return true;
}

bool AtomicFile::Flush() {
  if (fFile && std::fflush(fFile) != 0) return Fail("cannot write to " + Shown(fTemp));
  return true;
}

bool AtomicFile::Commit() {
  if (!fFile) {
    errno = 0;
    return Fail("the file is not open");
  }
  bool ok = std::fflush(fFile) == 0 || Fail("cannot write to " + Shown(fTemp));
  ok = ok && (::fsync(::fileno(fFile)) == 0 || Fail("cannot sync " + Shown(fTemp)));
  const bool closed = std::fclose(fFile) == 0;
  fFile = nullptr;
  ok = ok && (closed || Fail("cannot close " + Shown(fTemp)));
  ok = ok && (std::rename(fTemp.c_str(), fTarget.c_str()) == 0 || Fail("cannot rename " + Shown(fTemp)));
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

}  // namespace hostdb

namespace StreamUtil {

IQRStream* CreateFileStreamRead(const QLFile& file, uint32 /*mode*/, uint32 /*fileType*/, uint32 /*creator*/) {
  std::vector<uint8> bytes;
  if (file.IsEmpty() || FileReader::ReadWhole(file.GetPath(), bytes, hostdb::kMaxFileStreamBytes)) return nullptr;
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
