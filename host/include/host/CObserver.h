// The base of observer implementations: attach IID, enabled state and the lazy-update default.
#pragma once

#include "host/IObserver.h"
#include "host/ISubject.h"

class QUILL_HOST_API CObserver : public CQRUnknown<IObserver> {
 public:
  explicit CObserver(IQRBoss* boss, PMIID attachIID = kObserverIID);
  // Ends every attachment still held, so a subject never tells an observer that is gone.
  virtual ~CObserver();

  void AutoAttach() override {}
  void AutoDetach() override {}
  void SetAttachIID(PMIID iid) override { fAttachIID = iid; }
  PMIID GetAttachIID() const override { return fAttachIID; }
  void SetEnabled(bool16 enabled) override { fEnabled = enabled; }
  bool16 IsEnabled() const override { return fEnabled; }
  void LazyUpdate(ISubject*, PMIID, const LazyNotificationData*) override {}

 protected:
  // Attach or detach this observer on `subject` for `protocol` under the attach IID, each only when
  // needed; nothing for a nil subject.
  void AttachTo(ISubject* subject, PMIID protocol);
  void DetachFrom(ISubject* subject, PMIID protocol);
  bool16 IsAttachedTo(ISubject* subject, PMIID protocol);

 private:
  PMIID fAttachIID;
  bool16 fEnabled = kTrue;
};
