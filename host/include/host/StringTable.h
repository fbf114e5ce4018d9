// The host's key -> text translation table that QRString::Translate reads, with its loader and the
// record of keys that had no entry.
//
// String files: a folder holds one subfolder per language ("en", "de", "en_GB"), each holding any
// number of "*.json" files, each one JSON object whose members map a key to its text:
//   { "kDefaultProfileName": "[Basic] (working)", "ID  ": "ID" }
// Keys are used exactly as written, every blank kept ("ID  " and "ID" are two keys). English ("en")
// holds the text of every key; a more specific language overlays it (for "de_DE": "en", then "de",
// then "de_DE"), so a key without a translation shows its English text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ErrorCode.h"
#include "host/Types.h"

namespace StringTable {

// Loads the string files of `folder` for `language` (a language word such as "en_US"; empty means
// the current locale's, WLocaleSetting::GetLanguageWord). Every file is read and checked first; on
// any fault nothing of this call is added, the answer is kFileNotFoundError, kFileReadError or
// kCorruptDataError, and `error` (when given) names the file and the place ("strings/en/a.json:
// line 3, column 9: ..."). Entries of a later call replace equal keys of an earlier one; within one
// language, two files giving one key different texts is a fault.
QUILL_HOST_API ErrorCode LoadFolder(const std::filesystem::path& folder, std::string* error,
                                    std::string_view language = {});
// LoadFolder of "$QUILL_RESOURCES/strings"; kFileNotFoundError when the variable is not set.
QUILL_HOST_API ErrorCode LoadFromEnvironment(std::string* error);

// Adds or replaces one entry (tests, and the host's own built-in texts).
QUILL_HOST_API void AddEntry(std::u16string_view key, std::u16string_view text);
QUILL_HOST_API void AddEntry(std::string_view utf8Key, std::string_view utf8Text);
// Empties the table and the list of misses.
QUILL_HOST_API void Clear();
QUILL_HOST_API int32 GetEntryCount();

// The text of `key`, nullopt when there is none. Records nothing.
QUILL_HOST_API std::optional<std::u16string> Lookup(std::u16string_view key);
// As Lookup, but a key without an entry is added to the misses.
QUILL_HOST_API std::optional<std::u16string> Translate(std::u16string_view key);

// Keys that were translated without an entry, each once, in the order first missed.
QUILL_HOST_API std::vector<std::u16string> GetMissedKeys();
QUILL_HOST_API void ClearMissedKeys();

}  // namespace StringTable
