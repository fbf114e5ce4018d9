// The writing file stream behind StreamUtil, and the atomic file replacement it and the database use.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "host/FileReader.h"
#include "host/MemoryStream.h"

namespace hostdb {

// A file written beside its target and renamed over it at Commit. Destroying it uncommitted removes
// the temporary file, so an old target is never replaced by a partial one.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target) : fTarget(std::move(target)) {}
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; with `keepContents` it starts as a copy of the target. False with
  // Error() set when the folder refuses it, or when the target is there but is not a regular file (a
  // directory, FIFO or device is never replaced, nor read to be appended to).
  bool Open(bool keepContents);
  bool IsOpen() const { return fFile != nullptr; }
  bool Write(const void* bytes, size_t count);
  bool Flush();
  // Flushes, syncs to disk, closes and renames over the target. False with Error() set, the
  // temporary file removed and the target untouched.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard();
  const std::string& Error() const { return fError; }
  const std::filesystem::path& Target() const { return fTarget; }
  size_t InitialSize() const { return fInitialSize; }

 private:
  bool Fail(const std::string& what);

  std::filesystem::path fTarget;
  std::filesystem::path fTemp;
  std::FILE* fFile = nullptr;
  std::string fError;
  size_t fInitialSize = 0;
};

// The largest file a file stream reads whole (CreateFileStreamRead, and the old contents of a file
// appended to): the files the plug-in writes and reads back are profiles and reports.
inline constexpr uint64 kMaxFileStreamBytes = FileReader::kMaxSmallFileBytes;

// The stream that StreamUtil::CreateFileStreamWrite and ...WriteLazy hand out.
class FileWriteStream : public CQRStreamBase {
 public:
  FileWriteStream(std::filesystem::path target, bool append, bool lazy);
  ~FileWriteStream() override = default;

  // Opens the temporary file at once (the eager form); false when the folder refuses it.
  bool OpenNow();

  size_t GetRemaining() const override { return SIZE_MAX; }
  ErrorCode Flush() override;
  ErrorCode Close() override;

 protected:
  void ReadRaw(void*, size_t) override {}
  bool WriteRaw(const void* in, size_t count, const char* what) override;

 private:
  AtomicFile fFile;
  bool fAppend;
  bool fLazy;
  bool fClosed = false;
};

}  // namespace hostdb
