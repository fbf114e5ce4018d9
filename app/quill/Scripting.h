// What quill adds to the host's scripting: the script folders it configures, how it opens a file
// with the default application, and the export of a preflight report through the report script.
#pragma once

#include <filesystem>
#include <string>

#include "Command.h"
#include "host/QRString.h"

class IPreflightAggregatedResults;

namespace quill {

// The user's script folder ("scripts" in quill's home, unless $QUILL_USER_SCRIPTS names one) and the
// opener of files: xdg-open, or, when $QUILL_RECORD_OPEN names a file, a line with the path appended
// to that file instead (so that tests launch nothing).
void SetUpScripting(const Host& host);

// Checks a report file before anything runs: its folder must exist and the file, when it exists,
// must be a regular file. Writes the reason and answers false otherwise.
bool CheckReportFile(const Invocation& call, const std::filesystem::path& report);

// Writes the results through the plug-in's report export (the report script writes HTML or plain
// text by the file's extension). Answers kExitOk, or kExitInput with the reason written when the
// report was not written.
int ExportReport(const Invocation& call, IPreflightAggregatedResults* tree, const QRString& name, bool isBook,
                 const QRString& profileName, const std::filesystem::path& report);

}  // namespace quill
