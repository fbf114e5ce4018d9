// The root of every interface, the controlling object of a boss, and the implementation base.
#pragma once

#include "host/IDs.h"
#include "host/UID.h"

class IDataBase;

// Every interface derives from IQRUnknown; its three operations take the first three slots.
// Lifetimes belong to the boss: an interface pointer is never deleted, only released.
class QUILL_HOST_API IQRUnknown {
 public:
  // Another interface of the same boss, with a reference added; nil when the boss lacks it.
  virtual IQRUnknown* QueryInterface(IID iid) const = 0;
  virtual void AddRef() const = 0;
  virtual void Release() const = 0;

 protected:
  ~IQRUnknown() = default;
};

// The controlling object of one boss: it owns the implementations and the one reference count
// that all of them share. Implementations keep a pointer to it.
class QUILL_HOST_API IQRBoss {
 public:
  virtual IQRUnknown* QueryInterface(IID iid) const = 0;
  virtual void AddRef() const = 0;
  virtual void Release() const = 0;

  virtual ClassID GetClass() const = 0;
  // The database that holds the boss, nil for a boss in none.
  virtual IDataBase* GetDataBase() const = 0;
  // The boss's UID in its database; kInvalidUID for a boss in none.
  virtual UID GetUID() const = 0;
  // Marks the implementation `impl` of this boss as about to change: the database keeps its
  // before-image for undo and marks it for saving. Does nothing for a boss in no database.
  virtual void PreDirty(const IQRUnknown* impl) = 0;
  // The implementation ID behind `impl` on this boss, kInvalidImpl when it is not one of them.
  virtual ImplementationID GetImplementationID(const IQRUnknown* impl) const = 0;

 protected:
  ~IQRBoss() = default;
};

// The interface through which the host finds the controlling object of any interface pointer.
// Every boss answers it; the plug-in uses the free functions below instead.
class QUILL_HOST_API IBossInfo : public IQRUnknown {
 public:
  virtual IQRBoss* GetBoss() const = 0;
};
constexpr IID kBossInfoIID{1};

// The base of every implementation: one interface I, with its three root operations forwarded to
// the boss so that all interfaces of a boss reach each other and share one count.
template <class I>
class CQRUnknown : public I {
 public:
  explicit CQRUnknown(IQRBoss* boss) : fBoss(boss) {}
  CQRUnknown(const CQRUnknown&) = delete;
  CQRUnknown& operator=(const CQRUnknown&) = delete;

  IQRUnknown* QueryInterface(IID iid) const override { return fBoss ? fBoss->QueryInterface(iid) : nullptr; }
  void AddRef() const override {
    if (fBoss) fBoss->AddRef();
  }
  void Release() const override {
    if (fBoss) fBoss->Release();
  }

  IQRBoss* GetBoss() const { return fBoss; }

 protected:
  ~CQRUnknown() = default;
  // Call before changing a persistent field (see IQRBoss::PreDirty).
  void PreDirty() {
    if (fBoss) fBoss->PreDirty(this);
  }

 private:
  IQRBoss* fBoss;
};

// Boss facts of any interface pointer; the neutral answer for nil.
QUILL_HOST_API IQRBoss* GetBossOf(const IQRUnknown* obj);
QUILL_HOST_API ClassID GetClass(const IQRUnknown* obj);
QUILL_HOST_API IDataBase* GetDataBase(const IQRUnknown* obj);
QUILL_HOST_API UID GetUID(const IQRUnknown* obj);
QUILL_HOST_API UIDRef GetUIDRef(const IQRUnknown* obj);
