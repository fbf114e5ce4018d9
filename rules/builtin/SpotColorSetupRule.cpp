// The spot colour setup rule: how many spot inks the drawn marks of a document use, and whether the
// document shows its spot colours by their Lab values as the profile asks.
#include <cmath>

#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "host/IDocument.h"
#include "host/ISpotColorPrefs.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "objectmodel/native/ObjectTypes.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/BuiltInRuleTable.h"
#include "rules/IPreflightRuleData.h"
#include "rules/IPreflightVisitInfo.h"
#include "rules/builtin/ColourRuleHelpers.h"

namespace {

using namespace preflight::builtin;
using artwork::CSFamily;

// Marks the records of the Lab check. Those of the ink count carry kSubpartNone, and
// AggregateResults separates the two kinds by this value alone.
constexpr ClassID kLabSpotsCode{80418};
constexpr std::string_view kMaxSpotsEnabled = "max_spots_enabled";
constexpr std::string_view kMaxSpots = "max_spots";
constexpr std::string_view kLabSpotsEnabled = "lab_spots_enabled";
constexpr std::string_view kLabSpots = "lab_spots";
// The highest count a profile may ask for; 32 itself is accepted and 33 is not.
constexpr uint32 kMostSpotsAllowed = 32;

// Two independent checks share this rule. The ink count gathers one record per spot colorant from
// the marks and can only be judged in AggregateResults, once all names are known. The Lab check is
// decided in VisitDocument, and its record already means a mismatch.
class SpotColorSetupRule final : public BuiltInRule {
 public:
  using BuiltInRule::BuiltInRule;

  // Marks are visited only while the spot count is checked: they are what is counted.
  ZorpVector<ClassID> GetObjectTypesToVisit() override {
    ZorpVector<ClassID> types = DocumentObjectTypes();
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // With the count switched off no marks are requested, which spares the visit of every drawn
    // mark. The fallback of false matches the one in AggregateResults, so gathering and counting
    // stay in step.
    if (GetBoolRuleData(data.get(), kMaxSpotsEnabled, false)) types.push_back(kOTArtworkMark);
    return types;
  }

  void Visit(IPreflightVisitInfo* visit) override {
    if (!visit || !visit->GetObjectID()) return;
    // The class of the visited object picks the check, since documents and marks arrive through
    // the same method.
    const ClassID type = visit->GetObjectID()->GetClassID();
    if (type == kOTArtworkMark) VisitMark(visit);
    if (type == kOTDocument) VisitDocument(visit);
  }

  void AggregateResults(IPreflightProcess* process, const ZorpVector<uint32>& ruleNodes,
                        IPreflightAggregatedResults* results, uint32 categoryNode) override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils = QueryResultsUtils();
    if (!utils || !results) return;
    InterfacePtr<IPreflightResultRecordTable> all(utils->CopySelectedResults(process, ruleNodes));
    if (!all) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // The switch is read again here because the count is made from raw records, and a lack of them
    // would not tell a disabled check from a clean count.
    if (GetBoolRuleData(data.get(), kMaxSpotsEnabled, false))
      AddSpotCount(utils.get(), process, all.get(), data.get(), results, categoryNode);
    // This needs no switch: VisitDocument makes no Lab record while that check is off, and
    // AddLabSpots does nothing without one.
    AddLabSpots(utils.get(), all.get(), results, categoryNode);
  }

  void UpdateRuleData() override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // By default the count is checked with one spot ink allowed. The Lab check is off, but already
    // set to ask for Lab values once it is switched on.
    SetDefaultBoolRuleData(data.get(), kMaxSpotsEnabled, true);
    SetDefaultInt32RuleData(data.get(), kMaxSpots, 1);
    SetDefaultBoolRuleData(data.get(), kLabSpotsEnabled, false);
    SetDefaultBoolRuleData(data.get(), kLabSpots, true);
  }

  ErrorCode ValidateRuleData(const QRString& key, const ScriptData& value) override {
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    if (!data || !data->HasData(key)) return kRuleDataValueError;
    // Only the count has a type and a range to check; the other existing keys are accepted with no
    // look at the value.
    if (key.GetUTF8String() != kMaxSpots) return kSuccess;
    if (value.GetType() != ScriptData::kInt32) return kRuleDataValueError;
    // Compared unsigned, so that a negative count is out of range too.
    return uint32(value.GetInt32()) > kMostSpotsAllowed ? kRuleDataRangeError : kSuccess;
  }

 private:
  // One record per spot colorant of the mark's own space, named by the colorant.
  static void VisitMark(IPreflightVisitInfo* visit) {
    MarkColour colour;
    // Proxy marks are included and indexed spaces are kept as they are, so the family tested below
    // is that of the space the mark itself uses.
    if (!ReadMarkColour(visit, ProxyMarks::kInclude, IndexedSpace::kKeep, &colour)) return;
    const IPreflightArtworkCSInfo* space = colour.space.get();
    const CSFamily family = CSFamily(space->GetFamily());
    // Spaces of other families are not searched for spot components and add nothing to the count.
    if (family != CSFamily::kNChannel && family != CSFamily::kColorants) return;
    // A space with two spot components gives two records, and the same ink on a hundred marks
    // gives a hundred. Repeats are folded together later, in AddSpotCount.
    for (int32 index : space->GetSpotComponents()) {
      InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
      if (!record) return;
      record->SetSubpart(kSubpartNone);
      WideString name;
      space->GetColorantName(&name, uint32(index));
      QRString detail(name);
      // The detail is an ink name from the document and the key for grouping, so it must stay as
      // written and not be translated.
      detail.SetTranslatable(false);
      record->SetDetail(detail);
    }
  }

  void VisitDocument(IPreflightVisitInfo* visit) const {
    InterfacePtr<IPreflightObject> object(visit->QueryObject());
    const UIDRef ref = object ? object->GetUIDRef() : UIDRef();
    if (!ref.GetDataBase()) return;
    InterfacePtr<IDocument> document(static_cast<IDocument*>(ref.Instantiate(kDocumentIID)));
    if (!document) return;
    InterfacePtr<IPreflightRuleData> data = QueryRuleData();
    // The check is off unless the data says otherwise, and leaving here is what keeps
    // AggregateResults from reporting it.
    if (!GetBoolRuleData(data.get(), kLabSpotsEnabled, false)) return;
    // The setting is read from the document's own workspace, so the result describes this
    // document.
    const UIDRef workspace = document->GetDocWorkSpace();
    if (!workspace.GetDataBase()) return;
    InterfacePtr<ISpotColorPrefs> prefs(
        static_cast<ISpotColorPrefs*>(workspace.Instantiate(kSpotColorPrefsIID)));
    if (!prefs) return;
    const bool usesLab = prefs->GetSpotColorMode() == ISpotColorPrefs::kSpotsUseLabValues;
    // Agreement in either direction is in order: a profile asking for no Lab values objects to a
    // document that uses them, and the reverse.
    if (usesLab == GetBoolRuleData(data.get(), kLabSpots, false)) return;
    InterfacePtr<IPreflightResultRecord> record(visit->CreateResultRecord());
    if (!record) return;
    record->SetSubpart(kLabSpotsCode);
    // The state found is stored, not the one asked for; AddLabSpots derives the required state as
    // its opposite.
    record->AddRealValue(usesLab ? 1.0 : 0.0);
  }

  // The number of distinct spot inks against the most allowed, on the document's node.
  void AddSpotCount(IPreflightAggregatedResultsUtils* utils, IPreflightProcess* process,
                    const IPreflightResultRecordTable* all, const IPreflightRuleData* data,
                    IPreflightAggregatedResults* results, uint32 parent) const {
    // Leaves out the Lab record, which would otherwise be grouped and counted as though it were an
    // ink.
    InterfacePtr<IPreflightResultRecordTable> spots(utils->FilterResultsByValue(all, kSubpartNone, false));
    if (!spots) return;
    PreflightRecordGroups inks;
    utils->GroupRecordsByDetail(spots.get(), inks);
    // Each group stands for one ink name, so the number of groups is the number of distinct inks,
    // however many marks use them.
    const uint32 count = uint32(inks.size());
    const int32 allowed = GetNumberRuleData(data, kMaxSpots, 0);
    // A count equal to the limit passes: with 1 allowed, one ink gives no node and three inks give
    // one.
    if (count <= uint32(allowed)) return;
    InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
    // The records belong to marks, but the node is to stand for the document, so the document is
    // found again through the process and given an object ID of its own.
    InterfacePtr<IPreflightManager> manager(hub ? hub->QueryPreflightManager() : nullptr);
    InterfacePtr<IDocument> document(
        manager && process ? manager->QueryDocument(process->GetDocumentID(), kFalse) : nullptr);
    InterfacePtr<IPreflightObjectModelUtils> builders(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
    if (!document || !builders) return;
    PreflightObjectID documentID;
    builders->MakeDocumentObjectID(documentID, document.get());
    InterfacePtr<IPreflightResultNodeInfo> node(
        utils->CreateRuleNode(documentID, Key("kSpotSetupRule_Criteria_SpotCount"), GetRuleID()));
    InterfacePtr<IPreflightResultNodeData> lines(node.get(), kPreflightResultNodeDataIID);
    // The lines are written through a second interface of the node. If it is not there, the node
    // is dropped before being attached.
    if (!lines) return;
    QRString actual, most;
    utils->FormatNumber(actual, QRReal(count));
    utils->FormatNumber(most, QRReal(allowed));
    lines->AddInfo(Key("kSpotSetupRule_ActualLabel_SpotCount"), actual);
    // The limit is set into the translated sentence in place of ^1.
    lines->AddLabeledInfo(int32(PreflightInfoLabel::kRequired),
                          TranslatedWith("kSpotSetupRule_Required_SpotCount ^1", most));
    lines->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kSpotSetupRule_Fix_SpotCount"));
    // Attached last, so that an early return leaves no half-filled node in the results.
    utils->AttachNode(results, parent, node.get());
  }

  void AddLabSpots(IPreflightAggregatedResultsUtils* utils, const IPreflightResultRecordTable* all,
                   IPreflightAggregatedResults* results, uint32 parent) const {
    InterfacePtr<IPreflightResultRecordTable> lab(utils->FilterResultsByValue(all, kLabSpotsCode, false));
    // One record is enough, as the setting belongs to the document and not to single marks.
    InterfacePtr<IPreflightResultRecord> first(lab && lab->GetCount() > 0 ? lab->QueryRecord(0) : nullptr);
    if (!first) return;
    InterfacePtr<IPreflightResultNodeInfo> node(
        utils->CreateRuleNode(first->GetObjectID(), Key("kSpotSetupRule_Criteria_LABSpots"), GetRuleID()));
    InterfacePtr<IPreflightResultNodeData> lines(node.get(), kPreflightResultNodeDataIID);
    if (!lines) return;
    // The record holds 1.0 or 0.0, so this restores the flag written by VisitDocument.
    const bool usesLab = int32(std::trunc(first->GetMinRealValue())) != 0;
    lines->AddLabeledInfo(
        int32(PreflightInfoLabel::kRequired),
        Key(usesLab ? "kSpotSetupRule_Required_LABSpots_Off" : "kSpotSetupRule_Required_LABSpots_On"));
    lines->AddLabeledInfo(int32(PreflightInfoLabel::kFix), Key("kSpotSetupRule_Fix_LABSpots"));
    utils->AttachNode(results, parent, node.get());
  }
};

const preflight::FactoryRecord<SpotColorSetupRule> gSpotColorSetupRuleRecord{kSpotColorSetupRuleImpl};
const preflight::rules::BuiltInRuleRegistration gSpotColorSetupRule{"TRVO_SpotColorSetup"};

}  // namespace
