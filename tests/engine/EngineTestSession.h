// A host session for engine tests in which the engine's own classes can be made: the plug-in's
// factory records of the named implementations are registered and their classes defined.
#pragma once

#include <vector>
#include <string>

#include "host/IDs.h"
#include "kernel/Kernel.h"

namespace enginetest {

struct ClassEntry {
  ClassID cls;
  const char* name;
  IID iid;
  ImplementationID impl;
};

class EngineTestSession {
 public:
  explicit EngineTestSession(const std::vector<ClassEntry>& classes);
  EngineTestSession(const EngineTestSession&) = delete;
  EngineTestSession& operator=(const EngineTestSession&) = delete;

  // Empty when the session started and every class was defined; otherwise what went wrong.
  const std::string& problem() const { return fProblem; }

 private:
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  std::string fProblem;
};

// The result-record and record-table classes, which most engine tests need.
std::vector<ClassEntry> ResultRecordClasses();

}  // namespace enginetest
