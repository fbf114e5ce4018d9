// The numbers of the session's event watcher: each watched host event holds background preflight
// back for a second and is announced on the watcher's own protocol of the session's subject.
#pragma once

#include "host/HostEvent.h"
#include "host/IDs.h"

constexpr IID kPreflightEventWatcherIID{80470};
// On the session's subject; `changedBy` is the HostEvent.
constexpr IID kPreflightEventWatcherProtocol{80470};
constexpr ChangeID kPreflightEventWatchedMessage{80602};

// The kinds watched (the application becoming active again) and the kinds given up when watching
// stops.
constexpr EventMask kPreflightWatchedEvents = 0x800000;
constexpr EventMask kPreflightUnwatchedEvents = 0xFFFFFFE;
// How long a watched event holds every document's preflight back.
constexpr double kPreflightEventHoldBackSeconds = 1.0;
