// What book preflight knows of one document of a book: how far its check got, the process that
// holds its results, and the results taken when that process completed.
#pragma once

#include "host/IQRUnknown.h"
#include "host/Types.h"

class IPreflightAggregatedResults;
class IPreflightBookData;
class IPreflightProcess;

// The states of a book document's check (GetState).
enum class PreflightBookContentState : uint32 {
  kNeverPreflighted = 0,
  kOutOfDate = 1,
  kInProgress = 2,
  kCannotOpen = 3,
  kFailed = 4,
  kComplete = 5,
};

class IPreflightBookContentData : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80458};

  // The book data that holds the record; not reference counted (the book data clears it when it
  // lets the record go).
  virtual void SetContentBoss(IPreflightBookData* owner) = 0;
  // The owner, with a reference for the caller; nil when the record has none.
  virtual IPreflightBookData* GetContentBoss() const = 0;
  // A PreflightBookContentState value. A new value is announced on the owner's subject
  // (kPreflightBookDataChangedMessage); an unchanged one is not.
  virtual void SetState(uint32 state) = 0;
  virtual uint32 GetState() const = 0;
  // Holds one reference; nil drops the results.
  virtual void SetResults(IPreflightAggregatedResults* results) = 0;
  // With a reference for the caller; nil when there are none.
  virtual IPreflightAggregatedResults* GetResults() const = 0;
  // Queued: the document is in the controller's current run and not yet started.
  virtual void SetFlag(bool16 queued) = 0;
  virtual bool16 GetFlag() const = 0;
  // The process holding the document's results; 0 for none.
  virtual void SetProcessID(uint32 processID) = 0;
  virtual uint32 GetProcessID() const = 0;
  // The process of that ID, with a reference for the caller; nil for 0 or a process that is gone.
  virtual IPreflightProcess* QueryProcess() const = 0;
};
constexpr IID kPreflightBookContentDataIID = IPreflightBookContentData::kDefaultIID;
