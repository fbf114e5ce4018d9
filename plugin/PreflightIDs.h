// The plug-in's own numbers outside the implementation IDs: its plug-in ID, the services it declares,
// the interfaces and classes of its frame and the resources it names.
#pragma once

#include "host/IDs.h"

// The ID the host assigns to this plug-in. The plug-in passes it on but never compares against it.
constexpr PluginID kVeluPluginID{80385};  // 0x13A01

// The version of the data this plug-in writes (major, minor); databases with older data are converted.
constexpr int32 kPreflightDataVersionMajor = 8;
constexpr int32 kPreflightDataVersionMinor = 15;

// Services declared for responders to the plug-in's own signals.
constexpr ServiceID kPreflightStartupSignal{80397};  // 0x13A0D, sent at the end of preflight start-up
constexpr ServiceID kBeforePackageDocumentSignal{0x13A01};
constexpr ServiceID kAfterPackageDocumentSignal{0x13A02};
constexpr ServiceID kBeforePackageBookSignal{0x13A03};
constexpr ServiceID kAfterPackageBookSignal{0x13A04};
constexpr ServiceID kBeforePackageBookDocumentSignal{0x13A0B};
constexpr ServiceID kAfterPackageBookDocumentSignal{0x13A0C};

// The preflight idle task, on the process manager's boss (the session).
constexpr IID kPreflightIdleTaskIID{80430};

// The classes of the frame's service bosses. Their numbers lie above every number the plug-in's
// other classes use (which end at 80620), so they never collide with them.
constexpr ClassID kPreflightStartupServiceBoss{80640};
constexpr ClassID kPreflightErrorStringServiceBoss{80641};
constexpr ClassID kPreflightStartupSignalRespServiceBoss{80642};
constexpr ClassID kBeforePackageDocumentRespServiceBoss{80643};
constexpr ClassID kAfterPackageDocumentRespServiceBoss{80644};
constexpr ClassID kBeforePackageBookRespServiceBoss{80645};
constexpr ClassID kAfterPackageBookRespServiceBoss{80646};
constexpr ClassID kBeforePackageBookDocumentRespServiceBoss{80647};
constexpr ClassID kAfterPackageBookDocumentRespServiceBoss{80648};

// The plug-in's error-string table resource.
constexpr uint32 kPreflightErrorStringTableRsrcID = 340;
