// An observer of subjects: told synchronously of every change sent on the protocols it attached to.
#pragma once

#include <vector>

#include "host/IQRUnknown.h"

class ISubject;

// What a lazy observer is told at once: the changes of one protocol of one subject since the last
// delivery, in the order they were sent.
struct LazyNotificationData {
  std::vector<ChangeID> changes;
};

class QUILL_HOST_API IObserver : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{282};

  // `theChange` was sent on `protocol` of `theSubject`; `changedBy` is what the sender passed (the
  // command that made the change, a change record, an event...), nil when it passed nothing.
  virtual void Update(ChangeID theChange, ISubject* theSubject, PMIID protocol, void* changedBy) = 0;
  // Attach to and detach from the subjects this observer watches.
  virtual void AutoAttach() = 0;
  virtual void AutoDetach() = 0;

  // The IID under which the observer's boss answers for this observer when it is attached.
  virtual void SetAttachIID(PMIID iid) = 0;
  virtual PMIID GetAttachIID() const = 0;
  // A disabled observer stays attached but is told nothing.
  virtual void SetEnabled(bool16 enabled) = 0;
  virtual bool16 IsEnabled() const = 0;
  // For lazy attachments: the changes collected since the last delivery.
  virtual void LazyUpdate(ISubject* theSubject, PMIID protocol, const LazyNotificationData* data) = 0;
};
constexpr IID kObserverIID = IObserver::kDefaultIID;
