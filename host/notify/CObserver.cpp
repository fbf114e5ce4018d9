// The observer base: attachment helpers and the clean-up that keeps subjects from telling a dead one.
#include "host/CObserver.h"

#include "notify/NotifyInternals.h"

CObserver::CObserver(IQRBoss* boss, PMIID attachIID) : CQRUnknown(boss), fAttachIID(attachIID) {}

CObserver::~CObserver() { hostnotify::ForgetObserver(this); }

void CObserver::AttachTo(ISubject* subject, PMIID protocol) {
  if (!subject || subject->IsAttached(this, protocol, fAttachIID)) return;
  subject->AttachObserver(this, protocol, fAttachIID);
}

void CObserver::DetachFrom(ISubject* subject, PMIID protocol) {
  if (!subject || !subject->IsAttached(this, protocol, fAttachIID)) return;
  subject->DetachObserver(this, protocol, fAttachIID);
}

bool16 CObserver::IsAttachedTo(ISubject* subject, PMIID protocol) {
  return subject && subject->IsAttached(this, protocol, fAttachIID) ? kTrue : kFalse;
}
