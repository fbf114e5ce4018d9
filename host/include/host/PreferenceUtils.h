// Reaching preferences: the session's on the session workspace, a document's on its workspace.
#pragma once

#include "host/IQRUnknown.h"

class IDocument;

// The session workspace queried for `iid` (a reference for the caller); nil without a session
// workspace or when it lacks the interface.
QUILL_HOST_API IQRUnknown* QuerySessionPreferences(IID iid);
// The document's workspace queried for `iid`; the session's preferences for a nil document.
QUILL_HOST_API IQRUnknown* QueryPreferences(IID iid, IDocument* document);
