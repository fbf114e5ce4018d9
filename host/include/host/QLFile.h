// The host's file-path value: a path, read and set as UTF-16 text at the host's edges.
#pragma once

#include <filesystem>
#include <string>

#include "host/Types.h"

class IQRStream;

class QUILL_HOST_API QLFile {
 public:
  QLFile() = default;
  explicit QLFile(std::filesystem::path p) : fPath(std::move(p)) {}

  const std::filesystem::path& GetPath() const { return fPath; }
  std::string GetPathString() const { return fPath.string(); }
  void SetPath(std::filesystem::path p) { fPath = std::move(p); }
  void SetTString(const std::u16string& units);
  std::u16string GetTString() const;
  bool IsEmpty() const { return fPath.empty(); }
  bool Exists() const;
  std::string GetFileName() const { return fPath.filename().string(); }
  std::u16string GetFileNameT() const;
  // Replaces the last name of the path. False, and nothing changed, when the path is empty or the
  // name is empty or holds a "/".
  bool SetFileName(const std::u16string& name);
  QLFile GetParent() const { return QLFile(fPath.parent_path()); }
  // Appends a name given as UTF-16 below this path. A leading "/" is dropped, so that the result
  // stays below this path instead of replacing it.
  void AppendName(const std::u16string& name);

  // Stream form: the path as UTF-16 text, in WideString's form (unit count, then the units).
  void ReadWrite(IQRStream* s);

  friend bool operator==(const QLFile&, const QLFile&) = default;

 private:
  std::filesystem::path fPath;
};
