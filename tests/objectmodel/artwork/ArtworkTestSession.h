// The artwork model's test session: the plug-in's implementations with the boss definitions of the
// native and artwork models, the managers and the drawings; documents opened from fixture paths; an
// expansion helper that records what the service offers and asks; and the tree written back as a
// compact shape string.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "host/IDocument.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "kernel/Kernel.h"
#include "objectmodel/artwork/ArtworkTree.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"

namespace artworktest {

constexpr ClassID kPreflightQGMObjectModelServiceBoss{80661};

class ArtworkTestSession {
 public:
  ArtworkTestSession();
  ~ArtworkTestSession();
  const std::string& problem() const { return fProblem; }
  // A document file by path; kept open until the session ends or Close.
  IDocument* Open(const std::string& path);
  void Close(IDocument* document);
  uint32 DocumentNumber(IDocument* document) const;
  PreflightObjectID SpreadID(IDocument* document, int32 index) const;
  InterfacePtr<IPreflightOptions> NewOptions() const;
  IPreflightObjectModelService* Service() const { return fService.get(); }

 private:
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::string fProblem;
  InterfacePtr<IPreflightObjectModel> fModel;
  InterfacePtr<IPreflightObjectModelService> fService;
  std::vector<InterfacePtr<IDocument>> fDocuments;
};

// Records children and postponements; every type is wanted unless the test says otherwise.
class RecordingHelper : public IPreflightExpansionHelper {
 public:
  RecordingHelper(IPreflightObjectModelService* service, IPreflightOptions* options)
      : fService(service), fOptions(options) {}
  void SetCurrent(const PreflightObjectID& object) {
    fCurrent = object;
    nodes.insert(object);
  }
  std::set<ClassID> wanted;
  std::set<PreflightObjectID> nodes;
  std::vector<PreflightObjectID> children;
  std::vector<uint32> postponed;
  const IQRUnknown* postponedBy = nullptr;

  IPreflightProcess* GetProcess() const override { return nullptr; }
  IPreflightOptions* QueryProcessOptions() const override {
    return InterfacePtr<IPreflightOptions>::Share(fOptions).forget();
  }
  const PreflightObjectID* GetCurrentObjectID() const override { return &fCurrent; }
  IPreflightObject* GetCurrentObjectBoss() override { return nullptr; }
  IDataBase* GetTargetDocument() override { return nullptr; }
  bool IsClassWanted(ClassID type) const override { return wanted.empty() || wanted.count(type) > 0; }
  bool HasNode(const PreflightObjectID& object) const override { return nodes.count(object) > 0; }
  uint32 AddChild(const PreflightObjectID& child, bool) override {
    if (!IsClassWanted(child.GetClassID())) return ExpansionResult::kNotWanted;
    children.push_back(child);
    nodes.insert(child);
    return ExpansionResult::kNodeCreated | ExpansionResult::kLinked;
  }
  uint32 AddChildSecondary(const PreflightObjectID& child) override { return AddChild(child, false); }
  void Postpone(const IQRUnknown* boss, uint32 ms) override {
    postponed.push_back(ms);
    postponedBy = boss;
  }
  bool Finish(bool* isLive) override {
    if (isLive) *isLive = true;
    return false;
  }

 private:
  IPreflightObjectModelService* fService;
  IPreflightOptions* fOptions;
  PreflightObjectID fCurrent;
};

// The tree below `index` as R[...] with G group, M mark, S shape (S:f fill, S:s stroke, S:p proxy),
// T text run, O OPI, B table.
std::string Shape(const artwork::ArtworkTree& tree, uint32 index);

// The tree of an artwork object (its node info's).
artwork::ArtworkTreeNode NodeOfObject(IPreflightObjectModelService* service, const PreflightObjectID& id);

// Expands the spread and answers its root group's identifier (nil when none was added).
PreflightObjectID ExpandSpread(IPreflightObjectModelService* service, RecordingHelper& helper,
                               const PreflightObjectID& spread);

}  // namespace artworktest
