// The settings observers' common base, their invalidation handler and their undo cookie: records
// kept while the host collects an undoable step, replayed inverted on undo and as they were on redo.
#include "engine/PreflightSettingsObserver.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/PreflightGlobalObserver.h"
#include "host/DBUtils.h"
#include "host/ICommand.h"
#include "host/IDataBase.h"
#include "host/IInvalCookie.h"
#include "host/ISubject.h"
#include "host/IUIDData.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IUpdatePreflightProfileCmdData.h"
#include "rules/PreflightRuleIDs.h"

namespace {

using Kind = PreflightSettingsChangeKind;

// What each kind becomes when its change is undone.
constexpr std::pair<Kind, Kind> kUndonePartners[] = {
    {Kind::kProfileRenamed, Kind::kProfileRenamed},
    {Kind::kProfileRulesChanged, Kind::kProfileRulesChanged},
    {Kind::kProfileAddedRunning, Kind::kProfileRemovedDone},
    {Kind::kProfileAddedDone, Kind::kProfileRemovingBefore},
    {Kind::kProfileRemovingBefore, Kind::kProfileAddedDone},
    {Kind::kProfileRemovedDone, Kind::kProfileAddedRunning},
    {Kind::kProfileEmbedded, Kind::kEmbeddedProfileRemoved},
    {Kind::kEmbeddedProfileRemoved, Kind::kProfileEmbedded},
    {Kind::kProfileEmbeddedReplacing, Kind::kReplacedProfileRemoved},
    {Kind::kReplacedProfileRemoved, Kind::kProfileEmbeddedReplacing},
};

// A kind that has no row, such as the initial 0, comes back unchanged. The table is symmetric, so
// applying it twice gives the first kind again: kProfileAddedRunning becomes kProfileRemovedDone,
// and that becomes kProfileAddedRunning.
uint32 UndonePartner(uint32 kind) {
  const auto row = std::find_if(std::begin(kUndonePartners), std::end(kUndonePartners),
                                [kind](const auto& r) { return uint32(r.first) == kind; });
  return row == std::end(kUndonePartners) ? kind : uint32(row->second);
}

}  // namespace

// ---- the cookie -----------------------------------------------------------------------------------

class PreflightSettingsInvalCookie final : public IInvalCookie {
 public:
  explicit PreflightSettingsInvalCookie(std::shared_ptr<PreflightSettingsObserverLink> link)
      : fLink(std::move(link)) {}

  // Appends the other cookie's records behind this one's and leaves the other unchanged. A cookie
  // of another type is ignored. Merging with itself is skipped because a vector must not insert a
  // range of its own elements.
  void Merge(IInvalCookie* other) override {
    const auto* theirs = dynamic_cast<const PreflightSettingsInvalCookie*>(other);
    if (theirs && theirs != this)
      fRecords.insert(fRecords.end(), theirs->fRecords.begin(), theirs->fRecords.end());
  }
  void PrepareUndo() override {}
  void Undo() override { Replay(false); }
  void PrepareRedo() override {}
  void Redo() override { Replay(true); }

  void Add(const PreflightSettingsChangeInfo& record) { fRecords.push_back(record); }
  const std::vector<PreflightSettingsChangeInfo>& Records() const { return fRecords; }

 private:
  // Reaches the observer through the shared link at the moment of replay, so a cookie that
  // outlives its observer does nothing, and one whose link was taken over replays through the new
  // observer.
  void Replay(bool redo) {
    if (fLink && fLink->observer) fLink->observer->ReplayChanges(*this, redo);
  }

  std::shared_ptr<PreflightSettingsObserverLink> fLink;
  // Kept in the order recorded; undo depends on it, since it walks the list from the back.
  std::vector<PreflightSettingsChangeInfo> fRecords;
};

// ---- the handler ----------------------------------------------------------------------------------

class PreflightSettingsInvalHandler final : public IInvalHandler {
 public:
  PreflightSettingsInvalHandler(std::shared_ptr<PreflightSettingsObserverLink> link, IDataBase* db)
      : fLink(std::move(link)), fDataBase(db) {}
  ~PreflightSettingsInvalHandler() override {
    // The observer holds a plain pointer to this handler, so it must drop it before the handler is
    // gone.
    if (fLink && fLink->observer) fLink->observer->ForgetInvalHandler();
  }

  // Closes the step: ownership of the cookie passes to the caller, or null if nothing was
  // recorded. Both members are reset by this, so the next record asks the host again and starts a
  // new cookie.
  IInvalCookie* EndCollectingInvals() override {
    fCollecting = false;
    return fCookie.release();
  }
  InvalHandlerTypeID GetID() const override { return kPreflightSettingsInvalHandlerID; }
  void InvalidateAllForUndo() override {
    if (fLink && fLink->observer) fLink->observer->InvalidateAllFirst();
  }
  void InvalidateAllForRedo() override {
    if (fLink && fLink->observer) fLink->observer->InvalidateAllSecond();
  }

  const std::shared_ptr<PreflightSettingsObserverLink>& Link() const { return fLink; }

  // The cookie of the step the host is collecting; nil when it collects nothing now.
  PreflightSettingsInvalCookie* StartRecording() {
    // Asked once per step: after a yes the flag stays set until EndCollectingInvals, while after a
    // no the next record asks again.
    if (!fCollecting) fCollecting = DBUtils::StartCollectingInvals(fDataBase, this) != 0;
    if (!fCollecting) return nullptr;
    // Made on the first record of a step and shared by the later ones, so three changes in one
    // step end up in one cookie.
    if (!fCookie) fCookie = std::make_unique<PreflightSettingsInvalCookie>(fLink);
    return fCookie.get();
  }

 private:
  std::shared_ptr<PreflightSettingsObserverLink> fLink;
  IDataBase* fDataBase;
  bool fCollecting = false;
  std::unique_ptr<PreflightSettingsInvalCookie> fCookie;
};

// ---- the observer ---------------------------------------------------------------------------------

PreflightSettingsObserver::PreflightSettingsObserver(IQRBoss* boss, PMIID attachIID)
    : CObserver(boss, attachIID), fLink(std::make_shared<PreflightSettingsObserverLink>()) {
  fLink->observer = this;
}

PreflightSettingsObserver::~PreflightSettingsObserver() {
  // After a takeover in AutoAttach the link may already point to a newer observer, which must not
  // be cut off by the older one's end.
  if (fLink->observer == this) fLink->observer = nullptr;
}

void PreflightSettingsObserver::AutoAttach() {
  AttachAll(true);
  IDataBase* db = GetSettingsDataBase();
  // With a handler already held, a repeated call attaches no second one. Without a database or
  // undo support, changes are still broadcast but not kept for undo.
  if (fHandler || !db || DBUtils::GetUndoSupport(db) == 0) return;
  // A handler left on the database by an earlier observer of it is taken over with its link, so the
  // steps it recorded replay through this observer.
  if (auto* left = dynamic_cast<PreflightSettingsInvalHandler*>(
          DBUtils::GetInvalHandler(db, kPreflightSettingsInvalHandlerID))) {
    // The observer's own link is emptied and given up in favour of the handler's, which the
    // cookies already recorded share.
    fLink->observer = nullptr;
    fLink = left->Link();
    fLink->observer = this;
    fHandler = left;
    return;
  }
  auto handler = std::make_unique<PreflightSettingsInvalHandler>(fLink, db);
  // Remembered before release() empties the unique_ptr, because the pointer is needed once the
  // host has accepted the handler.
  PreflightSettingsInvalHandler* kept = handler.get();
  // The host takes the handler whatever it answers; a refused one is already deleted.
  if (DBUtils::AttachInvalHandler(db, handler.release(), kPreflightSettingsInvalHandlerID) == kSuccess)
    fHandler = kept;
}

void PreflightSettingsObserver::AutoDetach() { AttachAll(false); }

// The base has no subjects; subclasses override this to name theirs.
void PreflightSettingsObserver::AttachAll(bool) {}

void PreflightSettingsObserver::AttachTo(bool attach, ISubject* subject, PMIID protocol) {
  if (!subject) return;
  if (attach)
    AttachTo(subject, protocol);
  else
    DetachFrom(subject, protocol);
}

IDataBase* PreflightSettingsObserver::GetSettingsDataBase() { return ::GetDataBase(this); }

// The record is stored before it is broadcast, so if a listener reacts by causing another change,
// that one lands behind it in the cookie and undo meets them in the right order.
void PreflightSettingsObserver::RecordChange(const PreflightSettingsChangeInfo& record) {
  if (fHandler) {
    if (PreflightSettingsInvalCookie* cookie = fHandler->StartRecording()) cookie->Add(record);
  }
  Broadcast(kPreflightSettingsChangedMessage, record);
}

// Calls Broadcast directly and not RecordChange, which is what keeps a replay out of the cookies.
// For records A then B, redo sends A, B and undo sends the inverted B, then the inverted A.
void PreflightSettingsObserver::ReplayChanges(const PreflightSettingsInvalCookie& cookie, bool redo) {
  // A copy: a listener's reaction may record into (and so grow) the list under replay.
  const std::vector<PreflightSettingsChangeInfo> records = cookie.Records();
  if (redo) {
    for (const PreflightSettingsChangeInfo& record : records)
      Broadcast(kPreflightSettingsRedoneMessage, record);
    return;
  }
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    // Inverted on a copy, so the cookie's own record keeps its direction for a later redo. A
    // rename from "X" to "Y" goes out as a rename from "Y" to "X".
    PreflightSettingsChangeInfo undone = *it;
    undone.kind = UndonePartner(undone.kind);
    std::swap(undone.oldValue, undone.newValue);
    Broadcast(kPreflightSettingsUndoneMessage, undone);
  }
}

// Translates a command notification into zero, one or two records. Changes other than the four
// rule commands and the update command are ignored, as is a missing command.
void PreflightSettingsObserver::RecordProfileChange(ChangeID change, const ICommand* cmd, void* object,
                                                    bool flag) {
  if (!cmd) return;
  PreflightSettingsChangeInfo record(change.Get(), object, flag);
  if (change == kAddProfileRuleChange || change == kRemoveProfileRuleChange ||
      change == kChangeProfileRuleDataChange || change == kChangeProfileRuleInfoChange) {
    // The rule commands name their profile through the command's item list; without it there is no
    // profile to report, so nothing is recorded.
    InterfacePtr<IUIDData> target(cmd, kCommandItemListIID);
    if (!target) return;
    record.kind = uint32(Kind::kProfileRulesChanged);
    record.objectRef = target->GetRef();
    RecordChange(record);
    return;
  }
  if (change != kUpdateProfileChange) return;
  InterfacePtr<IUpdatePreflightProfileCmdData> data(cmd, kUpdatePreflightProfileCmdDataIID);
  if (!data) return;
  record.objectRef = data->GetTargetProfile();
  // A bit mask, so one update command can report a new name and changed rules together. The rename
  // is then recorded first and the rules change second.
  const uint32 changes = data->GetChanges();
  if (changes & kProfileNameChanged) {
    InterfacePtr<IPreflightProfile> before(data->QueryPreviousProfile());
    InterfacePtr<IPreflightProfile> after(data->QuerySourceProfile());
    // Both names are needed for a rename record. If either profile is missing, only that record is
    // dropped and the rules bit is still handled below.
    if (before && after) {
      // Works on a copy so that the old and new names don't carry over into the rules record made
      // from the same base.
      PreflightSettingsChangeInfo renamed = record;
      renamed.kind = uint32(Kind::kProfileRenamed);
      renamed.oldValue = before->GetName();
      renamed.newValue = after->GetName();
      RecordChange(renamed);
    }
  }
  // The constant tested here is a bit of the command's mask; the one of the same name under Kind
  // is the value stored in the record.
  if (changes & kProfileRulesChanged) {
    record.kind = uint32(Kind::kProfileRulesChanged);
    RecordChange(record);
  }
}

// If the hub or the workspace subject can't be had, the message is dropped silently; a record
// already placed in a cookie stays there.
void PreflightSettingsObserver::Broadcast(ChangeID message, const PreflightSettingsChangeInfo& record) {
  InterfacePtr<IPreflightUtils> hub(UtilsBoss::QueryUtils<IPreflightUtils>());
  InterfacePtr<ISubject> subject(hub ? hub->QueryWorkspaceSubject(nullptr) : nullptr);
  if (!subject) return;
  // Listeners read the record through its interface; it is theirs only for the call.
  PreflightSettingsChangeInfo copy = record;
  // Converted to the interface type first, so the pointer handed over is the interface's own
  // address. It points to a local, so a listener that needs the values later has to copy them
  // during the call.
  subject->Change(message, kPreflightSettingsProtocol, static_cast<IPreflightSettingsChangeInfo*>(&copy));
}
