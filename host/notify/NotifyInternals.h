// What the notification area shares between its files: attachments by observer, so that an observer
// that goes is taken off every subject.
#pragma once

#include "host/IObserver.h"

namespace hostnotify {

// Ends every attachment of `observer` on every subject.
void ForgetObserver(const IObserver* observer);

}  // namespace hostnotify
