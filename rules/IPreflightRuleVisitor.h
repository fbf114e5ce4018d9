// What a rule does: the object types it visits, its visit of one object, its part of the aggregated
// results, and keeping its rule data to its current keys.
#pragma once

#include "host/ErrorCode.h"
#include "host/IQRUnknown.h"
#include "host/QRString.h"
#include "host/ScriptData.h"
#include "host/ZorpVector.h"

class IPreflightAggregatedResults;
class IPreflightProcess;
class IPreflightVisitInfo;

class IPreflightRuleVisitor : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{80406};

  // The object types the rule wants to see; may depend on the rule data. Asked only of rules that
  // are on.
  virtual ZorpVector<ClassID> GetObjectTypesToVisit() = 0;
  // Checks one object and creates a result record per problem through the visit information. A
  // rule keeps no state between visits.
  virtual void Visit(IPreflightVisitInfo* visit) = 0;
  // Adds the rule's node under `categoryNode` and one node per object with a problem.
  virtual void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                                IPreflightAggregatedResults* results, uint32 categoryNode) = 0;
  // Missing keys get their defaults, keys of another type are replaced by the default, keys the rule
  // no longer uses go.
  virtual void UpdateRuleData() = 0;
  // 0 when `value` may be stored under `key`; kInvalidScriptValueError (30477) for a key the rule does
  // not have or a value of the wrong type; kScriptValueOutOfRangeError (30481) outside the range.
  virtual ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) = 0;
};
constexpr IID kPreflightRuleVisitorIID = IPreflightRuleVisitor::kDefaultIID;
