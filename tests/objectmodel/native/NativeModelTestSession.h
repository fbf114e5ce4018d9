// A host session for the native object model's tests: the plug-in's implementations registered, the
// native model's boss definitions and the engine managers' applied, one fixture document open, and a
// recording expansion helper that stands in for the process's.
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
#include "kernel/Kernel.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"

namespace nativetest {

class NativeModelTestSession {
 public:
  NativeModelTestSession() : NativeModelTestSession(hostkernel::DefinitionSet{}) {}
  // With the test's own definitions, applied before start-up finishes.
  explicit NativeModelTestSession(hostkernel::DefinitionSet extra);
  NativeModelTestSession(const NativeModelTestSession&) = delete;
  NativeModelTestSession& operator=(const NativeModelTestSession&) = delete;
  ~NativeModelTestSession();

  // Empty when the session started and every definition was applied.
  const std::string& problem() const { return fProblem; }

  // Opens a fixture of tests/objectmodel/native/fixtures; its preflight document number is made.
  // Nil (with problem() set) when it cannot be opened.
  IDocument* Open(const std::string& fixture);
  // The same for a file anywhere (an example of the tree).
  IDocument* OpenFile(const std::string& path);
  // The native service, as the provider of the object-model service makes it.
  IPreflightObjectModelService* Service() const { return fService; }
  // The engine's object-model registry, started: it has found the native service.
  IPreflightObjectModel* Model() const { return fModel; }
  // The preflight manager's number of the document's database.
  uint32 DocumentNumber(IDocument* document) const;
  // A UID-kind identifier in the document.
  PreflightObjectID ID(IDocument* document, ClassID type, uint32 uid) const;
  // A free options object with the defaults (every page, every layer, no pasteboard, printing only).
  InterfacePtr<IPreflightOptions> NewOptions() const;

 private:
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::string fProblem;
  InterfacePtr<IPreflightObjectModelService> fService;
  InterfacePtr<IPreflightObjectModel> fModel;
  std::vector<InterfacePtr<IDocument>> fDocuments;
};

// What a service or a handler offered, as "OTPage:41" ("OTPage:41 unlinked", "OTPageItem:73 secondary").
// Children of types that are not wanted are refused with 4, as the process's helper refuses them, and
// are listed in `refused` instead.
class FakeExpansionHelper : public IPreflightExpansionHelper {
 public:
  // Every native type is wanted until the test says otherwise.
  FakeExpansionHelper(IPreflightObjectModelService* service, IPreflightOptions* options);
  ~FakeExpansionHelper() override;

  // The object being expanded, with its preflight object made by the service.
  void SetCurrent(const PreflightObjectID& object);
  void SetWanted(std::set<ClassID> wanted) { fWanted = std::move(wanted); }
  // Objects that have a node (HasNode).
  std::set<PreflightObjectID> nodes;
  std::vector<std::string> children;
  // The same children as identifiers.
  std::vector<PreflightObjectID> accepted;
  std::vector<std::string> refused;

  IPreflightProcess* GetProcess() const override { return nullptr; }
  IPreflightOptions* QueryProcessOptions() const override;
  const PreflightObjectID* GetCurrentObjectID() const override { return &fCurrent; }
  IPreflightObject* GetCurrentObjectBoss() override { return fCurrentBoss.get(); }
  IDataBase* GetTargetDocument() override;
  bool IsClassWanted(ClassID type) const override;
  bool HasNode(const PreflightObjectID& object) const override { return nodes.count(object) > 0; }
  uint32 AddChild(const PreflightObjectID& child, bool unlinked) override;
  uint32 AddChildSecondary(const PreflightObjectID& child) override;
  void Postpone(const IQRUnknown*, uint32) override {}
  bool Finish(bool* isLive) override;

 private:
  uint32 Add(const PreflightObjectID& child, const char* mode);

  IPreflightObjectModelService* fService;
  IPreflightOptions* fOptions;
  std::set<ClassID> fWanted;
  PreflightObjectID fCurrent;
  InterfacePtr<IPreflightObject> fCurrentBoss;
};

// "OTPage:41": the type's name and the UID of a UID-kind identifier.
std::string Describe(const PreflightObjectID& object);

// The page-item handlers' tests: the fixture "pageitems.qdoc" open, and what the service offers below
// an object and how it describes one.
class PageItemsTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The children of the object, as Describe writes them, with the default options.
  std::vector<std::string> Children(ClassID type, uint32 uid);
  std::string Description(ClassID type, uint32 uid);

  NativeModelTestSession fSession;
  IDocument* fDoc = nullptr;
};

// The scope tests of documents, spreads and layers: the fixture "scope.qdoc" open, and free options at
// the defaults for the test to change.
class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override;

  NativeModelTestSession fSession;
  IDocument* fDoc = nullptr;
  InterfacePtr<IPreflightOptions> fOptions;
};

}  // namespace nativetest
