// The numbers of the session's global observer, which hands document creation, opening and closing,
// book-content changes and settings changes to the preflight manager, and of the settings protocol it
// listens to on the session workspace.
#pragma once

#include "host/IDs.h"

// The session's global observer: its interface on the session and the IID it attaches under.
constexpr IID kPreflightGlobalObserverIID{80439};

// Settings changes (IPreflightSettingsChangeInfo as `changedBy`) on the session workspace's subject.
constexpr IID kPreflightSettingsProtocol{80462};
constexpr ChangeID kPreflightSettingsChangedMessage{80599};
constexpr ChangeID kPreflightSettingsUndoneMessage{80600};
constexpr ChangeID kPreflightSettingsRedoneMessage{80601};
