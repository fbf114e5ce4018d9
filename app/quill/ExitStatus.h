// quill's exit statuses, the same for every subcommand.
#pragma once

namespace quill {

// Nothing was found.
constexpr int kExitOk = 0;
// Problems were found.
constexpr int kExitProblems = 1;
// The command line is wrong.
constexpr int kExitUsage = 2;
// An input (the plug-in, a document, a profile) cannot be read.
constexpr int kExitInput = 3;

}  // namespace quill
