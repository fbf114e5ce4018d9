// Profile files as quill reads them: the import into the session, and the words of a failure.
#pragma once

#include <filesystem>
#include <string>

#include "host/ErrorCode.h"
#include "host/InterfacePtr.h"

class IPreflightProfile;

namespace quill {

// Reads a profile file into the session's list through the facade; the new profile, or nil with
// `problem` saying why (the error's text and, for a file that is read, where in it it went wrong).
InterfacePtr<IPreflightProfile> ImportProfileFile(const std::filesystem::path& file, std::string* problem);

// "error N: text", with the interchange's words of its last failure when it has some.
std::string ProfileFileFailure(ErrorCode e);

}  // namespace quill
