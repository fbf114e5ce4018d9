// The inaccessible-URL rule: a linked text frame or graphic whose URL, or a URL linked inside what it
// shows, is recorded by the document as not reachable. Nothing is fetched: the state is the document's.
#include <vector>

#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/ILinkResource.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/LinkRuleHelpers.h"
#include "rules/builtin/RuleHelpers.h"

namespace {

using namespace preflight::builtin;

// Result codes of the two cases.
constexpr ClassID kOwnLinkInaccessible{80429};
constexpr ClassID kChildLinkInaccessible{80428};

struct InaccessibleLink {
  QRString path;
  bool inaccessible = true;
};

bool IsInaccessible(const LinkFacts& link) {
  return link.accessKind != ILinkResource::kEmbeddedAccess && link.state == ILinkResource::kInaccessible;
}

std::vector<InaccessibleLink> CollectInaccessibleLinks(const UIDRef& link) {
  std::vector<InaccessibleLink> found;
  WalkLinks(link, [&found](const LinkFacts& facts, const QRString& path) {
    if (!IsInaccessible(facts)) return Descend::kYes;
    found.push_back({path, true});
    return Descend::kNo;
  });
  return found;
}

struct LinkCase {
  ClassID code;
  std::string_view problem;
};

constexpr std::string_view kCriteria = "kInaccessibleUrlLinkRule_Criteria";
constexpr std::string_view kFix = "kInaccessibleUrlLinkRule_Fix";
constexpr LinkCase kCases[] = {
    {kOwnLinkInaccessible, "kInaccessibleUrlLinkRule_Problem"},
    {kChildLinkInaccessible, "kInaccessibleUrlLinkRule_Problem_Child"},
};

class InaccessibleUrlLinkRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  // Linked text frames first; then every other object a link belongs to, as the missing-or-modified
  // rule visits them, since a graphic placed from an address that cannot be reached is neither
  // missing nor modified and would otherwise go unreported.
  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    return {kOTTextFrameWithLink, kOTGraphic, kOTMedia, kOTPageItemWithLink};
  }

  void Visit(IPreflightVisitInfo* visit) override {
    const UIDRef link = FindLinkOfVisitedItem(visit);
    if (!link.GetDataBase()) return;
    const std::vector<InaccessibleLink> found = CollectInaccessibleLinks(link);
    if (found.empty()) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (record)
      record->SetSubpart(found.front().path.IsEmpty() ? kOwnLinkInaccessible : kChildLinkInaccessible);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightResultRecordTable> records = CopyResults(process, ruleNodes);
    if (!records || records->GetCount() == 0) return;
    const WideString ruleID = GetRuleID();
    uint32 criteriaNode = 0;
    for (const LinkCase& c : kCases)
      AggregateLinkCase(records.get(), c.code, ruleID, Key(kCriteria), Key(c.problem), Key(kFix), results,
                        categoryNode, &criteriaNode);
  }

  // The rule has no data to bring up to date or to refuse.
  void UpdateRuleData() override {}
  ErrorCode ValidateRuleData(const QRString&, const ScriptData&) override { return kSuccess; }
};

const preflight::FactoryRecord<InaccessibleUrlLinkRule> gInaccessibleUrlLinkRuleRecord{
    kInaccessibleUrlLinkRuleImpl};
const preflight::rules::BuiltInRuleRegistration gInaccessibleUrlLinkRule{"TRVO_InaccessibleUrlLinks"};

}  // namespace
