// What the preflight benchmarks share: a host session with the built plug-in loaded, generated
// documents whose options choose an embedded profile with the document page rules on, and the
// process's database figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentGenerator.h"
#include "engine/IPreflightProcess.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/UID.h"

namespace benchpf {

// Starts the session (in-memory workspace) on a batch clock, as quill runs, and loads the plug-in:
// $QUILL_PLUGIN, else the module built beside the benchmark. Answers what went wrong; empty on success.
std::string StartHost();
void StopHost();

// A folder of this run under the system's temporary folder, removed by StopHost.
const std::filesystem::path& WorkFolder();

// What a benchmark document is checked with: an embedded profile "Page checks" with the document page
// rules on (and every other rule off) that the document's options choose, or the session's working
// profile, as for a document that has no preflight options of its own.
// kArtwork: an embedded profile "Artwork checks" with only the OPI rule on, which visits every drawn
// mark, so that every spread is drawn into artwork.
enum class Profile { kPageRules, kWorking, kArtwork };

// The generated document, for kPageRules with its embedded profile, saved once per set of options in
// the work folder. Empty with `problem` set when it cannot be made.
std::filesystem::path ProfiledDocument(const benchdoc::GeneratorOptions& options, std::string* problem,
                                       Profile profile = Profile::kPageRules);

// The same with an embedded profile named `profileName` whose rules in `rulesOn` are on and every
// other rule off; every rule on when `rulesOn` is empty. An empty name gives the document without an
// embedded profile (the session's working profile checks it).
std::filesystem::path ProfiledDocument(const benchdoc::GeneratorOptions& options, std::string* problem,
                                       const std::string& profileName,
                                       const std::vector<std::string>& rulesOn);

struct OpenedDocument {
  InterfacePtr<IDocument> document;
  InterfacePtr<IPreflightProcess> process;
};
// Opens the file as a user would; the document's live process is started as the plug-in starts it for
// an opened document, and checked to use `profile`. Answers what went wrong; empty on success.
std::string Open(const std::filesystem::path& file, OpenedDocument* out,
                 Profile profile = Profile::kPageRules);
// The same, checked to use the embedded profile `profileName` (any profile when it is empty).
std::string Open(const std::filesystem::path& file, OpenedDocument* out, const std::string& profileName);
void Close(OpenedDocument* doc);

// Results complete, or nothing to do.
bool IsSettled(const IPreflightProcess* process);
// Turns the host's idle loop until `process` is settled; answers whether it was within `timeoutMs`.
bool RunUntilSettled(const IPreflightProcess* process, uint32_t timeoutMs);

// The CPU time of the whole process so far, in seconds.
double ProcessCpuSeconds();

// Moves `items` by `dx` points through the host's edit command, then turns the idle loop until the
// process has announced a change and is settled again: the CPU seconds that took, or a negative value
// with `*error` saying what went wrong (the move failed, no re-check started, or it did not complete
// within `timeoutMs`).
double MoveAndRecheck(const IPreflightProcess* process, const UIDList& items, double dx, uint32_t timeoutMs,
                      const char** error);

struct DatabaseFigures {
  uint64_t nodes = 0, links = 0, bytes = 0;
  bool known = false;
};
// Read from the process's diagnostic text, the only place the process tells its database's size.
DatabaseFigures ReadDatabaseFigures(const IPreflightProcess* process);

}  // namespace benchpf
