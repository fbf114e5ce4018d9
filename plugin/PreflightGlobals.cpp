// The load-time values. Each lives in one static object of this file, built before the host calls the
// plug-in and destroyed when the library is unloaded.
#include "plugin/PreflightGlobals.h"

#include <pthread.h>

#include <cstdint>

namespace preflight {
namespace {

QRString MakeKey(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

const QRString gDefaultProfileNameKey = MakeKey("kDefaultProfileName");
const QRString gDefaultProfileDescriptionKey = MakeKey("kDefaultProfileDescription");
const QRString gNewProfileNameKey = MakeKey("kNewProfileName");
const QRString gPackageLinksFolderName = MakeKey("Links");
const QRString gPackageFontsFolderName = MakeKey("Document fonts");

// A thread-local slot with a default: the system slot holds nil for a thread that never stored a
// value, so the slot stores the value's difference from the default and nil reads as the default.
class ThreadLocalKey {
 public:
  explicit ThreadLocalKey(uintptr_t defaultValue) : fDefault(defaultValue) {
    fAllocated = pthread_key_create(&fKey, nullptr) == 0;
  }
  ~ThreadLocalKey() {
    if (fAllocated) pthread_key_delete(fKey);
  }
  ThreadLocalKey(const ThreadLocalKey&) = delete;
  ThreadLocalKey& operator=(const ThreadLocalKey&) = delete;

  uintptr_t Get() const {
    if (!fAllocated) return fDefault;
    return reinterpret_cast<uintptr_t>(pthread_getspecific(fKey)) ^ fDefault;
  }
  void Set(uintptr_t value) {
    if (fAllocated) pthread_setspecific(fKey, reinterpret_cast<void*>(value ^ fDefault));
  }

 private:
  uintptr_t fDefault;
  pthread_key_t fKey{};
  bool fAllocated = false;
};

ThreadLocalKey gPackageInventoryThreadKey{1};

}  // namespace

const QRString& DefaultProfileNameKey() { return gDefaultProfileNameKey; }
const QRString& DefaultProfileDescriptionKey() { return gDefaultProfileDescriptionKey; }
const QRString& NewProfileNameKey() { return gNewProfileNameKey; }
const QRString& PackageLinksFolderName() { return gPackageLinksFolderName; }
const QRString& PackageFontsFolderName() { return gPackageFontsFolderName; }

bool GetPackageInventoryThreadFlag() { return gPackageInventoryThreadKey.Get() != 0; }
void SetPackageInventoryThreadFlag(bool value) { gPackageInventoryThreadKey.Set(value ? 1 : 0); }

}  // namespace preflight
