// Reading, writing and opening files for scripts.
#include "script/ScriptFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "host/FileReader.h"
#include "host/QRString.h"

// Moves text between disk and UTF-16 strings, and hands files to an opener. Reading and writing
// report failure through an error code plus a reason in `why`, and keep no state between calls.
// Opening depends on one mutex-guarded record: with an opener installed the absolute path goes to
// it, otherwise the path is queued until TakeRecordedOpens() empties the list.
// LaunchDefaultApplication() has the opener's signature, so it can be installed through
// SetFileOpener().
extern char** environ;

namespace hostscript {
namespace {

struct Opening {
  std::mutex mutex;
  FileOpener opener;
  std::vector<std::filesystem::path> recorded;
};

// Built on first use, so it is ready even for a call made during static initialisation. Lock its
// mutex before touching the other two fields.
Opening& Openings() {
  static Opening o;
  return o;
}

std::string Shown(const std::filesystem::path& p) { return FileReader::EscapeForDisplay(p.string()); }

std::string SystemReason(int error) { return std::strerror(error); }

}  // namespace

ErrorCode ReadTextFile(const std::filesystem::path& file, std::u16string* out, std::string* why) {
  std::string bytes;
  // A Failure that tests true means the read failed. `*out` is assigned only after both checks
  // pass, so a failed read leaves the caller's string alone.
  if (FileReader::Failure f = FileReader::ReadWholeText(file, bytes, kMaxScriptTextBytes)) {
    *why = f.message;
    return kFileReadError;
  }
  if (!IsValidUtf8(bytes)) {
    *why = Shown(file) + ": is not UTF-8 text";
    return kFileReadError;
  }
  *out = Utf8ToUtf16(bytes);
  return kSuccess;
}

ErrorCode WriteTextFile(const std::filesystem::path& file, std::u16string_view text, std::string* why) {
  const std::string bytes = Utf16ToUtf8(text);
  if (bytes.size() > kMaxScriptTextBytes) {
    *why = Shown(file) + ": the text is larger than the 64 MiB a script may write";
    return kFileWriteError;
  }
  // A path such as "notes/" has an empty filename, which would leave nothing to rename onto.
  if (file.empty() || file.filename().empty()) {
    *why = Shown(file) + ": names no file";
    return kFileWriteError;
  }
  struct stat st {};
  // lstat looks at a link itself, where stat would follow it and let the later rename replace the
  // link with a plain file. A missing target fails lstat and passes.
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    const char* kind = S_ISDIR(st.st_mode)    ? "is a folder"
                       : S_ISLNK(st.st_mode)  ? "is a symbolic link"
                       : S_ISFIFO(st.st_mode) ? "is a FIFO"
                                              : "is not a regular file";
    *why = Shown(file) + ": " + kind + "; nothing was written";
    return kFileWriteError;
  }
  // mkstemp creates its file with owner-only access, so the final mode is chosen here: a target at
  // 0640 stays 0640, a new file gets 0644.
  const mode_t mode = ::lstat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0644);
  // The temporary file must share the target's folder, because rename cannot cross file systems.
  // For "a.txt" the pattern is "./.a.txt.XXXXXX".
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *why = Shown(file) + ": cannot be written: " + SystemReason(errno);
    return kFileWriteError;
  }
  // The error comes in as an argument because close and unlink may overwrite errno.
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(pattern.c_str());
    *why = Shown(file) + ": cannot be written: " + SystemReason(error);
    return kFileWriteError;
  };
  size_t done = 0;
  // write may take only part of the bytes, so the loop resumes at `done`. Empty text skips it and
  // gives an empty file.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    done += size_t(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno);
  // Not routed through fail(), which would close the descriptor a second time.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    *why = Shown(file) + ": cannot be written: " + SystemReason(error);
    return kFileWriteError;
  }
  if (::rename(pattern.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(pattern.c_str());
    *why = Shown(file) + ": cannot be written: " + SystemReason(error);
    return kFileWriteError;
  }
  return kSuccess;
}

void SetFileOpener(FileOpener opener) {
  std::lock_guard lock(Openings().mutex);
  Openings().opener = std::move(opener);
}

ErrorCode OpenWithDefaultApplication(const std::filesystem::path& file, std::string* why) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec || !std::filesystem::exists(absolute, ec)) {
    *why = Shown(file) + ": does not exist";
    return kFileNotFoundError;
  }
  // Copied out so that the opener runs without the lock; one that called SetFileOpener() would
  // otherwise deadlock.
  FileOpener opener;
  {
    std::lock_guard lock(Openings().mutex);
    if (!Openings().opener) {
      Openings().recorded.push_back(absolute);
      return kSuccess;
    }
    opener = Openings().opener;
  }
  return opener(absolute, why);
}

std::vector<std::filesystem::path> TakeRecordedOpens() {
  std::lock_guard lock(Openings().mutex);
  return std::exchange(Openings().recorded, {});
}

ErrorCode LaunchDefaultApplication(const std::filesystem::path& file, std::string* why) {
  if (!file.is_absolute()) {
    *why = Shown(file) + ": only an absolute path is opened";
    return kInvalidParameterError;
  }
  // An absolute path starts with "/", so the opener can never read it as an option.
  std::string program = "xdg-open";
  std::string path = file.string();
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno. Success means only that the
  // process was started, not that the file opened.
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    *why = "xdg-open cannot be started: " + SystemReason(error);
    return kFailure;
  }
  return kSuccess;
}

}  // namespace hostscript
