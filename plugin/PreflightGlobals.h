// Values that the plug-in sets up once when its library is loaded and releases when it is unloaded:
// the profile keys, the package folder titles and the package inventory's per-thread flag.
#pragma once

#include "host/QLThreading.h"
#include "host/QRString.h"

namespace preflight {

// Translatable keys, stored untranslated; they are translated where they are shown.
const QRString& DefaultProfileNameKey();         // "kDefaultProfileName"
const QRString& DefaultProfileDescriptionKey();  // "kDefaultProfileDescription"
const QRString& NewProfileNameKey();             // "kNewProfileName"

// The titles of the folders a package creates, made like the keys.
const QRString& PackageLinksFolderName();  // "Links"
const QRString& PackageFontsFolderName();  // "Document fonts"

// The host thread-local key of the package inventory's flag, allocated with the default 1.
QLThreading::ThreadLocalKey PackageInventoryThreadKey();
// The package inventory's flag of the calling thread (whether hidden layers count). A thread that
// never set it reads 1 (true).
bool GetPackageInventoryThreadFlag();
void SetPackageInventoryThreadFlag(bool value);

}  // namespace preflight
