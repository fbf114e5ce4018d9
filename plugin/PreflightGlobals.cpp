// The load-time values. Each lives in one static object of this file, built before the host calls the
// plug-in and destroyed when the library is unloaded.
#include "plugin/PreflightGlobals.h"

#include "host/QLThreading.h"

namespace preflight {
namespace {

QRString MakeKey(std::string_view key) { return QRString(key, QRString::TranslateDuringCall::kNo); }

const QRString gDefaultProfileNameKey = MakeKey("kDefaultProfileName");
const QRString gDefaultProfileDescriptionKey = MakeKey("kDefaultProfileDescription");
const QRString gNewProfileNameKey = MakeKey("kNewProfileName");
const QRString gPackageLinksFolderName = MakeKey("Links");
const QRString gPackageFontsFolderName = MakeKey("Document fonts");

// The package inventory's thread-local key: allocated when the library loads, with the default 1,
// and released when it unloads.
class ThreadKeyHolder {
 public:
  ThreadKeyHolder() : fKey(QLThreading::PublicThreadLocalStorageAllocKey(1)) {}
  ~ThreadKeyHolder() { QLThreading::PublicThreadLocalStorageRealeaseKey(fKey); }
  ThreadKeyHolder(const ThreadKeyHolder&) = delete;
  ThreadKeyHolder& operator=(const ThreadKeyHolder&) = delete;

  QLThreading::ThreadLocalKey Get() const { return fKey; }

 private:
  QLThreading::ThreadLocalKey fKey;
};

const ThreadKeyHolder gPackageInventoryThreadKey;

}  // namespace

const QRString& DefaultProfileNameKey() { return gDefaultProfileNameKey; }
const QRString& DefaultProfileDescriptionKey() { return gDefaultProfileDescriptionKey; }
const QRString& NewProfileNameKey() { return gNewProfileNameKey; }
const QRString& PackageLinksFolderName() { return gPackageLinksFolderName; }
const QRString& PackageFontsFolderName() { return gPackageFontsFolderName; }

QLThreading::ThreadLocalKey PackageInventoryThreadKey() { return gPackageInventoryThreadKey.Get(); }

bool GetPackageInventoryThreadFlag() {
  return QLThreading::PublicThreadLocalStorageGetValue(gPackageInventoryThreadKey.Get()) != 0;
}
void SetPackageInventoryThreadFlag(bool value) {
  QLThreading::PublicThreadLocalStorageSetValue(gPackageInventoryThreadKey.Get(), value ? 1 : 0);
}

}  // namespace preflight
