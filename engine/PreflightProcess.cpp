// The preflight process: one run over one target document, moved through its states in idle-time
// slices. It expands the target's object tree into its node and link database, lets the enabled
// rules of its profile visit the objects they ask for, keeps each (rule, object) pair's records and
// drops and re-queues what an edit invalidates.
#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightAggregatedResultsUtils.h"
#include "engine/IPreflightExpansionHelper.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightObjectModel.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "engine/IPreflightResultNodeData.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/IPreflightResultRecordTable.h"
#include "engine/IPreflightSettingsChangeInfo.h"
#include "engine/PreflightExpansionHelper.h"
#include "engine/ProcessDatabase.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IServiceRegistry.h"
#include "host/IStoryList.h"
#include "host/ISubject.h"
#include "host/ITextComposer.h"
#include "host/IdleTimer.h"
#include "host/InterfacePtr.h"
#include "host/ScriptReentry.h"
#include "host/Session.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/IPreflightObjectModelService.h"
#include "objectmodel/native/IPreflightObjectModelUtils.h"
#include "plugin/CountdownTimer.h"
#include "plugin/IPreflightUtils.h"
#include "plugin/ImplementationFactory.h"
#include "plugin/PreflightImplIDs.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"
#include "rules/IPreflightProfileRules.h"
#include "rules/IPreflightProfileUtils.h"
#include "rules/IPreflightRuleInfo.h"
#include "rules/IPreflightRuleManager.h"
#include "rules/IPreflightRuleVisitor.h"
#include "rules/PreflightVisitInfo.h"

namespace {

using State = PreflightProcessState;
using NodeKind = ProcessDatabase::NodeKind;
using LinkKind = ProcessDatabase::LinkKind;
using Cascade = ProcessDatabase::Cascade;

// The node kinds a reader of the process sees (GetNodeKind).
constexpr uint32 kReaderRootNode = 1;
constexpr uint32 kReaderObjectNode = 2;
constexpr uint32 kReaderRuleResultNode = 3;

// Work is held back this long after an invalidation, so that a burst of edits is seen whole.
constexpr double kInvalidationHoldBackSeconds = 0.5;

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kIndentStep = "   ";

// The rule categories and the codes that order their nodes in the aggregated results.
struct CategoryRow {
  std::string_view key;
  std::string_view code;
};
constexpr CategoryRow kCategoryCodes[] = {
    {"kLinksRuleCategory", "CA"}, {"kColorRuleCategory", "CB"},    {"kObjectsRuleCategory", "CC"},
    {"kTextRuleCategory", "CD"},  {"kDocumentRuleCategory", "CE"},
};

std::string_view StateText(uint32 state) {
  switch (State(state)) {
    case State::kNothingToDo:
      return "Nothing to do";
    case State::kInitializing:
      return "Initializing";
    case State::kWaitingForTextComposition:
      return "Waiting for text composition";
    case State::kExpanding:
      return "Expanding the database tree";
    case State::kVisiting:
      return "Visiting the tree";
    case State::kResultsComplete:
      return "Results complete";
  }
  return "Something's rotten in Denmark";
}

InterfacePtr<IPreflightUtils> Hub() {
  return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
}

InterfacePtr<IPreflightObjectModel> ObjectModel() {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? InterfacePtr<IPreflightObjectModel>(hub->QueryObjectModel()) : nullptr;
}

InterfacePtr<IPreflightManager> PreflightManager() {
  InterfacePtr<IPreflightUtils> hub = Hub();
  return hub ? InterfacePtr<IPreflightManager>(hub->QueryPreflightManager()) : nullptr;
}

bool HasTime(IdleTimer* interrupter) { return !interrupter || interrupter->RemainingTime() != 0; }

// The document's composition interfaces: the story list (568) is also the composition-pending query,
// and the text composer (595) composes what is pending.
constexpr IID kTextCompositionIID = kStoryListIID;
constexpr IID kTextRecomposeIID = kTextComposerIID;

// Whether the document still has text to compose before its objects can be judged: the document's
// story list (568) answers the composition-pending query too. No interface: nothing to wait for.
bool IsCompositionPending(const UIDRef& root) {
  InterfacePtr<IStoryList> composition(static_cast<IStoryList*>(root.Instantiate(kTextCompositionIID)));
  return composition && composition->IsCompositionPending();
}

// A forced slice does not wait: it has the document compose what is pending (595).
void ComposeNow(const UIDRef& root) {
  InterfacePtr<ITextComposer> composer(static_cast<ITextComposer*>(root.Instantiate(kTextRecomposeIID)));
  if (composer) composer->ComposeDocument();
}

// Adds the time from construction to each given timer when it goes out of scope.
class PhaseTimer {
 public:
  explicit PhaseTimer(double* first, double* second = nullptr)
      : fFirst(first), fSecond(second), fStart(PreflightClock::NowSeconds()) {}
  ~PhaseTimer() {
    const double spent = PreflightClock::NowSeconds() - fStart;
    if (fFirst) *fFirst += spent;
    if (fSecond) *fSecond += spent;
  }
  PhaseTimer(const PhaseTimer&) = delete;
  PhaseTimer& operator=(const PhaseTimer&) = delete;

 private:
  double* fFirst;
  double* fSecond;
  double fStart;
};

void AddSorted(std::vector<ClassID>& set, ClassID type) {
  auto at = std::lower_bound(set.begin(), set.end(), type);
  if (at == set.end() || *at != type) set.insert(at, type);
}

class PreflightProcess : public CQRUnknown<IPreflightProcess> {
 public:
  explicit PreflightProcess(IQRBoss* boss) : CQRUnknown(boss) { ResetDatabase(); }

  uint32 GetProcessID() const override { return fProcessID; }
  void SetProcessID(uint32 id) override { fProcessID = id; }
  uint32 GetChangeCount() const override { return fChangeCount; }
  ClassID GetTargetClass() const override { return fTargetClass; }
  void SetTargetClass(ClassID target) override { fTargetClass = target; }
  uint32 GetDocumentID() const override { return fDocumentID; }

  void SetDocumentID(uint32 documentID) override {
    if (documentID == fDocumentID) return;
    fDocumentID = documentID;
    fRootObject = PreflightObjectID();
    if (documentID != 0) {
      InterfacePtr<IPreflightManager> manager = PreflightManager();
      InterfacePtr<IDocument> document(manager ? manager->QueryDocument(documentID, kFalse) : nullptr);
      InterfacePtr<IPreflightObjectModelUtils> utils(UtilsBoss::QueryUtils<IPreflightObjectModelUtils>());
      if (document && utils) utils->MakeDocumentObjectID(fRootObject, document);
    }
    Restart();
  }

  void SetOptionA(bool16 value) override { fOptionA = value; }
  bool16 GetOptionA() const override { return fOptionA; }
  bool16 GetOptionB() const override { return fOptionB; }
  void SetOptionB(bool16 value) override { fOptionB = value; }

  void Reset() override {
    // The ids a slice holds must stay valid until it ends; the slice does the reset then.
    if (fBusy > 0) {
      fResetPending = true;
      fStop = true;
      return;
    }
    ResetDatabase();
    BroadcastChange(kPreflightProcessResetMessage, Counting::kYes);
  }

  void SetOptions(const IPreflightOptions* options) override {
    if (!options) return;
    InterfacePtr<IPreflightOptions> own(QueryOptions());
    if (!own) return;
    const bool differs =
        own->GetScope() != options->GetScope() || own->GetOptionPB() != options->GetOptionPB() ||
        own->GetOptionNp() != options->GetOptionNp() || own->GetTransientID() != options->GetTransientID() ||
        own->GetTransientText() != options->GetTransientText();
    own->CopyFrom(options);
    if (differs) Restart();
  }

  IPreflightOptions* QueryOptions() const override {
    return static_cast<IPreflightOptions*>(QueryInterface(kPreflightOptionsIID));
  }

  IPreflightProfile* GetProfile() const override {
    return InterfacePtr<IPreflightProfile>::Share(fProfile.get()).forget();
  }

  void SetProfile(IPreflightProfile* profile) override {
    if (profile == fProfile.get() && fProfileUID.IsValid()) return;
    fProfileUID = kInvalidUID;
    if (!profile) {
      fProfile.reset();
    } else {
      fProfileUID = ::GetUID(profile);
      InterfacePtr<IPreflightUtils> hub = Hub();
      InterfacePtr<IPreflightProfileManager> sessionProfiles(hub ? hub->QueryProfileManager(nullptr)
                                                                 : nullptr);
      if (::GetDataBase(profile) != ::GetDataBase(sessionProfiles.get())) {
        // A profile of a document may change or go with its document; the run keeps its own copy.
        InterfacePtr<IPreflightProfileUtils> profileUtils(UtilsBoss::QueryUtils<IPreflightProfileUtils>());
        fProfile.reset(profileUtils ? profileUtils->CreateProfileCopy(profile, nullptr) : nullptr);
      } else {
        fProfile = InterfacePtr<IPreflightProfile>::Share(profile);
      }
    }
    Restart();
  }

  uint32 GetState() const override { return uint32(fState); }
  bool16 IsPaused() const override { return fPaused; }

  void SetPaused(bool16 paused) override {
    const bool16 value = paused ? kTrue : kFalse;
    if (value == fPaused) return;
    fPaused = value;
    BroadcastChange(kPreflightProcessStateChangedMessage, Counting::kYes);
  }

  bool16 IsActive() const override {
    return fState != State::kNothingToDo && fState != State::kResultsComplete && !fPaused;
  }

  uint32 GetProgressPhase() const override {
    if (!IsActive()) return uint32(PreflightProgressPhase::kInactive);
    if (fState == State::kWaitingForTextComposition) return uint32(PreflightProgressPhase::kWaiting);
    if (fState == State::kExpanding && fDB.GetFirstOutLink(fExpandNow) == 0 &&
        fDB.GetFirstOutLink(fPending) != 0)
      return uint32(PreflightProgressPhase::kWaiting);
    return uint32(PreflightProgressPhase::kWorking);
  }

  void Process(IdleTimer* interrupter, bool16 force) override {
    if (!IsActive()) return;
    // A process that a slice's own notifications reach must not start a nested slice: the outer
    // one holds node ids and a helper over the database.
    if (fBusy > 0) return;
    InterfacePtr<IPreflightProcess> keepAlive = InterfacePtr<IPreflightProcess>::Share(this);
    ++fBusy;
    if (fRootObject.IsNil()) {
      SetState(State::kNothingToDo);
      EndSlice();
      return;
    }
    const bool forced = force || !interrupter;
    {
      PhaseTimer total(&fTimers[kTotal]);
      {
        PhaseTimer compacting(&fTimers[kCompacting]);
        fDB.CompactIfWasteful();
      }
      while (IsActive()) {
        if (interrupter && interrupter->RemainingTime() == 0) break;
        if (fStop) break;
        if (!Step(interrupter, forced)) break;
      }
    }
    EndSlice();
  }

  IPreflightAggregatedResults* CreateAggregatedResults() override {
    InterfacePtr<IPreflightAggregatedResultsUtils> utils(
        UtilsBoss::QueryUtils<IPreflightAggregatedResultsUtils>());
    InterfacePtr<IPreflightAggregatedResults> tree(utils ? utils->CreateAggregatedResults() : nullptr);
    if (!tree) return nullptr;
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightRuleManager> ruleManager(hub ? hub->QueryRuleManager() : nullptr);

    ZorpVector<uint32> resultNodes;
    GetResultNodes(&resultNodes);
    std::map<WideString, ZorpVector<uint32>> nodesByRule;
    std::map<WideString, uint32> categoryOfRule;
    std::map<QRString, uint32> categoryNodes;
    for (uint32 node : resultNodes) {
      WideString ruleID;
      GetRuleID(&ruleID, node);
      auto [entry, first] = nodesByRule.try_emplace(ruleID);
      entry->second.push_back(node);
      if (!first) continue;
      QRString key;
      if (ruleManager) ruleManager->GetRuleCategory(&key, ruleID);
      auto [category, made] = categoryNodes.try_emplace(key, 0);
      if (made) category->second = AddCategoryNode(utils, tree, key);
      categoryOfRule[ruleID] = category->second;
    }

    InterfacePtr<IPreflightProfileRules> rules(fProfile.get(), kPreflightProfileRulesIID);
    for (const auto& [ruleID, nodes] : nodesByRule) {
      InterfacePtr<IPreflightRuleInfo> rule(rules ? rules->QueryRuleByID(ruleID) : nullptr);
      InterfacePtr<IPreflightRuleVisitor> visitor(rule.get(), kPreflightRuleVisitorIID);
      if (visitor) visitor->AggregateResults(this, nodes, tree, categoryOfRule[ruleID]);
    }
    for (const auto& [key, node] : categoryNodes)
      if (tree->IsValidNode(node) && tree->GetChildCount(node) == 0) tree->RemoveNode(node);
    return tree.forget();
  }

  uint32 GetDatabaseRootNode() const override { return fDB.GetRootNodeID(); }
  uint32 GetRootObjectNode() const override { return fDB.GetLinkTarget(fDB.GetFirstOutLink(fRoot)); }

  uint32 GetNodeKind(uint32 node) const override {
    switch (fDB.GetStoredKind(node)) {
      case NodeKind::kRootNode:
        return kReaderRootNode;
      case NodeKind::kObjectNode:
        return kReaderObjectNode;
      case NodeKind::kRuleResultNode:
        return kReaderRuleResultNode;
      default:
        return 0;
    }
  }

  uint32 GetLinkKind(uint32 link) const override {
    const uint32 kind = fDB.GetLinkKind(link);
    return kind >= LinkKind::kParentLink && kind <= LinkKind::kSecondaryParentLink ? kind : 0;
  }

  void GetLinkSources(uint32 node, ZorpVector<uint32>* out) const override {
    if (!out) return;
    for (uint32 l = fDB.GetFirstInLink(node); l; l = fDB.GetNextInLink(l))
      out->push_back(fDB.GetLinkSource(l));
  }
  void GetLinkTargets(uint32 node, ZorpVector<uint32>* out) const override {
    if (!out) return;
    for (uint32 l = fDB.GetFirstOutLink(node); l; l = fDB.GetNextOutLink(l))
      out->push_back(fDB.GetLinkTarget(l));
  }
  uint32 GetFirstInLink(uint32 node) const override { return fDB.GetFirstInLink(node); }
  uint32 GetNextInLink(uint32 link) const override { return fDB.GetNextInLink(link); }
  uint32 GetFirstOutLink(uint32 node) const override { return fDB.GetFirstOutLink(node); }
  uint32 GetNextOutLink(uint32 link) const override { return fDB.GetNextOutLink(link); }
  uint32 GetLinkSource(uint32 link) const override { return fDB.GetLinkSource(link); }
  uint32 GetLinkTarget(uint32 link) const override { return fDB.GetLinkTarget(link); }

  void GetNodeObjectID(uint32 node, PreflightObjectID* out) const override {
    if (!out) return;
    *out = PreflightObjectID();
    if (fDB.GetStoredKind(node) == NodeKind::kObjectNode) (void)fDB.ReadObjectNode(node, *out);
  }

  void GetResultNodes(ZorpVector<uint32>* out) const override { GetLinkTargets(fResult, out); }

  void GetRuleID(WideString* out, uint32 node) const override {
    if (!out) return;
    *out = WideString();
    WideString id;
    if (fDB.ReadRuleResultNode(node, id, nullptr)) *out = id;
  }

  IPreflightResultRecordTable* QueryRecordTable(uint32 node) const override {
    WideString id;
    IPreflightResultRecordTable* table = nullptr;
    if (!fDB.ReadRuleResultNode(node, id, &table)) return nullptr;
    return table;
  }

  void InvalidateObject(const PreflightObjectID& object) override {
    if (fBusy > 0) {
      // A slice holds node ids (the node being expanded, the node being visited) and the database
      // recycles the ids of removed nodes: removing nodes now could let a child be linked to a node
      // that is no longer the one expanded, even to itself. The slice stops at its next check and
      // the invalidation is done when it ends.
      fStop = true;
      // What the visits of this slice read of the document may have changed.
      fVisitPass = PreflightVisitInfo::NewVisitPass();
      const uint32 node = fDB.FindObjectNode(object);
      if (node != 0 && node == fVisitingNode) fVisitingNodeInvalidated = true;
      fDeferredInvalidations.push_back(object);
      return;
    }
    PhaseTimer timer(&fTimers[kTotal], &fTimers[kInvalidating]);
    const uint32 node = fDB.FindObjectNode(object);
    if (node == 0) return;
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightProcessManager> processes(hub ? hub->QueryProcessManager() : nullptr);
    if (processes) processes->SetNextRunTime(kInvalidationHoldBackSeconds, nullptr);
    RemovePendingFor(node);
    const bool onExpandNow = fDB.HasLink(fExpandNow, node);
    const bool onVisit = fDB.HasLink(fVisit, node);
    if (onExpandNow && onVisit && fDB.GetFirstOutLink(node) == 0) return;

    if (InterfacePtr<IPreflightObjectModel> model = ObjectModel()) model->InvalidateObject(object);
    // The object model may have reached back into the process; find the node again.
    const uint32 again = fDB.FindObjectNode(object);
    if (again == 0) return;
    fDB.RemoveAllOutLinks(again, Cascade::kYes);
    if (!fDB.HasLink(fExpandNow, again)) fDB.AddLink(fExpandNow, again, LinkKind::kListLink);
    if (!fDB.HasLink(fVisit, again)) fDB.AddLink(fVisit, again, LinkKind::kListLink);
    if (fState == State::kVisiting || fState == State::kResultsComplete)
      SetState(State::kWaitingForTextComposition);
    BroadcastChange(kPreflightProcessStateChangedMessage, Counting::kYes);
  }

  void InvalidateAll() override {
    if (!fRootObject.IsNil()) InvalidateObject(PreflightObjectID(fRootObject));
  }

  void HandleChange(IPreflightSettingsChangeInfo* change) override {
    if (!change) return;
    UIDRef ref;
    change->GetObjectRef(&ref);
    switch (PreflightSettingsChangeKind(change->GetKind())) {
      case PreflightSettingsChangeKind::kProfileRulesChanged: {
        if (!IsOwnProfile(ref)) return;
        if (IsPrivateCopy()) {
          if (!fProfileUID.IsValid() || !ref.GetDataBase()) return;
          InterfacePtr<IPreflightProfile> stored(static_cast<IPreflightProfile*>(
              ref.GetDataBase()->Instantiate(ref.GetUID(), kPreflightProfileIID)));
          if (stored) SetProfile(stored);
          return;
        }
        Restart();
        return;
      }
      case PreflightSettingsChangeKind::kProfileRemovedDone:
        if (IsOwnProfile(ref)) SwitchToWorkingProfile();
        return;
      default:
        return;
    }
  }

  void GetDiagnosticText(QRString* out) const override {
    if (!out) return;
    QRString text("");
    text.Append("State: ");
    text.Append(StateText(uint32(fState)));
    text.Append(kLineEnd);
    text.Append("Database: ");
    text.AppendNumber(int64(fDB.GetNodeCount()));
    text.Append(" nodes; ");
    text.AppendNumber(int64(fDB.GetLinkCount()));
    text.Append(" links; ");
    text.AppendNumber(int64(fDB.GetMemoryBytes()));
    text.Append(" bytes");
    text.Append(kLineEnd);
    text.Append("Performance: ");
    text.Append(kLineEnd);
    constexpr struct {
      int timer;
      std::string_view label;
    } kTimerLines[] = {
        {kSettingUp, " ms setting up; "},           {kExpandingTimer, " ms expanding nodes; "},
        {kVisitingTimer, " ms visiting nodes; "},   {kInvalidating, " ms invalidating due to changes; "},
        {kCompacting, " ms compacting database; "}, {kTotal, " ms total (includes misc). "},
    };
    for (const auto& line : kTimerLines) {
      text.AppendNumber(fTimers[line.timer] * 1000.0, 1, kTrue, kFalse);
      text.Append(line.label);
      text.Append(kLineEnd);
    }
    text.SetTranslatable(false);
    *out = text;
  }

  void GetStatusText(QRString* out) const override {
    if (!out) return;
    QRString text("");
    if (GetRootObjectNode() != 0) {
      QRString dump("");
      const uint32 count = DescribeResults(dump, std::string(kIndentStep));
      if (count > 0) {
        text.Append("Errors Found (");
        text.AppendNumber(int64(count));
        text.Append("):");
        text.Append(kLineEnd);
        text.Append(dump);
      } else if (fState != State::kResultsComplete) {
        text.Append("No errors yet; still looking.");
        text.Append(kLineEnd);
      } else {
        text.Append("None");
        text.Append(kLineEnd);
      }
    }
    text.SetTranslatable(false);
    *out = text;
  }

  void GetTreeText(QRString* out) const override {
    if (!out) return;
    QRString text("");
    if (const uint32 root = GetRootObjectNode(); root != 0) DescribeTree(text, root, std::string());
    text.SetTranslatable(false);
    *out = text;
  }

 private:
  enum class Counting { kNo, kYes };
  enum TimerIndex {
    kTotal,
    kSettingUp,
    kExpandingTimer,
    kVisitingTimer,
    kInvalidating,
    kCompacting,
    kTimerCount
  };

  using VisitorList = std::vector<InterfacePtr<IPreflightRuleVisitor>>;

  // One piece of the current state's work; false when the slice must end.
  bool Step(IdleTimer* interrupter, bool forced) {
    switch (fState) {
      case State::kInitializing: {
        PhaseTimer timer(&fTimers[kSettingUp]);
        Initialize();
        return true;
      }
      case State::kWaitingForTextComposition:
        return WaitForComposition(forced);
      case State::kExpanding: {
        PhaseTimer timer(&fTimers[kExpandingTimer]);
        if (!ExpandStep(interrupter, forced)) {
          SetState(State::kVisiting);
          return true;
        }
        BroadcastChange(kPreflightProcessStateChangedMessage, Counting::kYes);
        // Only postponed work is left: the idle task waits for it rather than spinning here.
        return GetProgressPhase() != uint32(PreflightProgressPhase::kWaiting);
      }
      case State::kVisiting: {
        PhaseTimer timer(&fTimers[kVisitingTimer]);
        if (!VisitStep(interrupter)) {
          // The work lists are empty now: the records of their links and the bodies of what the
          // visits removed go back before the process rests.
          fDB.CompactAtRest();
          SetState(State::kResultsComplete);
          return true;
        }
        BroadcastChange(kPreflightProcessStateChangedMessage, Counting::kYes);
        return true;
      }
      case State::kNothingToDo:
      case State::kResultsComplete:
        return false;
    }
    return false;
  }

  void Initialize() {
    if (fRootObject.IsNil() || !fProfile) {
      SetState(State::kNothingToDo);
      return;
    }
    BuildRuleMap();
    ResetDatabase();
    const uint32 root = GetRootObjectNode();
    fDB.AddLink(fExpandNow, root, LinkKind::kListLink);
    fDB.AddLink(fVisit, root, LinkKind::kListLink);
    SetState(State::kWaitingForTextComposition);
  }

  bool WaitForComposition(bool forced) {
    InterfacePtr<IPreflightObjectModel> model = ObjectModel();
    InterfacePtr<IPreflightObject> root(model ? model->CreatePreflightObject(fRootObject) : nullptr);
    const UIDRef ref = root ? root->GetUIDRef() : UIDRef();
    if (ref.GetDataBase() && IsCompositionPending(ref)) {
      if (!forced) return false;
      ComposeNow(ref);
    }
    SetState(State::kExpanding);
    return true;
  }

  void EndSlice() {
    fStop = false;
    --fBusy;
    if (fBusy > 0) return;
    // What was asked while the slice held the database is done now that nothing holds it.
    std::vector<PreflightObjectID> invalidated;
    invalidated.swap(fDeferredInvalidations);
    const bool rebuilding = fResetPending || fRestartPending;
    for (const PreflightObjectID& object : invalidated) {
      if (!rebuilding) {
        InvalidateObject(object);
        continue;
      }
      // The database is rebuilt anyway; the object models still drop what they keep for the object.
      if (InterfacePtr<IPreflightObjectModel> model = ObjectModel()) model->InvalidateObject(object);
    }
    if (fResetPending) {
      fResetPending = false;
      ResetDatabase();
      BroadcastChange(kPreflightProcessResetMessage, Counting::kYes);
    }
    if (fRestartPending) {
      fRestartPending = false;
      Restart();
    }
  }

  void SetState(State s) {
    if (s == fState) return;
    const State old = fState;
    fState = s;
    BroadcastChange(kPreflightProcessStateChangedMessage, Counting::kYes);
    if (s == State::kResultsComplete || old == State::kResultsComplete)
      BroadcastChange(kPreflightResultsChangedMessage, Counting::kNo);
  }

  void BroadcastChange(MessageID message, Counting counting) {
    if (counting == Counting::kYes) ++fChangeCount;
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<ISubject> subject(hub ? hub->QuerySessionSubject() : nullptr);
    if (subject) subject->Change(message, kPreflightProcessProtocol, static_cast<IPreflightProcess*>(this));
  }

  void Restart() {
    if (fBusy > 0) {
      fRestartPending = true;
      fStop = true;
      return;
    }
    ResetDatabase();
    fRuleMapBuilt = false;
    if (fState != State::kInitializing) SetState(State::kInitializing);
  }

  void ResetDatabase() {
    fDB.Clear();
    fExpandNow = fDB.AddListHead(NodeKind::kExpandNowList);
    fPending = fDB.AddListHead(NodeKind::kPendingList);
    fVisit = fDB.AddListHead(NodeKind::kVisitList);
    fRoot = fDB.AddListHead(NodeKind::kRootList);
    fResult = fDB.AddListHead(NodeKind::kResultList);
    if (fRootObject.IsNil()) return;
    if (const uint32 node = fDB.FindOrAddObjectNode(fRootObject))
      fDB.AddLink(fRoot, node, LinkKind::kParentLink);
  }

  void BuildRuleMap() {
    if (fRuleMapBuilt) return;
    fRuleMapBuilt = true;
    fRuleMap.clear();
    fExpandTypes.clear();
    fVisitTypes.clear();
    fWantedTypes.clear();
    if (!fProfile || fRootObject.IsNil()) return;
    InterfacePtr<IPreflightProfileRules> rules(fProfile.get(), kPreflightProfileRulesIID);
    for (int32 i = 0; rules && i < rules->GetRuleCount(); ++i) {
      InterfacePtr<IPreflightRuleInfo> rule(rules->QueryRule(i));
      if (!rule || rule->GetRuleState() == 0) continue;
      InterfacePtr<IPreflightRuleVisitor> visitor(rule.get(), kPreflightRuleVisitorIID);
      if (!visitor) continue;
      for (ClassID type : visitor->GetObjectTypesToVisit()) {
        std::shared_ptr<VisitorList>& shared = fRuleMap[type];
        if (!shared) shared = std::make_shared<VisitorList>();
        VisitorList& list = *shared;
        // A rule that names a type twice still visits each object once.
        if (std::find(list.begin(), list.end(), visitor) == list.end()) list.push_back(visitor);
      }
    }
    std::vector<ClassID> visited;
    for (const auto& [type, visitors] : fRuleMap) visited.push_back(type);
    for (ClassID type : visited) {
      AddSorted(fVisitTypes, type);
      AddSorted(fWantedTypes, type);
    }
    InterfacePtr<IPreflightObjectModel> model = ObjectModel();
    if (!model) return;
    std::vector<ClassID> ancestors;
    model->GetAncestorTypesOfList(visited, &ancestors);
    for (ClassID type : ancestors) AddSorted(fWantedTypes, type);
    std::vector<ClassID> expand;
    model->GetAncestorTypesOfListB(visited, &expand);
    for (ClassID type : expand) {
      AddSorted(fExpandTypes, type);
      AddSorted(fWantedTypes, type);
    }
  }

  // True while expansion work remains.
  bool ExpandStep(IdleTimer* interrupter, bool forced) {
    InterfacePtr<IPreflightObjectModel> model = ObjectModel();
    PreflightExpansionHelper helper(this, &fDB, fExpandNow, fPending, fVisit, fExpandTypes, fWantedTypes,
                                    fVisitTypes, forced, &fStop);
    while (!fStop) {
      if (!HasTime(interrupter)) break;
      if (const uint32 link = fDB.GetFirstOutLink(fExpandNow)) {
        const uint32 node = fDB.GetLinkTarget(link);
        fDB.RemoveLink(link, Cascade::kYes);
        // A node that only the work list kept has gone with its link.
        if (!fDB.IsLiveNode(node) || !model) continue;
        helper.SetCurrentNode(node);
        model->IterateChildren(&helper);
      } else if (!ExpandPostponed(helper, forced)) {
        break;
      }
    }
    return fDB.GetFirstOutLink(fExpandNow) != 0 || fDB.GetFirstOutLink(fPending) != 0;
  }

  // Expands the earliest due postponed node; false when none is due.
  bool ExpandPostponed(PreflightExpansionHelper& helper, bool forced) {
    const double now = PreflightClock::NowSeconds();
    uint32 candidate = 0;
    double candidateDue = 0;
    ClassID candidateService;
    std::vector<uint32> stale;
    for (uint32 link = fDB.GetFirstOutLink(fPending); link; link = fDB.GetNextOutLink(link)) {
      const uint32 entry = fDB.GetLinkTarget(link);
      if (fDB.GetFirstOutLink(entry) == 0) {
        stale.push_back(link);
        continue;
      }
      ClassID service;
      double due = 0;
      if (!fDB.ReadTimedNode(entry, service, due)) {
        stale.push_back(link);
        continue;
      }
      if (!(forced || now > due)) continue;
      if (candidate != 0 && !(due < candidateDue)) continue;
      candidate = link;
      candidateDue = due;
      candidateService = service;
    }
    for (uint32 link : stale) fDB.RemoveLink(link, Cascade::kYes);
    if (candidate == 0) return false;
    const uint32 waiting = fDB.GetLinkTarget(fDB.GetFirstOutLink(fDB.GetLinkTarget(candidate)));
    fDB.RemoveLink(candidate, Cascade::kYes);
    if (!fDB.IsLiveNode(waiting)) return true;
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
    InterfacePtr<IPreflightObjectModelService> service(
        registry ? static_cast<IPreflightObjectModelService*>(registry->QueryServiceProviderByClassID(
                       kPreflightObjectModelService, candidateService, kPreflightObjectModelServiceIID))
                 : nullptr);
    // A service that is no longer registered leaves its node as it is.
    if (!service) return true;
    helper.SetCurrentNode(waiting);
    service->IterateChildren(&helper);
    return true;
  }

  // True while visiting work remains.
  bool VisitStep(IdleTimer* interrupter) {
    InterfacePtr<IPreflightOptions> options(QueryOptions());
    // Documents change only between slices (or with an invalidation, which starts a pass anew).
    fVisitPass = PreflightVisitInfo::NewVisitPass();
    while (true) {
      if (!HasTime(interrupter)) return true;
      // An invalidation during a visit re-queued work; the slice ends so that it is expanded first.
      if (fStop) return true;
      const uint32 link = fDB.GetFirstOutLink(fVisit);
      if (link == 0) return false;
      const uint32 node = fDB.GetLinkTarget(link);
      PreflightObjectID object;
      if (fDB.ReadObjectNode(node, object) != kSuccess) {
        fDB.RemoveLink(link, Cascade::kYes);
        continue;
      }
      VisitNode(node, object, options);
      // The link used at the start may have gone with an invalidation: look it up again.
      if (fVisitingNodeInvalidated) {
        // The node was queued again and must be visited once more after its expansion.
        fVisitingNodeInvalidated = false;
        continue;
      }
      if (const uint32 again = FindLink(fVisit, node, object)) fDB.RemoveLink(again, Cascade::kYes);
    }
  }

  void VisitNode(uint32 node, const PreflightObjectID& object, IPreflightOptions* options) {
    const auto found = fRuleMap.find(object.GetClassID());
    if (found == fRuleMap.end()) return;
    // The list is held, not the map: a visitor could reach back into the process and have the map
    // built again. Holding it costs one count, where a copy counted every visitor up and down.
    const std::shared_ptr<const VisitorList> held = found->second;
    const VisitorList& visitors = *held;
    fVisitingNode = node;
    fVisitingNodeInvalidated = false;
    // Every rule visiting the node sees one object; a visit that changes the node ends the loop
    // below before another rule could see a stale object.
    PreflightVisitInfo::NodeObject shared(object);
    // The node held the object when it was read; it can stop holding it only when a node goes.
    uint64 removals = fDB.GetRemovalCount();
    for (const InterfacePtr<IPreflightRuleVisitor>& visitor : visitors) {
      PreflightVisitInfo visit(object, node, options, &shared, fVisitPass);
      {
        // A script a visit reaches must not start another preflight run (ScriptReentry.h).
        RuleVisitScope visiting;
        visitor->Visit(&visit);
      }
      // What the visit saw may no longer be what the node holds.
      if (fVisitingNodeInvalidated) break;
      if (fDB.GetRemovalCount() != removals) {
        if (!NodeHolds(node, object)) break;
        removals = fDB.GetRemovalCount();
      }
      InterfacePtr<IPreflightResultRecordTable> table(visit.QueryRecordTable());
      if (!table || table->GetCount() <= 0) continue;
      InterfacePtr<IPreflightRuleInfo> rule(visitor.get(), kPreflightRuleInfoIID);
      if (!rule) continue;
      const uint32 result = fDB.AddRuleResultNode(rule->GetRuleID(), table);
      if (result == 0) continue;
      if (fDB.AddLink(node, result, LinkKind::kParentLink) == 0) {
        fDB.DeleteNode(result, Cascade::kYes);
        continue;
      }
      fDB.AddLink(fResult, result, LinkKind::kListLink);
    }
    fVisitingNode = 0;
  }

  bool NodeHolds(uint32 node, const PreflightObjectID& object) const { return fDB.HoldsObject(node, object); }

  // The first link from `head` to the node, when the node still holds the object; 0 otherwise.
  uint32 FindLink(uint32 head, uint32 node, const PreflightObjectID& object) const {
    if (!NodeHolds(node, object)) return 0;
    for (uint32 l = fDB.GetFirstInLink(node); l; l = fDB.GetNextInLink(l))
      if (fDB.GetLinkSource(l) == head) return l;
    return 0;
  }

  void RemovePendingFor(uint32 node) {
    for (uint32 link = fDB.GetFirstOutLink(fPending); link; link = fDB.GetNextOutLink(link)) {
      const uint32 entry = fDB.GetLinkTarget(link);
      if (fDB.GetLinkTarget(fDB.GetFirstOutLink(entry)) != node) continue;
      fDB.RemoveLink(link, Cascade::kYes);
      return;
    }
  }

  bool IsPrivateCopy() const { return fProfile && ::GetDataBase(fProfile.get()) == nullptr; }

  IDataBase* GetDocumentDataBase() const {
    InterfacePtr<IPreflightManager> manager = PreflightManager();
    return manager ? manager->GetDataBase(fDocumentID, kFalse) : nullptr;
  }

  bool IsOwnProfile(const UIDRef& ref) const {
    if (!fProfile) return false;
    if (IsPrivateCopy()) return ref.GetDataBase() == GetDocumentDataBase() && ref.GetUID() == fProfileUID;
    return ref.GetDataBase() == ::GetDataBase(fProfile.get()) && ref.GetUID() == ::GetUID(fProfile.get());
  }

  void SwitchToWorkingProfile() {
    InterfacePtr<IPreflightUtils> hub = Hub();
    InterfacePtr<IPreflightProfile> working(hub ? hub->QueryWorkingProfile() : nullptr);
    SetProfile(working);
    InterfacePtr<IPreflightOptions> options(QueryOptions());
    if (options) {
      options->SetTransientFlag(kFalse);
      if (working) options->SetProfileName(working->GetName());
    }
    // Without a working profile the run has nothing to check with until it is given one.
    if (!working && fBusy == 0) SetState(State::kNothingToDo);
  }

  uint32 AddCategoryNode(IPreflightAggregatedResultsUtils* utils, IPreflightAggregatedResults* tree,
                         const QRString& key) {
    InterfacePtr<IPreflightResultNodeInfo> node(utils->CreateNamedNode(key, WideString()));
    if (!node) return 0;
    InterfacePtr<IPreflightResultNodeData> data(node.get(), kPreflightResultNodeDataIID);
    if (data) data->SetLocationText(CategoryCode(key));
    return tree->AddNode(tree->GetRootNode(), node);
  }

  static QRString CategoryCode(const QRString& key) {
    const std::string utf8 = key.GetUTF8String();
    for (const CategoryRow& row : kCategoryCodes)
      if (row.key == utf8) return QRString(row.code);
    return key;
  }

  void DescribeNode(QRString& out, uint32 node, const std::string& indent) const {
    out.Append(indent);
    if (!fDB.IsLiveNode(node)) {
      out.Append("Invalid node.");
    } else if (fDB.GetStoredKind(node) == NodeKind::kObjectNode) {
      PreflightObjectID object;
      (void)fDB.ReadObjectNode(node, object);
      QRString description;
      if (InterfacePtr<IPreflightObjectModel> model = ObjectModel())
        model->GetObjectDescription(&description, object);
      description.Translate();
      out.Append(description);
      if (const auto found = fRuleMap.find(object.GetClassID()); found != fRuleMap.end()) {
        out.Append(" (R=");
        out.AppendNumber(int64(found->second->size()));
        out.Append(")");
      }
    } else if (fDB.GetStoredKind(node) != NodeKind::kRuleResultNode) {
      out.Append("Unknown node.");
    }
    out.Append(kLineEnd);
  }

  void DescribeTree(QRString& out, uint32 node, const std::string& indent) const {
    DescribeNode(out, node, indent);
    const std::string deeper = indent + std::string(kIndentStep);
    for (uint32 l = fDB.GetFirstOutLink(node); l; l = fDB.GetNextOutLink(l))
      DescribeTree(out, fDB.GetLinkTarget(l), deeper);
  }

  uint32 DescribeResults(QRString& out, const std::string& indent) const {
    uint32 count = 0;
    const std::string deeper = indent + std::string(kIndentStep);
    for (uint32 l = fDB.GetFirstOutLink(fResult); l; l = fDB.GetNextOutLink(l)) {
      const uint32 result = fDB.GetLinkTarget(l);
      DescribeNode(out, result, indent);
      if (const uint32 owner = fDB.GetFirstInLink(result, LinkKind::kParentLink))
        DescribeNode(out, fDB.GetLinkSource(owner), deeper);
      ++count;
    }
    return count;
  }

  uint32 fProcessID = 0;
  bool fRuleMapBuilt = false;
  uint32 fChangeCount = 0;
  PreflightObjectID fRootObject;
  ClassID fTargetClass;
  uint32 fDocumentID = 0;
  bool16 fOptionA = kFalse;
  bool16 fOptionB = kTrue;
  InterfacePtr<IPreflightProfile> fProfile;
  bool16 fPaused = kFalse;
  UID fProfileUID = kInvalidUID;
  double fTimers[kTimerCount] = {};
  State fState = State::kNothingToDo;
  int32 fBusy = 0;
  bool fStop = false;
  // Asked for while a slice held the database; done when it ends.
  bool fRestartPending = false;
  bool fResetPending = false;
  // Invalidations that arrived during the slice, done when it ends.
  std::vector<PreflightObjectID> fDeferredInvalidations;
  // The node whose visitors run now, and whether an invalidation reached it meanwhile.
  uint32 fVisitingNode = 0;
  bool fVisitingNodeInvalidated = false;
  // The pass of the visits of the current slice.
  uint64 fVisitPass = 0;
  // Each list is only replaced, never changed, once built: a visit in progress holds the one it walks.
  std::map<ClassID, std::shared_ptr<VisitorList>> fRuleMap;
  std::vector<ClassID> fExpandTypes;
  std::vector<ClassID> fVisitTypes;
  std::vector<ClassID> fWantedTypes;
  ProcessDatabase fDB;
  uint32 fExpandNow = 0;
  uint32 fPending = 0;
  uint32 fVisit = 0;
  uint32 fRoot = 0;
  uint32 fResult = 0;
};

const preflight::FactoryRecord<PreflightProcess> gPreflightProcessRecord{kPreflightProcessImpl};

}  // namespace
