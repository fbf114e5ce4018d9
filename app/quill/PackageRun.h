// What the document and book forms of `quill package` share: the switches as package options for one
// run, and the listing of what the package folder holds by kind.
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "Command.h"
#include "package/IVeluPrefs.h"

namespace quill {

// One package option: its switch, whether the switch turns it on, and its accessors.
struct PackageOptionRow {
  std::string_view option;
  bool switchTurnsOn;
  bool16 (IVeluPrefs::*get)() const;
  void (IVeluPrefs::*set)(bool16);
};

// Sets the options from the switches given, keeping the stored values, and puts them back with
// `Restore` (or at the end of the scope at the latest).
class RunOptions {
 public:
  RunOptions(IVeluPrefs* prefs, std::span<const PackageOptionRow> rows, const ParsedArgs& parsed);
  ~RunOptions() { Restore(); }
  RunOptions(const RunOptions&) = delete;
  RunOptions& operator=(const RunOptions&) = delete;
  void Restore();

 private:
  IVeluPrefs* fPrefs;
  std::span<const PackageOptionRow> fRows;
  std::vector<bool16> fStored;
  bool fRestored = false;
};

// The regular files of a folder (not below it), sorted by name.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder);
// "kind:" and a line a file, or "(none)".
void PrintKind(std::FILE* out, const char* kind, const std::vector<std::filesystem::path>& files);

}  // namespace quill
