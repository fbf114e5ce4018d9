/*
 * Overrides package preferences for one run and lists a folder's files by kind. RunOptions reads
 * each stored value before writing the run's, and Restore pairs values with rows by index, so the
 * prefs and the rows must outlive the object.
 */
#include "PackageRun.h"

#include <algorithm>

#include "Console.h"

namespace quill {

namespace fs = std::filesystem;

RunOptions::RunOptions(IVeluPrefs* prefs, std::span<const PackageOptionRow> rows, const ParsedArgs& parsed)
    : fPrefs(prefs), fRows(rows) {
  for (const PackageOptionRow& row : fRows) {
    fStored.push_back(((*fPrefs).*row.get)());
    // A switch that turns its option off leaves it on when absent: false == false gives kTrue.
    const bool given = parsed.Value(row.option) != nullptr;
    ((*fPrefs).*row.set)(given == row.switchTurnsOn ? kTrue : kFalse);
  }
}

void RunOptions::Restore() {
  // The destructor calls this again after an explicit call, which must not write the old values
  // twice.
  if (fRestored) return;
  fRestored = true;
  for (size_t i = 0; i < fStored.size(); ++i) ((*fPrefs).*fRows[i].set)(fStored[i]);
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->symlink_status(ec).type() == fs::file_type::regular) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

void PrintKind(std::FILE* out, const char* kind, const std::vector<fs::path>& files) {
  std::fprintf(out, "%s:\n", kind);
  if (files.empty()) std::fprintf(out, "  (none)\n");
  for (const fs::path& f : files) std::fprintf(out, "  %s\n", Shown(f.string()).c_str());
}

}  // namespace quill
