// The host's one reader of outside files: stat, refuse what is not a regular file, open without
// blocking, check again on the open descriptor, read under a cap.
#include "host/FileReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/HugePages.h"

namespace FileReader {
namespace {

const char* KindOfNonRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISBLK(mode)) return "is a block device";
  return "is not a regular file";
}

std::string SizeText(uint64 bytes) {
  if (bytes >= (uint64(1) << 30) && bytes % (uint64(1) << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes >= (uint64(1) << 20) && bytes % (uint64(1) << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (uint64(1) << 10) && bytes % (uint64(1) << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

Failure Fail(const std::filesystem::path& path, Fault fault, int err, const std::string& reason) {
  Failure f;
  f.fault = fault;
  f.systemError = err;
  f.message = EscapeForDisplay(path.string()) + ": " + reason;
  return f;
}

Fault FaultOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return Fault::kMissing;
    case EACCES:
    case EPERM:
      return Fault::kPermission;
    case ENAMETOOLONG:
      return Fault::kNameTooLong;
    default:
      return Fault::kIOError;
  }
}

std::string ReasonOfErrno(int err) {
  switch (err) {
    case ENOENT:
      return "no such file";
    case ENOTDIR:
      return "a folder on its path is not a folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENAMETOOLONG:
      return "the name is too long";
    case ELOOP:
      return "too many levels of symbolic links";
    default:
      return std::strerror(err);
  }
}

Failure SystemFailure(const std::filesystem::path& path, int err) {
  return Fail(path, FaultOfErrno(err), err, ReasonOfErrno(err));
}

// Closes the descriptor on every path out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a regular file for reading. The path is checked with stat first, so that opening never
// touches a device (opening some has effects) or waits for a FIFO's writer; O_NONBLOCK covers the
// race of a file replaced between the two calls, and fstat checks what was really opened.
Failure OpenRegular(const std::filesystem::path& path, Descriptor& d, struct stat& st) {
  if (path.empty()) return Fail(path, Fault::kMissing, ENOENT, "no file name");
  if (::stat(path.c_str(), &st) != 0) return SystemFailure(path, errno);
  if (!S_ISREG(st.st_mode)) return Fail(path, Fault::kNotRegularFile, 0, KindOfNonRegular(st.st_mode));
  d.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (d.fd < 0) return SystemFailure(path, errno);
  if (::fstat(d.fd, &st) != 0) return SystemFailure(path, errno);
  if (!S_ISREG(st.st_mode)) return Fail(path, Fault::kNotRegularFile, 0, KindOfNonRegular(st.st_mode));
  return {};
}

// Reads up to `limit` bytes; reading stops at the end of the file even when it grew since fstat.
Failure ReadUpTo(const std::filesystem::path& path, int fd, std::vector<uint8>& out, uint64 limit) {
  out.clear();
  // Straight into the vector, as much as its capacity takes at a time: a document is megabytes, and
  // a copy through a buffer would double the work.
  constexpr size_t kStep = 65536;
  while (out.size() < limit) {
    const size_t have = out.size();
    const size_t room = out.capacity() - have;
    const size_t want = size_t(std::min<uint64>(room > 0 ? room : kStep, limit - have));
    out.resize(have + want);
    const ssize_t n = ::read(fd, out.data() + have, want);
    out.resize(have + size_t(n > 0 ? n : 0));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      out.clear();
      return Fail(path, Fault::kIOError, err, std::string("read failed: ") + std::strerror(err));
    }
    if (n == 0) break;
  }
  return {};
}

Failure TooLarge(const std::filesystem::path& path, uint64 maxBytes) {
  return Fail(path, Fault::kTooLarge, 0, "larger than the " + SizeText(maxBytes) + " limit");
}

}  // namespace

Failure ReadWhole(const std::filesystem::path& path, std::vector<uint8>& bytes, uint64 maxBytes) {
  bytes.clear();
  Descriptor d;
  struct stat st {};
  if (Failure f = OpenRegular(path, d, st)) return f;
  if (uint64(st.st_size) > maxBytes) return TooLarge(path, maxBytes);
  // Room past the end for a parser that reads in blocks (see kReadSlack), and for the one byte that
  // tells a file that grew while being read.
  bytes.reserve(size_t(st.st_size) + kReadSlack);
  hostbase::AdviseHugePages(bytes.data(), bytes.capacity());
  // One byte past the cap tells a file that grew past it while being read.
  const uint64 limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
  if (Failure f = ReadUpTo(path, d.fd, bytes, limit)) return f;
  if (bytes.size() > maxBytes) {
    bytes.clear();
    bytes.shrink_to_fit();
    return TooLarge(path, maxBytes);
  }
  return {};
}

WholeFile::WholeFile(WholeFile&& other) noexcept { *this = std::move(other); }

WholeFile& WholeFile::operator=(WholeFile&& other) noexcept {
  if (this != &other) {
    Release();
    std::swap(fData, other.fData);
    std::swap(fSize, other.fSize);
    std::swap(fCapacity, other.fCapacity);
    std::swap(fMapped, other.fMapped);
    std::swap(fMappedBytes, other.fMappedBytes);
  }
  return *this;
}

WholeFile::~WholeFile() { Release(); }

void WholeFile::Release() {
  if (fMapped) ::munmap(fMapped, fMappedBytes);
  fData = nullptr;
  fSize = fCapacity = 0;
  fMapped = nullptr;
  fMappedBytes = 0;
}

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Maps at least `bytes` of fresh (zero) memory. The system clears a fresh page itself, so nothing
// else writes it before the file's bytes do; a block of huge pages or more starts on a huge page and
// is advised to take them, which spares most of the page faults of a large file.
bool MapBlock(size_t bytes, void** mapped, size_t* mappedBytes) {
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  size_t length = (bytes + page - 1) / page * page;
  const bool huge = length >= kHugePage;
  if (huge) length = (length + kHugePage - 1) / kHugePage * kHugePage;
  const size_t extra = huge ? kHugePage : 0;
  void* p = ::mmap(nullptr, length + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  if (huge) {
    const uintptr_t end = start + length + extra;
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    start = aligned;
    hostbase::AdviseHugePages(reinterpret_cast<void*>(start), length);
  }
  *mapped = reinterpret_cast<void*>(start);
  *mappedBytes = length;
  return true;
}

}  // namespace

Failure ReadWhole(const std::filesystem::path& path, WholeFile& file, uint64 maxBytes) {
  file.Release();
  Descriptor d;
  struct stat st {};
  if (Failure f = OpenRegular(path, d, st)) return f;
  if (uint64(st.st_size) > maxBytes) return TooLarge(path, maxBytes);
  const auto outOfMemory = [&] { return Fail(path, Fault::kIOError, ENOMEM, std::strerror(ENOMEM)); };
  // One byte of room past the size the system gives, so that the end of the file is found without a
  // block of its own, and the slack for a parser after it.
  WholeFile out;
  if (!MapBlock(size_t(st.st_size) + 1 + kReadSlack, &out.fMapped, &out.fMappedBytes)) return outOfMemory();
  out.fData = static_cast<uint8*>(out.fMapped);
  out.fCapacity = out.fMappedBytes;
  // One byte past the cap tells a file that grew past it while being read.
  const uint64 limit = maxBytes == UINT64_MAX ? maxBytes : maxBytes + 1;
  while (out.fSize < limit) {
    if (out.fCapacity - out.fSize <= kReadSlack) {
      // The file grew while being read: a block twice the size takes what was read so far.
      void* mapped = nullptr;
      size_t mappedBytes = 0;
      if (!MapBlock(out.fCapacity * 2, &mapped, &mappedBytes)) return outOfMemory();
      std::memcpy(mapped, out.fData, out.fSize);
      ::munmap(out.fMapped, out.fMappedBytes);
      out.fMapped = mapped, out.fMappedBytes = mappedBytes;
      out.fData = static_cast<uint8*>(mapped);
      out.fCapacity = mappedBytes;
    }
    const size_t want = size_t(std::min<uint64>(out.fCapacity - kReadSlack - out.fSize, limit - out.fSize));
    const ssize_t n = ::read(d.fd, out.fData + out.fSize, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      return Fail(path, Fault::kIOError, err, std::string("read failed: ") + std::strerror(err));
    }
    if (n == 0) break;
    out.fSize += size_t(n);
  }
  if (out.fSize > maxBytes) return TooLarge(path, maxBytes);
  file = std::move(out);
  return {};
}

Failure ReadWholeText(const std::filesystem::path& path, std::string& text, uint64 maxBytes) {
  std::vector<uint8> bytes;
  Failure f = ReadWhole(path, bytes, maxBytes);
  text.assign(bytes.begin(), bytes.end());
  return f;
}

Failure ReadHead(const std::filesystem::path& path, std::vector<uint8>& bytes, size_t count) {
  bytes.clear();
  Descriptor d;
  struct stat st {};
  if (Failure f = OpenRegular(path, d, st)) return f;
  return ReadUpTo(path, d.fd, bytes, count);
}

Failure Stat(const std::filesystem::path& path, Facts& facts) {
  facts = {};
  if (path.empty()) return Fail(path, Fault::kMissing, ENOENT, "no file name");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return SystemFailure(path, errno);
  if (!S_ISREG(st.st_mode)) return Fail(path, Fault::kNotRegularFile, 0, KindOfNonRegular(st.st_mode));
  facts.size = uint64(st.st_size);
  facts.modifiedSeconds = int64(st.st_mtim.tv_sec);
  facts.modifiedNanoseconds = int64(st.st_mtim.tv_nsec);
  return {};
}

bool IsRegularFile(const std::filesystem::path& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Reason(const Failure& failure) {
  const size_t colon = failure.message.rfind(": ");
  return colon == std::string::npos ? failure.message : failure.message.substr(colon + 2);
}

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
  const auto b = [&](size_t k) { return uint8(text[k]); };
  const uint8 c = b(i);
  size_t n = 0;
  uint32 cp = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

void AppendHex(std::string& out, uint8 c) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

}  // namespace

std::string EscapeForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8 c = uint8(text[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0x1B: out += "\\e"; break;
        default: AppendHex(out, c);
      }
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    const size_t n = Utf8SequenceLength(text, i);
    if (n == 0) {
      AppendHex(out, c);
      ++i;
      continue;
    }
    // C1 controls (U+0080-U+009F) are as dangerous on a terminal as C0 ones.
    if (n == 2 && c == 0xC2 && uint8(text[i + 1]) < 0xA0) {
      AppendHex(out, uint8(text[i + 1]));
      i += 2;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string Excerpt(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return EscapeForDisplay(text);
  size_t cut = maxBytes;
  while (cut > 0 && (uint8(text[cut]) & 0xC0) == 0x80) --cut;
  return EscapeForDisplay(text.substr(0, cut)) + "...";
}

}  // namespace FileReader
