// The undo machinery: frames that record while commands run, steps that undo and redo them, and the
// cookies of invalidation handlers that travel with the steps.
#include "command/UndoState.h"

#include <algorithm>

#include "command/CommandInternals.h"
#include "host/HostIDs.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace hostcommand {
namespace {

// The session interface that holds the undo state.
class IUndoRegistry : public IQRUnknown {
 public:
  static constexpr IID kDefaultIID{70104};
  virtual UndoState* GetState() = 0;
};
constexpr ImplementationID kUndoRegistryImpl{70118};

// Sits on the session boss as an add-in and holds the undo state by value, so the state lives
// exactly as long as this object. CurrentUndoState reaches it through the session.
class UndoRegistry final : public CQRUnknown<IUndoRegistry> {
 public:
  using CQRUnknown::CQRUnknown;
  UndoState* GetState() override { return &fState; }

 private:
  UndoState fState;
};

void DefineUndoClasses(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<UndoRegistry>(kUndoRegistryImpl, "kUndoRegistryImpl"));
  set.addIns.push_back({hostkernel::ClassRef(kSessionBoss), {{IUndoRegistry::kDefaultIID, kUndoRegistryImpl}}});
}

const hostkernel::HostDefinitions gUndoDefinitions{"command", &DefineUndoClasses};

// Puts the database back as it was before `entries`; with `keepRedo` the current state is kept in the
// entries so that ReapplyEntries can bring it back.
void RevertEntries(IDataBase* db, std::vector<ChangeEntry>& entries, bool keepRedo) {
  // Newest first, since later entries build on earlier ones. If object 7 was created and then
  // deleted, undo resurrects 7 and then removes it, which is the state before both.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    ChangeEntry& e = *it;
    switch (e.kind) {
      case ChangeEntry::Kind::kImage:
        // The current image has to be captured before the restore overwrites it. ReapplyEntries
        // later writes it back.
        if (keepRedo) e.after = db->CaptureImage(e.uid, e.impl);
        db->RestoreImage(e.uid, e.impl, e.before);
        break;
      case ChangeEntry::Kind::kCreate:
        // Later image changes to the object are already reverted at this point, so the snapshot is
        // the state from which redo applies them again.
        if (keepRedo) e.snapshot = db->CaptureSnapshot(e.uid);
        db->DeleteUID(e.uid);
        break;
      case ChangeEntry::Kind::kDelete:
        // Nothing is captured for redo: the entry has held its snapshot since the deletion, and
        // redo just deletes the object again.
        db->Resurrect(e.uid, e.snapshot);
        break;
    }
  }
}

// Runs in the order of recording. It relies on an earlier RevertEntries with `keepRedo` set, which
// filled in the after-images and the snapshots of created objects.
void ReapplyEntries(IDataBase* db, std::vector<ChangeEntry>& entries) {
  for (ChangeEntry& e : entries) {
    switch (e.kind) {
      case ChangeEntry::Kind::kImage:
        db->RestoreImage(e.uid, e.impl, e.after);
        break;
      case ChangeEntry::Kind::kCreate:
        db->Resurrect(e.uid, e.snapshot);
        break;
      case ChangeEntry::Kind::kDelete:
        db->DeleteUID(e.uid);
        break;
    }
  }
}

// Runs `fn` with no change recorder on `db`: undoing must not record itself.
template <class Fn>
void WithoutRecorder(IDataBase* db, Fn fn) {
  // During a rollback the recorder found here can be that of an enclosing frame, which would
  // otherwise record the reverting as new changes. It is put back afterwards.
  IDBChangeRecorder* saved = db->GetChangeRecorder();
  db->SetChangeRecorder(nullptr);
  fn();
  db->SetChangeRecorder(saved);
}

// Asks every handler attached after the step (it holds no cookie of the step) to invalidate all. A
// handler may detach others or drop the database meanwhile, so each is looked up again by its serial.
void InvalidateLateHandlers(UndoState& state, IDataBase* db, uint64 stepSerial,
                            void (IInvalHandler::*invalidateAll)()) {
  // With a step serial of 3 and handlers 2, 3 and 5 attached, just 5 is late.
  std::vector<uint64> late;
  if (DataBaseUndo* dbu = state.Find(db))
    for (const HandlerSlot& h : dbu->handlers)
      if (h.serial > stepSerial) late.push_back(h.serial);
  for (uint64 serial : late) {
    DataBaseUndo* dbu = state.Find(db);
    if (!dbu) break;
    for (HandlerSlot& h : dbu->handlers)
      if (h.serial == serial) {
        (h.handler.get()->*invalidateAll)();
        // Leaves the loop at once, because the callback may have changed the handler list being
        // walked.
        break;
      }
  }
}

}  // namespace

// ---- Records --------------------------------------------------------------------------------------

void ChangeRecord::AddImage(UID uid, ImplementationID impl, std::vector<uint8> image) {
  // Only the first image per object and implementation is kept, as undo needs the state before the
  // whole record. For a value going from 1 to 2 to 3, the image holding 1 stays.
  if (!imaged.insert({uid.Get(), impl.Get()}).second) return;
  ChangeEntry e{ChangeEntry::Kind::kImage, uid, impl, std::move(image), {}, {}};
  entries.push_back(std::move(e));
}

void ChangeRecord::AddCookie(InvalHandlerTypeID id, std::unique_ptr<IInvalCookie> cookie) {
  if (!cookie) return;
  for (CookieSlot& slot : cookies) {
    if (slot.id != id) continue;
    // Merging keeps one cookie per handler ID, so each handler's invalidations are replayed once
    // per record.
    slot.cookie->Merge(cookie.get());
    return;  // `cookie` is deleted here
  }
  cookies.push_back({id, std::move(cookie)});
}

// Joins the record of a closed inner frame, or of an auto-undo change, to the end of this one.
// Creations and deletions are all taken over in order.
void ChangeRecord::Append(ChangeRecord&& later) {
  for (ChangeEntry& e : later.entries) {
    // The image already held is older and reaches further back, so the later one is skipped. The
    // insert also registers images that are new here.
    if (e.kind == ChangeEntry::Kind::kImage && !imaged.insert({e.uid.Get(), e.impl.Get()}).second) continue;
    entries.push_back(std::move(e));
  }
  for (CookieSlot& slot : later.cookies) AddCookie(slot.id, std::move(slot.cookie));
  later = ChangeRecord();
}

void FrameRecorder::RecordBeforeImage(IDataBase* db, UID uid, ImplementationID impl, std::vector<uint8> image) {
  // The recorder serves the one database of its frame part and ignores reports about others.
  if (db != fOwner->db) return;
  fOwner->record.AddImage(uid, impl, std::move(image));
}

void FrameRecorder::RecordCreate(IDataBase* db, UID uid) {
  if (db != fOwner->db) return;
  fOwner->record.entries.push_back({ChangeEntry::Kind::kCreate, uid, kInvalidImpl, {}, {}, {}});
}

void FrameRecorder::RecordDelete(IDataBase* db, UID uid, IDataBase::Snapshot snapshot) {
  if (db != fOwner->db) return;
  fOwner->record.entries.push_back({ChangeEntry::Kind::kDelete, uid, kInvalidImpl, {}, {}, std::move(snapshot)});
}

// ---- Frames ---------------------------------------------------------------------------------------

DBFrame* Frame::Find(IDataBase* db) {
  for (auto& part : dbs)
    if (part->db == db) return part.get();
  return nullptr;
}

// Parts are held by pointer, so their addresses stay fixed while the list grows; a part's recorder
// points back to it.
DBFrame& Frame::Ensure(IDataBase* db) {
  if (DBFrame* part = Find(db)) return *part;
  auto part = std::make_unique<DBFrame>();
  part->db = db;
  dbs.push_back(std::move(part));
  return *dbs.back();
}

void SequenceImpl::SetName(const QRString& name) {
  // Once the frame is closed, renaming has no effect.
  if (!frame) return;
  frame->name = name;
  frame->nameFixed = true;
}

QRString SequenceImpl::GetName() const { return frame ? frame->name : closedName; }

void SequenceImpl::SetUndoability(ICommand::Undoability undoability) {
  if (frame) frame->undoability = undoability;
}

// ---- The state ------------------------------------------------------------------------------------

UndoState::~UndoState() {
  // Frames go first because they hold cookies of their own and plain pointers to handlers.
  fFrames.clear();
  // Every cookie before any handler: a handler's destructor may reach its observer, never a cookie.
  for (auto& [db, dbu] : fDataBases) Clear(*dbu);
  for (auto& [db, dbu] : fDataBases) dbu->handlers.clear();
}

DataBaseUndo& UndoState::For(IDataBase* db) {
  // The entry is a separate heap object, so the returned reference stays valid when other
  // databases are added to the map.
  auto& slot = fDataBases[db];
  if (!slot) slot = std::make_unique<DataBaseUndo>();
  return *slot;
}

DataBaseUndo* UndoState::Find(IDataBase* db) {
  auto it = fDataBases.find(db);
  return it == fDataBases.end() ? nullptr : it->second.get();
}

void UndoState::Forget(IDataBase* db) {
  auto it = fDataBases.find(db);
  if (it == fDataBases.end()) return;
  // Taken out of the map before anything is destroyed, so a cookie or handler destructor that
  // looks up this database finds no entry.
  std::unique_ptr<DataBaseUndo> dbu = std::move(it->second);
  fDataBases.erase(it);
  // Open frames must not write to a database that is gone.
  for (auto& frame : fFrames) std::erase_if(frame->dbs, [db](const auto& part) { return part->db == db; });
  Clear(*dbu);
  dbu->handlers.clear();
}

void UndoState::Clear(DataBaseUndo& dbu) {
  // Moved out first: a cookie's destructor must not find the stacks half cleared.
  std::vector<UndoStep> undo = std::move(dbu.undo);
  std::vector<UndoStep> redo = std::move(dbu.redo);
  dbu.undo.clear();
  dbu.redo.clear();
  // Tells an Undo or Redo whose replay led to this call that its step no longer fits the stacks.
  ++dbu.generation;
}

// Pushes a frame and, given a database, installs a recorder that remembers the one it displaces.
// Changes go to the innermost recorder and reach outer frames just when Close passes them on. The
// returned reference is valid until the frame is closed.
Frame& UndoState::Open(Frame::Kind kind, ICommand::Undoability undoability, const QRString& name, IDataBase* active) {
  auto frame = std::make_unique<Frame>();
  frame->kind = kind;
  frame->undoability = undoability;
  frame->name = name;
  if (active) {
    DBFrame& part = frame->Ensure(active);
    part.recorder = std::make_unique<FrameRecorder>(&part);
    part.previous = active->GetChangeRecorder();
    active->SetChangeRecorder(part.recorder.get());
  }
  fFrames.push_back(std::move(frame));
  return *fFrames.back();
}

int32 UndoState::FrameIndex(const SequenceImpl* seq) const {
  for (size_t i = 0; i < fFrames.size(); ++i)
    if (fFrames[i]->sequence == seq) return int32(i);
  // Also the answer for a sequence that is already closed, which CloseSequence treats as success.
  return -1;
}

bool UndoState::IsHandlerAttached(IDataBase* db, const IInvalHandler* handler) {
  DataBaseUndo* dbu = Find(db);
  if (!dbu) return false;
  return std::any_of(dbu->handlers.begin(), dbu->handlers.end(),
                     [&](const HandlerSlot& h) { return h.handler.get() == handler; });
}

void UndoState::EndCollections(DBFrame& part) {
  std::vector<IInvalHandler*> collecting = std::move(part.collecting);
  part.collecting.clear();
  for (IInvalHandler* handler : collecting) {
    // The handler may have been detached and deleted, so the pointer is compared with the attached
    // ones before it is used.
    if (!IsHandlerAttached(part.db, handler)) continue;
    part.record.AddCookie(handler->GetID(), std::unique_ptr<IInvalCookie>(handler->EndCollectingInvals()));
  }
}

void UndoState::Close(Frame& frame, bool commit) {
  // Just the innermost frame can be closed; a call for any other frame does nothing.
  if (fFrames.empty() || fFrames.back().get() != &frame) return;
  std::unique_ptr<Frame> f = std::move(fFrames.back());
  // Popped before any cookie or handler runs, so a command they process nests in the parent and
  // not in this frame. The frame itself is destroyed on return, and the caller's reference with
  // it.
  fFrames.pop_back();
  if (f->sequence) {
    f->sequence->closedName = f->name;
    f->sequence->frame = nullptr;
  }

  // The cookies have to be in the records before a rollback replays them or a commit passes them
  // on.
  for (auto& part : f->dbs) EndCollections(*part);
  for (auto it = f->dbs.rbegin(); it != f->dbs.rend(); ++it) {
    DBFrame& part = **it;
    // The displaced recorder returns only if this frame's own is still installed; one that was set
    // since then is left alone.
    if (part.recorder && part.db->GetChangeRecorder() == part.recorder.get()) part.db->SetChangeRecorder(part.previous);
  }

  if (!commit) {
    for (auto it = f->dbs.rbegin(); it != f->dbs.rend(); ++it) {
      DBFrame& part = **it;
      auto& cookies = part.record.cookies;
      // PrepareUndo runs while the changes are still in place and Undo after they are reverted, so
      // a cookie can look at the data in both states.
      for (auto c = cookies.rbegin(); c != cookies.rend(); ++c) c->cookie->PrepareUndo();
      // No redo data is kept, because the record is thrown away with the frame.
      WithoutRecorder(part.db, [&] { RevertEntries(part.db, part.record.entries, false); });
      // Listeners were told of the change as it was made; the replay tells them it is gone again.
      for (auto c = cookies.rbegin(); c != cookies.rend(); ++c) c->cookie->Undo();
    }
    return;
  }

  Frame* parent = fFrames.empty() ? nullptr : fFrames.back().get();
  for (auto& part : f->dbs) {
    if (parent) {
      // Such changes stay in the database but do not join the parent's record, so a rollback or
      // undo of the parent does not revert them.
      if (f->undoability == ICommand::Undoability::kUndoNotRequired) continue;
      // The parent may have no part for this database yet. A sequence begun without a database
      // gathers one part for each database its commands changed.
      parent->Ensure(part->db).record.Append(std::move(part->record));
    } else {
      // An outermost frame that changed two databases leaves a separate step on each, and they are
      // undone independently.
      PushStep(part->db, std::move(part->record), f->undoability, f->name);
    }
  }
  // The first named child decides: after "Move" and then "Resize", the unnamed sequence is called
  // "Move". A name set explicitly is never replaced.
  if (parent && parent->kind == Frame::Kind::kSequence && !parent->nameFixed && parent->name.IsEmpty() &&
      !f->name.IsEmpty())
    parent->name = f->name;
}

void UndoState::PushStep(IDataBase* db, ChangeRecord&& record, ICommand::Undoability undoability, const QRString& name) {
  // Leaving here keeps the redo steps, so a command that changed nothing does not cost the user a
  // pending redo.
  if (record.IsEmpty()) return;
  DataBaseUndo& dbu = For(db);
  ChangeRecord taken = std::move(record);  // dropped at the end unless a step takes it
  if (!dbu.supported || undoability == ICommand::Undoability::kUndoNotRequired) return;
  // A new change makes the redo steps stale: their after-images no longer follow from the database.
  std::vector<UndoStep> staleRedo = std::move(dbu.redo);
  dbu.redo.clear();
  ++dbu.generation;
  if (undoability == ICommand::Undoability::kAutoUndo) {
    // There is no step to join, so the record is dropped; the redo steps are already gone by now.
    if (dbu.undo.empty()) return;
    dbu.undo.back().record.Append(std::move(taken));
    return;
  }
  UndoStep step;
  step.name = name;
  step.record = std::move(taken);
  // This is the last serial handed out. If the next one is 4, the step stores 3, and handlers
  // numbered 4 and up count as attached after it.
  step.handlerSerial = dbu.nextHandlerSerial - 1;
  dbu.undo.push_back(std::move(step));
}

// Answers 1 when the handler is, or already was, collecting for the innermost frame that records
// on this database, and 0 when its invalidations would lead to no undo.
int32 UndoState::StartCollecting(IDataBase* db, IInvalHandler* handler) {
  DataBaseUndo* dbu = Find(db);
  if (!dbu || !dbu->supported || !handler || !IsHandlerAttached(db, handler)) return 0;
  for (int32 i = int32(fFrames.size()) - 1; i >= 0; --i) {
    DBFrame* part = fFrames[size_t(i)]->Find(db);
    // Parts taken over from inner frames have no recorder, so the search goes on outwards.
    if (!part || !part->recorder) continue;
    // What a frame that needs no undo records is dropped, with every frame inside it.
    for (int32 j = i; j >= 0; --j)
      if (fFrames[size_t(j)]->undoability == ICommand::Undoability::kUndoNotRequired) return 0;
    // Listed once per frame part, so that collecting also ends once and yields a single cookie.
    if (std::find(part->collecting.begin(), part->collecting.end(), handler) == part->collecting.end())
      part->collecting.push_back(handler);
    return 1;
  }
  return 0;
}

ErrorCode UndoState::Undo(IDataBase* db) {
  // Steps describe the database between outermost frames, so none may be undone while a frame is
  // still recording.
  if (!db || IsOpen()) return kFailure;
  DataBaseUndo* dbu = Find(db);
  if (!dbu || dbu->undo.empty()) return kFailure;
  // The step leaves the stack before any callback runs, because callbacks can push, clear or
  // forget the stacks.
  UndoStep step = std::move(dbu->undo.back());
  dbu->undo.pop_back();
  // Remembered to notice interference: PushStep and Clear raise the counter when they change the
  // stacks, and the comparison below then fails.
  const uint64 generation = ++dbu->generation;

  auto& cookies = step.record.cookies;
  for (auto c = cookies.rbegin(); c != cookies.rend(); ++c) c->cookie->PrepareUndo();
  // Passing true stores the present state in the entries, which Redo needs later.
  WithoutRecorder(db, [&] { RevertEntries(db, step.record.entries, true); });
  for (auto c = cookies.rbegin(); c != cookies.rend(); ++c) c->cookie->Undo();
  InvalidateLateHandlers(*this, db, step.handlerSerial, &IInvalHandler::InvalidateAllForUndo);
  // A command processed by a listener during the replay made the step stale: it is dropped.
  if ((dbu = Find(db)) && dbu->generation == generation) dbu->redo.push_back(std::move(step));
  NotificationUtils::FlushLazyNotifications();
  return kSuccess;
}

// Mirrors Undo, but replays both the entries and the cookies oldest first.
ErrorCode UndoState::Redo(IDataBase* db) {
  if (!db || IsOpen()) return kFailure;
  DataBaseUndo* dbu = Find(db);
  if (!dbu || dbu->redo.empty()) return kFailure;
  UndoStep step = std::move(dbu->redo.back());
  dbu->redo.pop_back();
  const uint64 generation = ++dbu->generation;

  for (CookieSlot& c : step.record.cookies) c.cookie->PrepareRedo();
  WithoutRecorder(db, [&] { ReapplyEntries(db, step.record.entries); });
  for (CookieSlot& c : step.record.cookies) c.cookie->Redo();
  InvalidateLateHandlers(*this, db, step.handlerSerial, &IInvalHandler::InvalidateAllForRedo);
  // The step keeps its handler serial, so handlers attached since it was made still count as late
  // at the next undo.
  if ((dbu = Find(db)) && dbu->generation == generation) dbu->undo.push_back(std::move(step));
  NotificationUtils::FlushLazyNotifications();
  return kSuccess;
}

// Looked up afresh on each call. Null means there is no session or no registry on it, and callers
// then fail or do nothing.
UndoState* CurrentUndoState() {
  ISession* session = GetExecutionContextSession();
  if (!session) return nullptr;
  InterfacePtr<IUndoRegistry> registry(session, IUndoRegistry::kDefaultIID);
  return registry ? registry->GetState() : nullptr;
}

void ForgetDataBase(IDataBase* db) {
  // Without a session there is no undo state to clear, so the call does nothing.
  if (UndoState* state = CurrentUndoState()) state->Forget(db);
}

}  // namespace hostcommand
