// A finished process (state 5) that owns nothing: no options, profile, links or nodes. The results
// tests' hand-made processes derive from it and answer only the node questions they stand for.
#pragma once

#include "engine/IPreflightProcess.h"
#include "host/IDs.h"
#include "host/PreflightObjectID.h"
#include "host/QRString.h"
#include "host/WideString.h"
#include "host/ZorpVector.h"

namespace testsupport {

// Answers the process interface with fixed values, so a test process built on it overrides just
// the calls its case depends on. The setters drop what they are given, except the one for the
// document ID, the single piece of state here, which reads back through its getter. Queries that
// fill a vector, ID or string overwrite the caller's object with an empty one, so nothing from an
// earlier call survives in it. Idle work, resets and invalidations leave the reported state as it
// is.
class FinishedProcessStub : public IPreflightProcess {
 public:
  IQRUnknown* QueryInterface(IID) const override { return nullptr; }
  // Counting does nothing here, so a release never deletes the object: whoever creates it owns it
  // and must keep it alive longer than the pointers to it.
  void AddRef() const override {}
  void Release() const override {}
  uint32 GetProcessID() const override { return 1; }
  void SetProcessID(uint32) override {}
  uint32 GetChangeCount() const override { return 0; }
  ClassID GetTargetClass() const override { return kInvalidClass; }
  void SetTargetClass(ClassID) override {}
  uint32 GetDocumentID() const override { return documentID; }
  void SetDocumentID(uint32 id) override { documentID = id; }
  void SetOptionA(bool16) override {}
  bool16 GetOptionA() const override { return kFalse; }
  bool16 GetOptionB() const override { return kTrue; }
  void SetOptionB(bool16) override {}
  void Reset() override {}
  void SetOptions(const IPreflightOptions*) override {}
  IPreflightOptions* QueryOptions() const override { return nullptr; }
  IPreflightProfile* GetProfile() const override { return nullptr; }
  void SetProfile(IPreflightProfile*) override {}
  uint32 GetState() const override { return 5; }
  bool16 IsPaused() const override { return kFalse; }
  void SetPaused(bool16) override {}
  bool16 IsActive() const override { return kFalse; }
  uint32 GetProgressPhase() const override { return 0; }
  void Process(IdleTimer*, bool16) override {}
  IPreflightAggregatedResults* CreateAggregatedResults() override { return nullptr; }
  // Node 1 is named as the root although its kind is 0 and its link lists are empty, so a walk
  // from it ends where it starts.
  uint32 GetDatabaseRootNode() const override { return 1; }
  uint32 GetRootObjectNode() const override { return 0; }
  uint32 GetNodeKind(uint32) const override { return 0; }
  uint32 GetLinkKind(uint32) const override { return 0; }
  void GetLinkSources(uint32, ZorpVector<uint32>* out) const override { out->clear(); }
  void GetLinkTargets(uint32, ZorpVector<uint32>* out) const override { out->clear(); }
  // 0 means no link, which agrees with the emptied lists above; a derived class that reports links
  // one way must override the other too, or the two disagree.
  uint32 GetFirstInLink(uint32) const override { return 0; }
  uint32 GetNextInLink(uint32) const override { return 0; }
  uint32 GetFirstOutLink(uint32) const override { return 0; }
  uint32 GetNextOutLink(uint32) const override { return 0; }
  uint32 GetLinkSource(uint32) const override { return 0; }
  uint32 GetLinkTarget(uint32) const override { return 0; }
  void GetNodeObjectID(uint32, PreflightObjectID* out) const override { *out = PreflightObjectID(); }
  void GetResultNodes(ZorpVector<uint32>* out) const override { out->clear(); }
  void GetRuleID(WideString* out, uint32) const override { *out = WideString(); }
  IPreflightResultRecordTable* QueryRecordTable(uint32) const override { return nullptr; }
  void InvalidateObject(const PreflightObjectID&) override {}
  void InvalidateAll() override {}
  void HandleChange(IPreflightSettingsChangeInfo*) override {}
  void GetDiagnosticText(QRString* out) const override { *out = QRString(); }
  void GetStatusText(QRString* out) const override { *out = QRString(); }
  void GetTreeText(QRString* out) const override { *out = QRString(); }

  uint32 documentID = 0;
};

}  // namespace testsupport
