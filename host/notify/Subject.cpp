// The host's subject: attachments by protocol in attachment order, synchronous delivery that stays
// safe when observers attach or detach while it runs, and the queue of lazy notifications.
#include "host/ISubject.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/HostIDs.h"
#include "host/InterfacePtr.h"
#include "kernel/Kernel.h"
#include "notify/NotifyInternals.h"

namespace {

class Subject;

// One lock for all subjects' bookkeeping; it is never held while an observer is told something.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

struct Registry {
  std::unordered_set<Subject*> live;
  // Which subjects each observer is attached to (one entry per attachment).
  std::unordered_multimap<const IObserver*, Subject*> byObserver;
  struct LazyItem {
    Subject* subject;
    uint64 serial;  // the attachment
    PMIID protocol;
    ChangeID change;
  };
  std::vector<LazyItem> lazy;
};
Registry& TheRegistry() {
  static Registry* r = new Registry;  // lives until the process ends; subjects may outlive statics
  return *r;
}

void EraseIndex(const IObserver* observer, Subject* subject) {
  auto& index = TheRegistry().byObserver;
  auto [b, e] = index.equal_range(observer);
  for (auto it = b; it != e; ++it) {
    if (it->second == subject) {
      index.erase(it);
      return;
    }
  }
}

class Subject final : public CQRUnknown<ISubject> {
 public:
  explicit Subject(IQRBoss* boss) : CQRUnknown(boss) {
    std::lock_guard lock(Lock());
    TheRegistry().live.insert(this);
  }
  ~Subject() {
    std::lock_guard lock(Lock());
    Registry& r = TheRegistry();
    r.live.erase(this);
    for (const Attachment& a : fAttachments)
      if (a.live) EraseIndex(a.observer, this);
    std::erase_if(r.lazy, [this](const Registry::LazyItem& i) { return i.subject == this; });
  }

  using ISubject::AttachObserver;
  using ISubject::DetachObserver;
  using ISubject::IsAttached;

  bool16 AttachObserver(AttachmentKind kind, IQRUnknown* observer, PMIID protocol, PMIID attachIID) override {
    IObserver* obs = Resolve(observer, attachIID);
    if (!obs) return kFalse;
    std::lock_guard lock(Lock());
    if (FindLive(kind, obs, protocol, attachIID)) return kTrue;
    fAttachments.push_back({kind, obs, protocol, attachIID, fNextSerial++, true});
    TheRegistry().byObserver.emplace(obs, this);
    return kTrue;
  }

  void DetachObserver(AttachmentKind kind, IQRUnknown* observer, PMIID protocol, PMIID attachIID) override {
    IObserver* obs = Resolve(observer, attachIID);
    if (!obs) return;
    std::lock_guard lock(Lock());
    if (Attachment* a = FindLive(kind, obs, protocol, attachIID)) Kill(*a);
  }

  bool16 IsAttached(AttachmentKind kind, IQRUnknown* observer, PMIID protocol, PMIID attachIID) override {
    IObserver* obs = Resolve(observer, attachIID);
    if (!obs) return kFalse;
    std::lock_guard lock(Lock());
    return FindLive(kind, obs, protocol, attachIID) ? kTrue : kFalse;
  }

  void Change(ChangeID theChange, PMIID protocol, void* changedBy) override {
    // An observer may release the last reference to this subject's boss.
    InterfacePtr<ISubject> self = InterfacePtr<ISubject>::Share(this);
    std::vector<uint64> targets;
    {
      std::lock_guard lock(Lock());
      for (const Attachment& a : fAttachments) {
        if (!a.live || a.protocol != protocol) continue;
        if (a.kind == AttachmentKind::kLazy) {
          TheRegistry().lazy.push_back({this, a.serial, protocol, theChange});
          continue;
        }
        targets.push_back(a.serial);
      }
      ++fDelivering;
    }
    for (uint64 serial : targets) {
      IObserver* obs = nullptr;
      {
        std::lock_guard lock(Lock());
        const Attachment* a = FindSerial(serial);
        if (a && a->live) obs = a->observer;
      }
      if (obs && obs->IsEnabled()) obs->Update(theChange, this, protocol, changedBy);
    }
    std::lock_guard lock(Lock());
    if (--fDelivering == 0) Compact();
  }

  // Lazy delivery: the observer of attachment `serial`, nil when it has gone.
  IObserver* LiveObserver(uint64 serial) {
    const Attachment* a = FindSerial(serial);
    return a && a->live ? a->observer : nullptr;
  }

  void ForgetObserver(const IObserver* obs) {
    for (Attachment& a : fAttachments)
      if (a.live && a.observer == obs) Kill(a);
  }

 private:
  struct Attachment {
    AttachmentKind kind;
    IObserver* observer;
    PMIID protocol;
    PMIID attachIID;
    uint64 serial;
    bool live;
  };

  static IObserver* Resolve(IQRUnknown* observer, PMIID attachIID) {
    if (!observer) return nullptr;
    InterfacePtr<IObserver> obs(observer, attachIID);
    return obs.get();  // the subject keeps no reference
  }

  Attachment* FindLive(AttachmentKind kind, const IObserver* obs, PMIID protocol, PMIID attachIID) {
    for (Attachment& a : fAttachments)
      if (a.live && a.kind == kind && a.observer == obs && a.protocol == protocol && a.attachIID == attachIID) return &a;
    return nullptr;
  }
  const Attachment* FindSerial(uint64 serial) const {
    for (const Attachment& a : fAttachments)
      if (a.serial == serial) return &a;
    return nullptr;
  }
  void Kill(Attachment& a) {
    a.live = false;
    EraseIndex(a.observer, this);
    if (fDelivering == 0) Compact();
  }
  void Compact() {
    std::erase_if(fAttachments, [](const Attachment& a) { return !a.live; });
  }

  std::vector<Attachment> fAttachments;  // in attachment order
  uint64 fNextSerial = 1;
  int32 fDelivering = 0;
};

void DefineNotifyClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<Subject>(kSubjectImpl, "kSubjectImpl"));
  // The session's, the application's and the session workspace's subjects.
  for (ClassID cls : {kSessionBoss, kApplicationBoss, kWorkspaceBoss})
    set.addIns.push_back({hostkernel::ClassRef(cls), {{kSubjectIID, kSubjectImpl}}});
}

const hostkernel::HostDefinitions gSubjectDefinitions{"notify", &DefineNotifyClasses};

}  // namespace

namespace hostnotify {

void ForgetObserver(const IObserver* observer) {
  std::lock_guard lock(Lock());
  Registry& r = TheRegistry();
  std::vector<Subject*> subjects;
  auto [b, e] = r.byObserver.equal_range(observer);
  for (auto it = b; it != e; ++it) subjects.push_back(it->second);
  for (Subject* s : subjects)
    if (r.live.contains(s)) s->ForgetObserver(observer);
}

}  // namespace hostnotify

namespace NotificationUtils {

void FlushLazyNotifications() {
  // Deliveries may queue more; those wait for the next flush, so a chain of lazy observers ends.
  std::vector<Registry::LazyItem> items;
  {
    std::lock_guard lock(Lock());
    items.swap(TheRegistry().lazy);
  }
  // One LazyUpdate per (subject, attachment), its changes in the order they were sent.
  struct Group {
    Subject* subject;
    uint64 serial;
    PMIID protocol;
    LazyNotificationData data;
  };
  std::vector<Group> groups;
  for (const auto& item : items) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const Group& g) { return g.subject == item.subject && g.serial == item.serial; });
    if (it == groups.end()) {
      groups.push_back({item.subject, item.serial, item.protocol, {}});
      it = groups.end() - 1;
    }
    it->data.changes.push_back(item.change);
  }
  for (const Group& g : groups) {
    InterfacePtr<ISubject> hold;
    IObserver* obs = nullptr;
    {
      std::lock_guard lock(Lock());
      if (!TheRegistry().live.contains(g.subject)) continue;
      hold = InterfacePtr<ISubject>::Share(g.subject);
      obs = g.subject->LiveObserver(g.serial);
    }
    if (obs && obs->IsEnabled()) obs->LazyUpdate(g.subject, g.protocol, &g.data);
  }
}

}  // namespace NotificationUtils
