// One preflight run over one target (a document, or a document of a book): its state, options and
// profile, its time slices, its node and link database, and its result records.
#pragma once

#include "host/IDs.h"
#include "host/IQRUnknown.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/Types.h"
#include "host/ZorpVector.h"

class IdleTimer;
class IPreflightAggregatedResults;
class IPreflightOptions;
class IPreflightProfile;
class IPreflightResultRecordTable;
class IPreflightSettingsChangeInfo;
class WideString;

// The class of the process boss, made in no database by the process manager.
constexpr ClassID kPreflightProcessBoss{80405};
// The target class of a document's live process.
constexpr ClassID kLiveDocPreflightBoss{80604};

// The process protocol on the session subject, and its messages.
constexpr IID kPreflightProcessProtocol{80429};
constexpr MessageID kPreflightProcessStateChangedMessage{80594};
constexpr MessageID kPreflightProcessResetMessage{80595};
constexpr MessageID kPreflightResultsChangedMessage{80598};

// The states of a run (GetState).
enum class PreflightProcessState : uint32 {
  kNothingToDo = 0,
  kInitializing = 1,
  kWaitingForTextComposition = 2,
  kExpanding = 3,
  kVisiting = 4,
  kResultsComplete = 5,
};

// What GetProgressPhase answers; the process manager chooses its next idle interval from it.
enum class PreflightProgressPhase : uint32 { kInactive = 0, kWaiting = 1, kWorking = 2 };

// Re-entry: a rule's visit or an object model's expansion may reach back into its process (host
// changes reach the content observer). While a slice runs, InvalidateObject only sets the stop flag
// and notes the object, and Reset and the restarts of SetDocumentID, SetProfile, SetOptions and
// HandleChange only note that they are wanted; all of it is done, in that order, when the slice ends,
// so no node id that the slice holds is freed or handed to another node meanwhile. A Process call
// nested in a running slice of the same process returns at once.
class IPreflightProcess : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80413};

  virtual uint32 GetProcessID() const = 0;
  virtual void SetProcessID(uint32 id) = 0;
  // Grows with every counting broadcast and every Reset; readers compare values to see a change.
  virtual uint32 GetChangeCount() const = 0;
  virtual ClassID GetTargetClass() const = 0;
  virtual void SetTargetClass(ClassID target) = 0;
  // The preflight manager's number of the target document; 0 for none.
  virtual uint32 GetDocumentID() const = 0;
  // Nothing when unchanged; otherwise stores it, sets the root object from the document (nil when it
  // is not open) and restarts the run.
  virtual void SetDocumentID(uint32 documentID) = 0;
  virtual void SetOptionA(bool16 value) = 0;
  virtual bool16 GetOptionA() const = 0;
  // True when made. A process with OptionB false is kept (with its results) when its document closes.
  virtual bool16 GetOptionB() const = 0;
  virtual void SetOptionB(bool16 value) = 0;
  // Drops the database and announces the reset; the state does not change.
  virtual void Reset() = 0;
  // Copies the options into the run's own (nil: nothing) and restarts the run when the layers,
  // pasteboard, non-printing, page scope or page range differ.
  virtual void SetOptions(const IPreflightOptions* options) = 0;
  // The run's own options, with a reference for the caller.
  virtual IPreflightOptions* QueryOptions() const = 0;
  // With a reference for the caller; nil when the run has none.
  virtual IPreflightProfile* GetProfile() const = 0;
  virtual void SetProfile(IPreflightProfile* profile) = 0;
  // A PreflightProcessState value.
  virtual uint32 GetState() const = 0;
  virtual bool16 IsPaused() const = 0;
  // A change of value is announced.
  virtual void SetPaused(bool16 paused) = 0;
  // Neither nothing to do nor results complete, and not paused.
  virtual bool16 IsActive() const = 0;
  // A PreflightProgressPhase value.
  virtual uint32 GetProgressPhase() const = 0;
  // One time slice while `interrupter` has time left (nil: forced, no limit).
  virtual void Process(IdleTimer* interrupter, bool16 force) = 0;
  // A new aggregated results tree owned by the caller; nil when none can be built.
  virtual IPreflightAggregatedResults* CreateAggregatedResults() = 0;

  // The node and link database (node and link ids; 0 for none).
  virtual uint32 GetDatabaseRootNode() const = 0;
  virtual uint32 GetRootObjectNode() const = 0;
  // 1 the database root node, 2 an object node, 3 a rule-result node, 0 any other id.
  virtual uint32 GetNodeKind(uint32 node) const = 0;
  // The link's kind when it is 1, 2 or 3; else 0.
  virtual uint32 GetLinkKind(uint32 link) const = 0;
  virtual void GetLinkSources(uint32 node, ZorpVector<uint32>* out) const = 0;
  virtual void GetLinkTargets(uint32 node, ZorpVector<uint32>* out) const = 0;
  virtual uint32 GetFirstInLink(uint32 node) const = 0;
  virtual uint32 GetNextInLink(uint32 link) const = 0;
  virtual uint32 GetFirstOutLink(uint32 node) const = 0;
  virtual uint32 GetNextOutLink(uint32 link) const = 0;
  virtual uint32 GetLinkSource(uint32 link) const = 0;
  virtual uint32 GetLinkTarget(uint32 link) const = 0;
  // The node's object when it is an object node; else nil.
  virtual void GetNodeObjectID(uint32 node, PreflightObjectID* out) const = 0;
  virtual void GetResultNodes(ZorpVector<uint32>* out) const = 0;
  // The rule of a rule-result node; empty for any other node.
  virtual void GetRuleID(WideString* out, uint32 node) const = 0;
  // Decoded afresh, owned by the caller; nil for any node that is not a rule-result node.
  virtual IPreflightResultRecordTable* QueryRecordTable(uint32 node) const = 0;

  // Drops the object's children and results and queues it again; 0.5 s hold-back for all processes.
  // Nothing for an object without a node.
  virtual void InvalidateObject(const PreflightObjectID& object) = 0;
  // InvalidateObject of the root object, when there is one.
  virtual void InvalidateAll() = 0;
  // A change of options or profiles, from the settings protocol: kind 2 on the run's profile restarts
  // it (with a fresh private copy of an embedded one); kind 7 switches to the working profile, or,
  // when the session has none, leaves the run without a profile in state 0.
  virtual void HandleChange(IPreflightSettingsChangeInfo* change) = 0;

  // Debugging texts, not translatable.
  virtual void GetDiagnosticText(QRString* out) const = 0;
  virtual void GetStatusText(QRString* out) const = 0;
  virtual void GetTreeText(QRString* out) const = 0;
};
constexpr IID kPreflightProcessIID = IPreflightProcess::kDefaultIID;
