// The testing rule class: a rule that visits nothing and reports nothing. No row of the built-in
// rule table names it; profiles stored with it lose it when they are converted.
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

class TestingHelperRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {}; }
  void Visit(IPreflightVisitInfo*) override {}
  void AggregateResults(IPreflightProcess*, const ZorpVector<uint32>&, IPreflightAggregatedResults*,
                        uint32) override {}
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<TestingHelperRule> gTestingHelperRuleRecord{kTestingHelperRuleImpl};

}  // namespace
