// Opening a file with the system's default application, as a person would by double-clicking it:
// `xdg-open` started with posix_spawnp and the absolute path as its one argument (never a shell), or,
// in a host program that records openings (quill under $QUILL_RECORD_OPEN, the tests), recorded.
#pragma once

#include "host/ErrorCode.h"
#include "host/QLFile.h"

// kFileNotFoundError when the file is not an existing regular file; nothing is started then.
QUILL_HOST_API ErrorCode OpenFileWithDefaultApplication(const QLFile& file);
