// The document observer: keeps a document's preflight options naming a profile that exists while
// profiles are renamed, removed, embedded and unembedded. Its IID is kPreflightDocObserverIID
// (engine/PreflightDocResponder.h), under which it also attaches to the settings protocol.
#pragma once

#include "engine/PreflightDocResponder.h"
