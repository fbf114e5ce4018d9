// Changes of colour settings as the user makes them, each followed by protocol 31753 with the
// session's record of what it touched (IColorSettingsState). Host-internal (quill, tests).
#pragma once

#include <string>

#include "host/ErrorCode.h"
#include "placed/ColorProfiles.h"

class IDataBase;

namespace hostplaced {

// Points the document's working profile of `space` at another profile file (relative to the
// document's folder, or empty for the built-in profile): an undoable command on the document, which
// then tells the document's subject (change kSourceProfilesChanged).
ErrorCode SetWorkingProfile(IDataBase* db, WorkingSpace space, const std::string& path);

// Records `flags` as the session's last colour-settings change and sends protocol 31753 on the
// document's subject (`db` given) or on the session workspace's subject (`db` nil). Nothing without
// a session.
void NotifyColorSettingsChange(uint32 flags, IDataBase* db);

}  // namespace hostplaced
