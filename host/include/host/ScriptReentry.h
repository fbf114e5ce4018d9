// Whether a rule's visit runs on this thread. A script reached from inside a visit must not start
// another preflight run (the run would re-enter the process that is visiting), so the methods that
// run preflight refuse while one is on the stack.
#pragma once

#include "host/Types.h"

class QUILL_HOST_API RuleVisitScope {
 public:
  RuleVisitScope();
  ~RuleVisitScope();
  RuleVisitScope(const RuleVisitScope&) = delete;
  RuleVisitScope& operator=(const RuleVisitScope&) = delete;

  static bool IsVisitRunning();
};
