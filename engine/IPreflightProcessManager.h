// The list of preflight processes of the session and their idle-time scheduling: which process may
// run a slice now, and when the idle task should come back.
#pragma once

#include <vector>

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/Types.h"

class IBookContent;
class IdleTimer;
class IPreflightProcess;
class IPreflightSettingsChangeInfo;

class IPreflightProcessManager : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80429};

  // Installs the preflight idle task of the own boss with delay 0.
  virtual void Startup() = 0;
  // Uninstalls the idle task, then resets and removes every process, first to last.
  virtual void Shutdown() = 0;
  // Forgets the document's hold-back; removes its processes, or keeps (and pauses) those that a book
  // or their own OptionB still needs.
  virtual void HandleDocumentClosed(IQRUnknown* document) = 0;
  // Removes the processes that only this book used and whose document is closed.
  virtual void HandleBookContentChange(IBookContent* book) = 0;
  virtual int32 GetProcessCount() const = 0;
  // The number of processes that still have work (neither nothing to do nor results complete).
  virtual int32 GetActiveProcessCount() = 0;
  // With a reference for the caller; nil for an index outside the list.
  virtual IPreflightProcess* QueryNthProcess(int32 index) const = 0;
  // With a reference for the caller; nil when no process has the ID.
  virtual IPreflightProcess* QueryProcess(uint32 processID) const = 0;
  // Indexes in the list; -1 when none matches.
  virtual int32 FindProcessIndexByTarget(ClassID targetClass, uint32 documentID) const = 0;
  virtual int32 FindProcessIndexByID(uint32 processID) const = 0;
  virtual int32 FindProcessIndex(const IPreflightProcess* process) const = 0;
  // True when some process has the document's number; with `indexes`, every matching index is
  // appended, without it the search stops at the first.
  virtual bool16 HasProcessForDocument(IQRUnknown* document, std::vector<int32>* indexes = nullptr) = 0;
  // Removes the process at `index` (an index outside the list is ignored) and announces the change.
  virtual void RemoveProcess(int32 index) = 0;
  // A new process in no database, appended with the next process ID, with a reference for the
  // caller, who sets its target, document, options and profile. Nil when it cannot be made.
  virtual IPreflightProcess* CreateProcess() = 0;
  // Gives each runnable process one time slice while `timer` (nil: forced, no limit) has time left
  // and sets `nextInterval` (when given) to the milliseconds after which to come back.
  virtual void ProcessPendingWork(IdleTimer* timer, bool force, uint32* nextInterval) = 0;
  // Holds back the processes of `key` (a document; nil: all processes) until `delaySeconds` from
  // now. A hold-back only ever moves later.
  virtual void SetNextRunTime(double delaySeconds, IQRUnknown* key) = 0;
  virtual void BroadcastInvalidateObject(const PreflightObjectID& object) = 0;
  virtual void BroadcastSettingsChange(IPreflightSettingsChangeInfo* change) = 0;
  // From 1, never reused in a session.
  virtual uint32 NewProcessID() = 0;
  // From 10000, never reused in a session.
  virtual uint32 NewJobNumber() = 0;
};
constexpr IID kPreflightProcessManagerIID = IPreflightProcessManager::kDefaultIID;
