// A subject: the boss interface that sends changes to the observers attached to it, by protocol.
#pragma once

#include "host/IObserver.h"
#include "host/IQRUnknown.h"

class QUILL_HOST_API ISubject : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{281};

  enum class AttachmentKind : int32 {
    // Told at once, in Update, while Change runs.
    kRegular = 0,
    // Told later, in LazyUpdate: when the outermost command ends, or at the next turn of the idle
    // loop when no command runs.
    kLazy = 1,
  };

  // `observer` is any interface of the observer's boss; the subject asks that boss for `attachIID`
  // and tells the IObserver it answers. The subject holds no reference: an observer detaches before
  // it goes (CObserver does so by itself when destroyed). Attaching the same (kind, observer,
  // protocol, attach IID) twice keeps one attachment. Answers false when the boss has no IObserver
  // under `attachIID`.
  virtual bool16 AttachObserver(AttachmentKind kind, IQRUnknown* observer, PMIID protocol, PMIID attachIID) = 0;
  // Ends that attachment; one that does not exist is ignored. Safe during delivery: a detached
  // observer is told nothing more, also by the delivery under way.
  virtual void DetachObserver(AttachmentKind kind, IQRUnknown* observer, PMIID protocol, PMIID attachIID) = 0;
  virtual bool16 IsAttached(AttachmentKind kind, IQRUnknown* observer, PMIID protocol, PMIID attachIID) = 0;

  // Tells every enabled observer attached to `protocol` of `theChange`, synchronously on the
  // caller's thread, in the order they attached; only observers of that protocol hear it. Observers
  // that attach during the delivery are not told this change.
  virtual void Change(ChangeID theChange, PMIID protocol, void* changedBy = nullptr) = 0;

  // The regular kind with the observer's default IID.
  bool16 AttachObserver(IQRUnknown* observer, PMIID protocol, PMIID attachIID = kObserverIID) {
    return AttachObserver(AttachmentKind::kRegular, observer, protocol, attachIID);
  }
  void DetachObserver(IQRUnknown* observer, PMIID protocol, PMIID attachIID = kObserverIID) {
    DetachObserver(AttachmentKind::kRegular, observer, protocol, attachIID);
  }
  bool16 IsAttached(IQRUnknown* observer, PMIID protocol, PMIID attachIID = kObserverIID) {
    return IsAttached(AttachmentKind::kRegular, observer, protocol, attachIID);
  }
};
constexpr IID kSubjectIID = ISubject::kDefaultIID;
// The host's implementation of ISubject, for the boss definitions of classes that send changes.
constexpr ImplementationID kSubjectImpl{70110};

namespace NotificationUtils {
// Delivers the lazy notifications collected so far (the idle loop and the command framework call it).
QUILL_HOST_API void FlushLazyNotifications();
}  // namespace NotificationUtils
