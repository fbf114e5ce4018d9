// Starts a session and defines the engine classes a test names, from the plug-in's factory records.
#include "EngineTestSession.h"

#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightIDs.h"
#include "plugin/PreflightImplIDs.h"

namespace enginetest {

namespace {

// Walks the linked list of factory records and returns the first with this ID, or null when none
// has it.
const preflight::ImplementationFactoryRecord* FindRecord(ImplementationID impl) {
  for (auto* r = preflight::ImplementationFactoryListHead(); r; r = r->next)
    if (r->implementationID == impl.Get()) return r;
  return nullptr;
}

}  // namespace

// fSession is constructed before this body runs. Implementations are registered first, then the
// classes naming them are applied together, and startup is finished last. The first failure stores
// its message in fProblem and skips the remaining steps.
EngineTestSession::EngineTestSession(const std::vector<ClassEntry>& classes) {
  if (!fSession.status().ok()) {
    fProblem = fSession.status().message;
    return;
  }
  hostkernel::DefinitionSet set;
  set.source = "engine tests";
  for (const ClassEntry& c : classes) {
    const preflight::ImplementationFactoryRecord* r = FindRecord(c.impl);
    if (!r) {
      fProblem = "no factory record for implementation " + std::to_string(c.impl.Get());
      return;
    }
    // The host record takes its functions and size from the plug-in's record, but its name from
    // the test's class entry.
    hostkernel::ImplementationRecord rec;
    rec.id = c.impl;
    rec.create = r->create;
    rec.destroy = r->destroy;
    rec.size = r->size;
    rec.readWrite = r->readWrite;
    rec.plugin = kVeluPluginID;
    rec.name = c.name;
    if (hostkernel::Status s = hostkernel::RegisterImplementation(rec); !s.ok()) {
      fProblem = s.message;
      return;
    }
    // Each entry becomes a definition with one interface; entries sharing a class ID are not
    // merged here.
    set.classes.push_back(hostkernel::ClassDefinition{c.cls, c.name, {}, {{c.iid, c.impl}}});
  }
  // Applied after the loop, so a failed lookup or registration leaves the whole set unapplied.
  if (hostkernel::Status s = hostkernel::ApplyDefinitions(set); !s.ok()) {
    fProblem = s.message;
    return;
  }
  if (hostkernel::Status s = hostkernel::FinishStartup(); !s.ok()) fProblem = s.message;
}

// Returns a fresh vector, so a test can append its own entries before constructing the session.
std::vector<ClassEntry> ResultRecordClasses() {
  return {
      {kPreflightResultRecordBoss, "kPreflightResultRecordBoss", kPreflightResultRecordIID, kPreflightResultRecordImpl},
      {kPreflightResultRecordTableBoss, "kPreflightResultRecordTableBoss", kPreflightResultRecordTableIID,
       kPreflightResultRecordTableImpl},
  };
}

}  // namespace enginetest
