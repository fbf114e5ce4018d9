// File streams of the host. A writing file stream never leaves a half-written file in place of an
// old one: it writes to a temporary file beside the target and renames it over the target on Close.
#pragma once

#include "host/IQRStream.h"
#include "host/QLFile.h"

namespace StreamUtil {

// Bits of the mode argument.
enum OpenMode : uint32 {
  kOpenIn = 1,     // reading
  kOpenOut = 2,    // writing
  kOpenApp = 4,    // writing after what the file already holds
  kOpenTrunc = 8,  // writing from an empty file (the default when kOpenApp is not given)
};

// A stream that reads the whole file; nil when it cannot be opened or read. The file type and
// creator are accepted for the host's callers and have no meaning on this platform.
QUILL_HOST_API IQRStream* CreateFileStreamRead(const QLFile& file, uint32 mode = kOpenIn, uint32 fileType = 0,
                                               uint32 creator = 0);
// A stream that writes the file; nil when the file's folder does not take a new file. The file
// appears (or replaces the old one) only when the stream is closed without a failure.
QUILL_HOST_API IQRStream* CreateFileStreamWrite(const QLFile& file, uint32 mode = kOpenOut | kOpenTrunc,
                                                uint32 fileType = 0, uint32 creator = 0);
// As CreateFileStreamWrite, but nothing is created until the first byte is written: a stream closed
// without writing leaves no file (and an old file as it was). Never nil for a non-empty path; a
// folder that refuses the file shows as the stream's failure at the first write.
QUILL_HOST_API IQRStream* CreateFileStreamWriteLazy(const QLFile& file, uint32 mode = kOpenOut | kOpenTrunc,
                                                    uint32 fileType = 0, uint32 creator = 0);

}  // namespace StreamUtil
