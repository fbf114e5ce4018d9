// The text edit commands: one command class, one implementation that runs the edit with
// before-images and then notifies, as the document's edit commands do.
#include "text/TextCommands.h"

#include <functional>

#include "document/DocumentData.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/DocumentIDs.h"
#include "host/ISubject.h"
#include "host/InterfacePtr.h"
#include "host/TextIDs.h"
#include "kernel/Kernel.h"
#include "text/StoryComposition.h"
#include "text/StyleData.h"
#include "text/TextImplIDs.h"
#include "text/TextModelInternals.h"
#include "text/TextObjectData.h"

namespace hosttext {
namespace {

using hostdoc::PeekData;

// Runs text edits as undoable commands that all share one command class and differ only in the
// closure they carry. The public functions check their arguments, wrap the change in a lambda and
// hand it to RunTextEdit, which fills the command and processes it. Edits of a story's text or
// attributes pass through EditStory first, which rehearses the change on a copy, while the frame
// edits go to RunTextEdit directly. After the change has run, DoNotify tells the document's
// subject and asks for composition.
class TextEditCmd : public Command {
 public:
  using Command::Command;
  // Set by RunTextEdit before the command is processed; Do answers kFailure when it is empty.
  std::function<ErrorCode(TextEditCmd&)> fChange;
  std::vector<IID> fNotices;
  std::string fName;

 protected:
  void Do() override {
    ErrorCode e = fChange ? fChange(*this) : kFailure;
    if (e != kSuccess) ErrorUtils::QRSetGlobalErrorCode(e);
  }
  // Notices go out from the database's root object in the order of fNotices, with this command as
  // the changer, so observers can read its item list. Composition is scheduled once, after the
  // last notice. Without a target or a subject nothing is sent or scheduled.
  void DoNotify() override {
    IDataBase* db = GetTarget();
    if (!db) return;
    InterfacePtr<ISubject> subject(static_cast<ISubject*>(db->Instantiate(db->GetRootUID(), kSubjectIID)));
    if (!subject) return;
    for (IID protocol : fNotices) subject->Change(MessageID(protocol.Get()), protocol, static_cast<ICommand*>(this));
    ScheduleComposition();
  }
  QRString* CreateName() override { return fName.empty() ? nullptr : new QRString(std::string_view(fName)); }
};

// Frames whose UID is no longer valid are left out, and a story without fields gives an empty
// list.
UIDList FramesOf(IDataBase* db, UID story) {
  UIDList l(db);
  if (const StoryFields* f = StoryFieldsOf(db, story)) {
    for (UID fr : f->frames) {
      if (db->IsValidUID(fr)) l.Append(fr);
    }
  }
  return l;
}

ErrorCode RunTextEdit(IDataBase* db, const UIDList& items, const char* name, std::vector<IID> notices,
              std::function<ErrorCode(TextEditCmd&)> change) {
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kTextCommandBoss));
  if (!cmd) return kFailure;
  cmd->SetItemList(items);
  cmd->SetTarget(db);
  // The cast holds only because AddTextCommandDefinitions puts kTextEditCmdImpl behind kCommandIID
  // of this boss. The name, notices and change must be in place before ProcessCommand, since Do
  // and DoNotify read them.
  auto* edit = static_cast<TextEditCmd*>(cmd.get());
  edit->fName = name;
  edit->fNotices = std::move(notices);
  edit->fChange = std::move(change);
  return CmdUtils::ProcessCommand(cmd);
}

StoryData* StoryDataOf(const UIDRef& story) {
  return PeekData<StoryData>(story.GetDataBase(), story.GetUID(), kStoryDataIID);
}

// Tells the story's composition of the edit it just saw, so that only what it touched is composed again.
void Note(const UIDRef& story, const TextEdit& edit, uint64 before, uint64 after) {
  // The two generations tell the composition which state of the story the edit started from and
  // which it led to.
  InterfacePtr<IStoryComposition> c(QueryComposition(story.GetDataBase(), story.GetUID()));
  if (c) c->NoteEdit(edit, before, after);
}

// A text story edit: the change on a copy of the fields, refused when it breaks them, then made.
ErrorCode EditStory(const UIDRef& story, const char* name, bool* changesTouched,
                    const std::function<bool(StoryFields&, std::vector<UID>*)>& change, TextEdit edit) {
  StoryData* d = StoryDataOf(story);
  IDataBase* db = story.GetDataBase();
  if (!d) return kInvalidParameterError;
  // The change runs twice, here on the copy and again inside the command, so it must give the same
  // result from the same fields and keep no state between calls.
  StoryFields trial = d->Read();
  std::vector<UID> removed;
  if (!change(trial, &removed)) return kInvalidParameterError;
  // The rehearsal shows whether the tracked changes differ afterwards, which decides on the third
  // notice before the command exists.
  const bool lostChanges = trial.changes != d->Read().changes;
  if (changesTouched) *changesTouched = lostChanges;
  std::vector<IID> notices{kFrameTextChangedProtocol, kStoryListChangedProtocol};
  if (lostChanges) notices.push_back(kTrackedChangesProtocol);
  // Captured by value, so the closure owns its copies of the change, the edit and the story
  // reference.
  return RunTextEdit(db, FramesOf(db, story.GetUID()), name, notices, [=](TextEditCmd&) -> ErrorCode {
    StoryData* sd = StoryDataOf(story);
    if (!sd) return kFailure;
    // Read before the change runs, because the change works on these same fields.
    const uint64 before = sd->Read().generation;
    StoryFields& f = sd->Edit();
    std::vector<UID> gone;
    if (!change(f, &gone)) return kFailure;
    // What the deleted placeholders stood for goes too: footnotes and notes with their text, tables
    // with their cells and frames, variable instances, cross-reference sources.
    for (UID item : gone) {
      // The class decides which threads go, and it has to be asked while the object still exists.
      const ClassID cls = db->GetClass(item);
      if (cls == kFootnoteBoss || cls == kNoteBoss) {
        // A footnote or note owns one thread, number 0; a table owns one for each cell, numbered
        // by the cell's index.
        RemoveThread(f, item, 0);
      } else if (cls == kTableModelBoss) {
        if (auto* t = PeekData<TableData>(db, item, kTableDataIID)) {
          for (size_t i = 0; i < t->Read().cells.size(); ++i) {
            RemoveThread(f, item, uint32(i));
            db->DeleteUID(t->Read().cells[i].text);
          }
          for (UID fr : t->Read().frames) db->DeleteUID(fr);
        }
      }
      // The object goes last, since a table's cells and frames are read from its own data above.
      db->DeleteUID(item);
    }
    // Taken after the owned threads are removed, so it is the generation the whole edit ends with.
    const uint64 after = f.generation;
    if (!f.Check().empty()) return kFailure;
    // One edited range cannot describe threads that vanished with their owners, so the edit is
    // noted only when no object was removed.
    if (gone.empty()) Note(story, edit, before, after);
    return kSuccess;
  });
}

// False as well for a UID that carries no style data.
bool StyleOfKind(IDataBase* db, UID style, StyleKind kind) {
  auto* s = PeekData<StyleData>(db, style, kStyleDataIID);
  return s && s->Read().kind == int32(kind);
}

}  // namespace

ErrorCode InsertStoryText(const UIDRef& story, int32 at, std::u16string_view text) {
  // The closure keeps its own string, as the view's characters belong to the caller. Lengths count
  // UTF-16 units, so a surrogate pair inserted at 12 is noted as 2 units at 12.
  const std::u16string copy(text);
  return EditStory(
      story, "Typing", nullptr, [=](StoryFields& f, std::vector<UID>*) { return InsertText(f, at, copy); },
      {TextEdit::Kind::kInserted, at, int32(text.size())});
}

ErrorCode DeleteStoryText(const UIDRef& story, int32 start, int32 length) {
  return EditStory(
      story, "Delete", nullptr,
      [=](StoryFields& f, std::vector<UID>* removed) { return DeleteText(f, start, length, removed); },
      {TextEdit::Kind::kDeleted, start, length});
}

ErrorCode ApplyCharacterAttributes(const UIDRef& story, int32 start, int32 length, const AttrSet& attributes,
                                   std::optional<UID> style) {
  if (style && !StyleOfKind(story.GetDataBase(), *style, StyleKind::kCharacter)) return kInvalidParameterError;
  return EditStory(
      story, style ? "Apply Character Style" : "Character Attributes", nullptr,
      [=](StoryFields& f, std::vector<UID>*) {
        // The pointer leads into the optional held by the closure, and is null when no style was
        // asked for.
        return hosttext::ApplyCharacterAttributes(f, start, length, attributes, style ? &*style : nullptr);
      },
      {TextEdit::Kind::kAttributesChanged, start, length});
}

ErrorCode ApplyParagraphAttributes(const UIDRef& story, int32 start, int32 length, const AttrSet& attributes,
                                   std::optional<UID> style) {
  if (style && !StyleOfKind(story.GetDataBase(), *style, StyleKind::kParagraph)) return kInvalidParameterError;
  const StoryFields* f0 = StoryFieldsOf(story.GetDataBase(), story.GetUID());
  if (!f0) return kInvalidParameterError;
  // The whole paragraphs the range touches are set again.
  int32 first = 0, last = 0;
  const int32 pf = f0->ParaIndexAt(start, &first);
  // The last character touched picks the last paragraph: start 10 with length 5 gives 14. With
  // length 0 the max keeps it at 10 instead of 9.
  const int32 pl = f0->ParaIndexAt(std::max(start, start + length - 1), &last);
  if (pf < 0 || pl < 0) return kInvalidParameterError;
  // With paragraphs at 0 (length 8) and 8 (length 12), a range of 6 from 5 touches both, and the
  // span is 8 + 12 - 0 = 20.
  const int32 span = last + f0->paras[size_t(pl)].length - first;
  return EditStory(
      story, style ? "Apply Paragraph Style" : "Paragraph Attributes", nullptr,
      [=](StoryFields& f, std::vector<UID>*) {
        return hosttext::ApplyParagraphAttributes(f, start, length, attributes, style ? &*style : nullptr);
      },
      {TextEdit::Kind::kAttributesChanged, first, span});
}

ErrorCode SetTextFrameStory(const UIDRef& frame, UID story, int32 place) {
  IDataBase* db = frame.GetDataBase();
  auto* item = PeekData<hostdoc::ItemData>(db, frame.GetUID(), hostdoc::kItemDataIID);
  if (!item || !PeekData<TextFrameData>(db, frame.GetUID(), kTextFrameDataIID)) return kInvalidParameterError;
  // An invalid UID passes, as it means the frame is to show no story; a valid one must carry story
  // data.
  if (story.IsValid() && !StoryDataOf(UIDRef(db, story))) return kInvalidParameterError;
  UIDList items(db);
  items.Append(frame.GetUID());
  return RunTextEdit(db, items, "Thread Text Frame", {kFrameTextChangedProtocol, kStoryListChangedProtocol},
                     [=](TextEditCmd&) -> ErrorCode {
                       auto* it = PeekData<hostdoc::ItemData>(db, frame.GetUID(), hostdoc::kItemDataIID);
                       const UID old = it->Read().story;
                       if (StoryData* od = StoryDataOf(UIDRef(db, old))) {
                         auto& f = od->Edit();
                         // Taking the frame out comes before putting it in, so within one story
                         // `place` counts the remaining frames: moving A to place 2 of A, B, C
                         // gives B, C, A.
                         std::erase(f.frames, frame.GetUID());
                         f.generation = NextGeneration();
                       }
                       it->Edit().story = story;
                       if (StoryData* nd = StoryDataOf(UIDRef(db, story))) {
                         auto& f = nd->Edit();
                         // Clamped at both ends: -1 becomes 0, and 9 among three frames becomes 3.
                         const size_t at = std::min(size_t(std::max(place, 0)), f.frames.size());
                         f.frames.insert(f.frames.begin() + std::ptrdiff_t(at), frame.GetUID());
                         f.generation = NextGeneration();
                       }
                       return kSuccess;
                     });
}

ErrorCode SetTextFrameColumns(const UIDRef& frame, int32 columns, double gutter) {
  IDataBase* db = frame.GetDataBase();
  auto* tf = PeekData<TextFrameData>(db, frame.GetUID(), kTextFrameDataIID);
  // Written as a negated range so that a NaN gutter is refused too.
  if (!tf || columns < 1 || columns > 40 || !(gutter >= 0 && gutter <= 1440)) return kInvalidParameterError;
  UIDList items(db);
  items.Append(frame.GetUID());
  return RunTextEdit(db, items, "Text Frame Options", {kFrameTextChangedProtocol}, [=](TextEditCmd&) -> ErrorCode {
    auto* d = PeekData<TextFrameData>(db, frame.GetUID(), kTextFrameDataIID);
    auto& f = d->Edit();
    f.columns = columns, f.gutter = gutter;
    if (!PeekData<TextPartData>(db, f.content, kTextPartDataIID)) return kFailure;
    // The content's children are the frame's columns: the list here is the one they are.
    while (int32(f.columnUIDs.size()) > columns) {
      // Columns leave from the end, so those that stay keep their index: going from 3 to 1 removes
      // column 2, then column 1.
      const UID col = f.columnUIDs.back();
      f.columnUIDs.pop_back();
      db->DeleteUID(col);
    }
    while (int32(f.columnUIDs.size()) < columns) {
      const UID col = db->NewUID(kTextColumnBoss);
      auto& pf = PeekData<TextPartData>(db, col, kTextPartDataIID)->Init();
      // The index is the list's size before the append, so going from 2 to 4 columns gives the new
      // ones 2 and 3.
      pf.frame = frame.GetUID(), pf.column = int32(f.columnUIDs.size());
      f.columnUIDs.push_back(col);
    }
    return kSuccess;
  });
}

void AddTextCommandDefinitions(hostkernel::DefinitionSet& set) {
  set.implementations.push_back(hostkernel::MakeHostImplementation<TextEditCmd>(kTextEditCmdImpl, "kTextEditCmdImpl"));
  set.classes.push_back({kTextCommandBoss, "kTextCommandBoss", {}, {{kCommandIID, kTextEditCmdImpl}}});
}

}  // namespace hosttext
