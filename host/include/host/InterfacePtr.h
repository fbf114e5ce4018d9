// The scoped holder of interface references. Constructing from a raw pointer adopts the reference
// (what Query... and Create... hand out); Share() adds one for a pointer the caller does not own.
#pragma once

#include <type_traits>
#include <utility>

#include "host/IQRUnknown.h"

template <class I>
concept HasDefaultIID = requires { I::kDefaultIID; };

template <class I>
class InterfacePtr {
 public:
  InterfacePtr() = default;
  InterfacePtr(std::nullptr_t) {}
  // Adopts a reference that the caller already owns.
  explicit InterfacePtr(I* adopted) : fPtr(adopted) {}
  // Queries `from` for `iid` and adopts the reference the query adds; nil when `from` is nil.
  InterfacePtr(const IQRUnknown* from, IID iid) : fPtr(from ? static_cast<I*>(from->QueryInterface(iid)) : nullptr) {}
  // Queries `from` for the interface's own ID. A pointer that already is an I (or derives from
  // it) is adopted by the constructor above instead, so `InterfacePtr<I>(new Impl)` never leaks.
  template <class From>
    requires(HasDefaultIID<I> && std::is_base_of_v<IQRUnknown, From> && !std::is_base_of_v<I, From>)
  explicit InterfacePtr(const From* from)
      : fPtr(from ? static_cast<I*>(from->QueryInterface(I::kDefaultIID)) : nullptr) {}

  // Holds `p` and adds a reference of its own.
  static InterfacePtr Share(I* p) {
    if (p) p->AddRef();
    return InterfacePtr(p);
  }

  InterfacePtr(const InterfacePtr& other) : fPtr(other.fPtr) {
    if (fPtr) fPtr->AddRef();
  }
  InterfacePtr(InterfacePtr&& other) noexcept : fPtr(std::exchange(other.fPtr, nullptr)) {}
  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(fPtr, other.fPtr);
    return *this;
  }
  ~InterfacePtr() {
    if (fPtr) fPtr->Release();
  }

  I* get() const { return fPtr; }
  I* operator->() const { return fPtr; }
  I& operator*() const { return *fPtr; }
  operator I*() const { return fPtr; }
  explicit operator bool() const { return fPtr != nullptr; }

  // Gives the reference to the caller; the holder becomes nil.
  I* forget() { return std::exchange(fPtr, nullptr); }
  // Drops the held reference and adopts `adopted`.
  void reset(I* adopted = nullptr) {
    I* old = std::exchange(fPtr, adopted);
    if (old) old->Release();
  }

 private:
  I* fPtr = nullptr;
};
