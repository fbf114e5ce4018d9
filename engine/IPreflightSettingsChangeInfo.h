// What one change of options or profiles was, as the settings observers record it and hand it on to
// every process: its kind, the command that made it, where it was seen, the profile concerned and the
// old and new names.
#pragma once

#include "host/QRString.h"
#include "host/Types.h"
#include "host/UID.h"

// The kinds of change (GetKind); the pairs noted are exchanged when a change is undone.
enum class PreflightSettingsChangeKind : uint32 {
  kProfileRenamed = 1,
  kProfileRulesChanged = 2,
  kProfileAddedRunning = 4,     // undone as kProfileRemovedDone
  kProfileAddedDone = 5,        // undone as kProfileRemovingBefore
  kProfileRemovingBefore = 6,   // undone as kProfileAddedDone
  kProfileRemovedDone = 7,      // undone as kProfileAddedRunning
  kProfileEmbedded = 8,         // undone as kEmbeddedProfileRemoved
  kEmbeddedProfileRemoved = 9,  // undone as kProfileEmbedded
  kProfileEmbeddedReplacing = 10,
  kReplacedProfileRemoved = 11,
};

// A plain value read through these operations; no reference counting. Records are copied by value;
// the destructor is virtual so that one is never deleted through this base with a part left over.
class IPreflightSettingsChangeInfo {
 public:
  virtual ~IPreflightSettingsChangeInfo() = default;

  // A PreflightSettingsChangeKind value.
  virtual uint32 GetKind() const = 0;
  // The host change ID of the notification (the class of the command that sent it).
  virtual void GetChange(uint32* out) const = 0;
  // True when seen by the application observer, false by a document-settings observer.
  virtual bool GetFlag() const = 0;
  // The document's database for a change seen by a document-settings observer; nil otherwise.
  virtual void* GetObject() const = 0;
  // The profile concerned; a nil database and kInvalidUID when none.
  virtual void GetObjectRef(UIDRef* out) const = 0;
  virtual QRString GetOldValue() const = 0;
  virtual QRString GetNewValue() const = 0;
};
