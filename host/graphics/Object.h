// The counted objects of the graphics manager: one base with the reference count and a kind, the
// handle conversions of the procedure tables, and a scoped holder. Host-internal.
//
// Destruction never recurses: an object that dies hands the counted references it owns to the
// dying thread's work list instead of releasing them itself, so that a chain of 100,000 nested
// groups goes with a flat loop.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "host/QGMTypes.h"

namespace qgm {

enum class Kind : uint8 {
  kColorSpace,
  kColorSpaceList,
  kPaint,
  kPath,
  kImage,
  kSharedBuffer,
  kOPI,
  kEPSContainer,
  kAtom,
  kDictionary,
  kGraphic,
  kIterator,
  kDisplayList,
  kProgress,
  kCapturePort,
  kGStatePort,
  kRasterPort,
  kGraphixRasterPort,
  kText,
  kFont,
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void AddRef() const { fCount.fetch_add(1, std::memory_order_relaxed); }
  void Release() const;
  int32 RefCount() const { return fCount.load(std::memory_order_relaxed); }
  Kind GetKind() const { return fKind; }

 protected:
  explicit Object(Kind kind);
  virtual ~Object();
  // Moves every counted reference this object owns into `out` (they are released after it is gone).
  virtual void GiveUpOwned(std::vector<const Object*>& out) { (void)out; }

 private:
  mutable std::atomic<int32> fCount{1};
  Kind fKind;
};

// Objects alive now (tests: everything made is released).
int64 LiveObjectCount();

inline ZIBRef ToHandle(const Object* o) { return reinterpret_cast<ZIBRef>(const_cast<Object*>(o)); }
inline Object* FromHandle(ZIBRef h) { return reinterpret_cast<Object*>(h); }

// The object behind `h` when it is of T's kind; nil otherwise (a nil handle, another kind).
template <class T>
T* As(ZIBRef h) {
  Object* o = FromHandle(h);
  return o && o->GetKind() == T::kKind ? static_cast<T*>(o) : nullptr;
}

// A counted holder. Ref<T>(p) adopts; Ref<T>::Share(p) adds a reference.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* adopted) : fPtr(adopted) {}
  static Ref Share(T* p) {
    if (p) p->AddRef();
    return Ref(p);
  }
  Ref(const Ref& o) : fPtr(o.fPtr) {
    if (fPtr) fPtr->AddRef();
  }
  Ref(Ref&& o) noexcept : fPtr(std::exchange(o.fPtr, nullptr)) {}
  template <class U>
  Ref(Ref<U>&& o) noexcept : fPtr(o.forget()) {}
  Ref& operator=(Ref o) noexcept {
    std::swap(fPtr, o.fPtr);
    return *this;
  }
  ~Ref() {
    if (fPtr) fPtr->Release();
  }
  T* get() const { return fPtr; }
  T* operator->() const { return fPtr; }
  T& operator*() const { return *fPtr; }
  explicit operator bool() const { return fPtr != nullptr; }
  T* forget() { return std::exchange(fPtr, nullptr); }
  // Hands the reference to `out` (GiveUpOwned) and becomes nil.
  void GiveTo(std::vector<const Object*>& out) {
    if (fPtr) out.push_back(std::exchange(fPtr, nullptr));
  }

 private:
  T* fPtr = nullptr;
};

template <class T, class... A>
Ref<T> Make(A&&... args) {
  return Ref<T>(new T(std::forward<A>(args)...));
}

// The handle of a new reference to `o` (for New... procedures).
template <class T>
ZIBRef Hand(Ref<T> o) {
  return ToHandle(o.forget());
}

}  // namespace qgm
