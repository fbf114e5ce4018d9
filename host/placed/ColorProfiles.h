// The colour profiles of a document: its RGB and CMYK working profiles (two objects of
// kColorProfileBoss in its database, made when it is built: a profile file the document names, else
// the built-in sRGB and the default CMYK), and what lcms2 reads of a profile file. Host-internal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/UID.h"
#include "placed/PlacedFacts.h"
#include "placed/Placement.h"

class IDataBase;

namespace hostplaced {

enum class WorkingSpace : int32 { kRGB = 0, kCMYK = 1 };

// Makes the two working-profile objects of a document being built (nothing when they exist).
void CreateWorkingProfiles(IDataBase* db, const WorkingProfileFiles& files);
// Points the document's working profile of `space` at another profile file (empty: the built-in
// one), making both objects (the other built-in) when the document has none; false without a
// database. Not a command: see
// SetWorkingProfile (ColorSettingsChanges.h) for the user's undoable change.
bool SetWorkingProfileFile(IDataBase* db, WorkingSpace space, const std::string& path);
// What the document names, for writing its file.
WorkingProfileFiles DescribeWorkingProfiles(IDataBase* db);
// The working-profile object of the space; kInvalidUID when the document has none (a document that
// was never built from a file answers the built-in profiles through WorkingProfileFacts).
UID WorkingProfileUID(IDataBase* db, WorkingSpace space);

// What a working profile is now: its file (resolved against the document's folder) and what lcms2
// reads of it, or the built-in profile's facts.
struct WorkingProfileFacts {
  std::string pathAsWritten;                  // empty for a built-in profile
  std::optional<std::filesystem::path> file;  // the resolved file (it need not exist)
  std::optional<IccFacts> icc;                // nullopt when the file cannot be read
  std::string reason;                         // why it cannot be read
};
WorkingProfileFacts ReadWorkingProfile(IDataBase* db, WorkingSpace space);

// Colour management is on unless the host turns it off for the session (IInkUtils answers it).
void SetColorManagementOff(bool off);
bool IsColorManagementOff();

// lcms2's facts of a profile file, read through the host's reader (at most 64 MiB) and kept until the
// file's size or time changes; nullopt with the reason when it is no profile or cannot be read.
std::optional<IccFacts> ReadProfileFile(const std::filesystem::path& file, std::string* reason);

}  // namespace hostplaced
