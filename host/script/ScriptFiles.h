// Files as scripts see them: reading and writing text (UTF-8), and opening a file with the system's
// default application, which the host records instead of doing unless the host program installs
// the launcher (tests never launch anything).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ErrorCode.h"

namespace hostscript {

// The largest text file a script reads or writes.
inline constexpr uint64 kMaxScriptTextBytes = uint64(64) << 20;

// Reads a regular file of UTF-8 text (through FileReader). kFileReadError with the reason for a file
// that cannot be read or is not UTF-8.
ErrorCode ReadTextFile(const std::filesystem::path& file, std::u16string* out, std::string* why);
// Writes `text` as UTF-8 (an unpaired surrogate becomes U+FFFD): into a new file beside the target,
// synced and then renamed over it, so that a failed write leaves the target as it was. A target
// that exists and is not a regular file (a folder, a link, a FIFO, a device) is refused, and so is
// a missing folder. kFileWriteError with the reason.
ErrorCode WriteTextFile(const std::filesystem::path& file, std::u16string_view text, std::string* why);

using FileOpener = std::function<ErrorCode(const std::filesystem::path& file, std::string* why)>;
// What opening a file does from now on; an empty opener records the file (the default).
void SetFileOpener(FileOpener opener);
// Opens an existing file with the default application, through the installed opener.
ErrorCode OpenWithDefaultApplication(const std::filesystem::path& file, std::string* why);
// The files recorded since the last call, in order.
std::vector<std::filesystem::path> TakeRecordedOpens();
// The launcher a host program installs: `xdg-open` started with posix_spawnp and the absolute path
// as its one argument (never through a shell); not waited for.
ErrorCode LaunchDefaultApplication(const std::filesystem::path& file, std::string* why);

}  // namespace hostscript
