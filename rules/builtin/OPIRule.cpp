// The OPI rule: placed artwork drawn inside OPI or marked-content metadata, or painted with an image
// or EPS that carries OPI data of a low-resolution proxy.
#include <optional>

#include "engine/IPreflightResultRecord.h"
#include "host/InterfacePtr.h"
#include "host/PreflightObjectID.h"
#include "objectmodel/artwork/ArtworkFactories.h"
#include "objectmodel/artwork/IPreflightArtworkMarkInfo.h"
#include "objectmodel/artwork/IPreflightArtworkOPIContext.h"
#include "objectmodel/artwork/IPreflightArtworkPaintInfo.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Visits artwork contexts and marks and records those tied to OPI data. A context is judged from
// its object ID where that gives an answer; otherwise the object is made and asked through its
// interface, and a mark is judged by its colour paint. A record holds no more than an empty
// subpart, so AggregateResults can pass the results to the shared standard aggregation with fixed
// texts. The rule has no settings: UpdateRuleData sets nothing and ValidateRuleData accepts
// whatever it is given.
class OPIRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  ZorpVector<ClassID> GetObjectTypesToVisit() override { return {kOTArtworkContext, kOTArtworkMark}; }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit) return;
    // Every context of the drawing is visited and few are OPI ones: the artwork model tells from the
    // node's record, without the object being made.
    if (const PreflightObjectID* visited = visit->GetObjectID()) {
      // An empty optional means the ID alone cannot settle it, and control falls through to the
      // object below. A held false is a final no and returns here too.
      if (const std::optional<bool> opi = artwork::IsOPIContextNode(*visited)) {
        if (*opi) Record(visit);
        return;
      }
    }
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    if (!object) return;
    PreflightObjectID id;
    object->GetObjectID(&id);
    if (id.GetClassID() == kOTArtworkContext) {
      InterfacePtr<IPreflightArtworkOPIContext> opi(object.get(), kPreflightArtworkOPIContextIID);
      if (opi && opi->IsOPIContext()) Record(visit);
      return;
    }
    if (id.GetClassID() != kOTArtworkMark) return;
    InterfacePtr<IPreflightArtworkMarkInfo> mark(object.get(), kPreflightArtworkMarkInfoIID);
    // Null passes down this chain: a mark without the interface gives no paint, and no paint gives
    // no record.
    InterfacePtr<IPreflightArtworkPaintInfo> paint(mark ? mark->QueryColorPaint() : nullptr);
    if (paint && paint->HasOPIData()) Record(visit);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    AggregateStandard(process, ruleNodes, results, categoryNode, Translated("kOPIRule_Criteria"),
                      Translated("kOPIRule_Problem"), Translated("kOPIRule_Fix"));
  }

  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }

 private:
  static void Record(IPreflightVisitInfo* visit) {
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record) record->SetSubpart(kSubpartNone);
  }
};

const preflight::FactoryRecord<OPIRule> gOPIRuleRecord{kOPIRuleImpl};
const preflight::rules::BuiltInRuleRegistration gOPIRule{"TRVO_OPI"};

}  // namespace
