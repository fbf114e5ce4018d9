// The content observer of an opened document: which objects each kind of edit invalidates, and that
// undo and redo replay the same invalidations.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "LiveTestSupport.h"
#include "document/DocumentCommands.h"
#include "document/DocumentFile.h"
#include "document/DocumentModel.h"
#include "engine/PreflightContentObserver.h"
#include "host/CmdUtils.h"
#include "host/DocumentIDs.h"
#include "host/ICommand.h"
#include "host/IDocument.h"
#include "host/ILayerList.h"
#include "host/IMasterSpreadList.h"
#include "host/IObserver.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/ISubject.h"
#include "link/LinkModel.h"
#include "placed/ColorSettingsChanges.h"

namespace {

using livetest::Record;

// Keeps the UIDs in the order given, without sorting or removing repeats. The several-spreads test
// relies on this when it passes items in an order that differs from the expected result.
UIDList Items(IDataBase* db, std::initializer_list<UID> uids) {
  UIDList list(db);
  for (UID uid : uids) list.Append(uid);
  return list;
}

// Every test gets its own session with the model document open. An edit or notification goes
// through the document's content observer into Record().invalidated, which Invalidated() turns
// into readable names. The members are public because the lambdas in the EditCase table, which
// stand outside the class, reach them through a fixture reference.
class PreflightContentObserverTest : public ::testing::Test {
 public:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body but still run TearDown, which then
    // resets an fDoc that was never filled.
    ASSERT_EQ(fSession.problem(), "");
    IDocument* raw = nullptr;
    const hostdoc::DocStatus st =
        hostdoc::OpenDocument(livetest::ModelDocument(), hostdoc::OpenMode::kNormal, &raw);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
    InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
    for (int32 i = 0; i < spreads->GetSpreadCount(); ++i) fSpreads.push_back(spreads->GetNthSpreadUID(i));
    InterfacePtr<IMasterSpreadList> masters(fDoc, kMasterSpreadListIID);
    fMaster = masters->GetNthMasterSpreadUID(0);
    // The art layer and rectangle come from index 1, the second spread, so an edit of fRect is
    // expected as "spread 1". The model document must therefore have at least two spreads, with an
    // item on the first layer of the second one and of the first master.
    fArtLayer = FirstSpreadLayer(fSpreads[1]);
    fRect = FirstChild(fArtLayer);
    fMasterRect = FirstChild(FirstSpreadLayer(fMaster));
    // Drops whatever opening the document recorded, so the first Invalidated() of a test covers
    // only that test's own edits.
    Record().invalidated.clear();
  }
  void TearDown() override {
    // The document pointer is let go before the documents are closed. The session itself is a
    // member and outlives this call.
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }

  // Accepts ordinary and master spreads: an object that answers kSpreadIID is asked for its layer
  // list, any other for its first child. An ordinary spread must have at least one layer, since
  // index 0 is read directly.
  UID FirstSpreadLayer(UID spread) {
    InterfacePtr<ISpread> s(static_cast<ISpread*>(fDB->Instantiate(spread, kSpreadIID)));
    if (s) return s->GetSpreadLayers()[0];
    // A master spread lists its layers as its children.
    InterfacePtr<IRelatedObjects> r(
        static_cast<IRelatedObjects*>(fDB->Instantiate(spread, kRelatedObjectsIID)));
    return r ? r->GetChildUID(0) : kInvalidUID;
  }
  // Gives kInvalidUID when the parent has no related-objects interface. For a parent without
  // children the result is whatever GetChildUID(0) returns.
  UID FirstChild(UID parent) {
    InterfacePtr<IRelatedObjects> r(
        static_cast<IRelatedObjects*>(fDB->Instantiate(parent, kRelatedObjectsIID)));
    return r ? r->GetChildUID(0) : kInvalidUID;
  }

  // "document", "story list", "tracked changes" or "spread <index>", in the order invalidated.
  std::vector<std::string> Invalidated() {
    // Reading also empties the record, so each call reports only what was invalidated since the
    // previous call. That is how the tests tell the edit, the undo and the redo apart; a second
    // call straight after the first returns an empty list.
    std::vector<std::string> names;
    for (const PreflightObjectID& id : Record().invalidated) {
      // A non-fatal check, so one wrong document number is reported and the remaining objects are
      // still named.
      EXPECT_EQ(id.GetDocumentID(), 1u);
      uint32 word = 0;
      // The instance data is read as a 4-byte UID, and memcpy avoids assuming that the bytes are
      // aligned. With any other size the word stays 0, so the object is not mistaken for one with
      // a known UID.
      if (id.GetInstanceDataSize() == 4) std::memcpy(&word, id.GetInstanceData(), 4);
      // The document and its story list both carry the root UID as instance data, so the class ID
      // tells them apart. The right class with a different UID matches neither branch and ends up
      // as "other" with its class number.
      if (id.GetClassID() == kOTDocument && word == fDB->GetRootUID().Get())
        names.push_back("document");
      else if (id.GetClassID() == kOTStoryList && word == fDB->GetRootUID().Get())
        names.push_back("story list");
      else if (id.GetClassID() == kOTTrackedChange)
        names.push_back("tracked changes");
      else if (id.GetClassID() == kOTSpread) {
        // The question mark stays when the UID belongs to none of the spreads listed in SetUp, so
        // a comparison then fails with a visible name instead of losing the entry.
        std::string name = "spread ?";
        for (size_t i = 0; i < fSpreads.size(); ++i)
          if (fSpreads[i].Get() == word) name = "spread " + std::to_string(i);
        names.push_back(name);
      } else {
        names.push_back("other " + std::to_string(id.GetClassID().Get()));
      }
    }
    Record().invalidated.clear();
    return names;
  }

  qdoc::Item Oval() {
    qdoc::Item spec;
    spec.kind = qdoc::ItemKind::kOval;
    spec.bounds = {0, 0, 20, 20};
    return spec;
  }

  // Declared first so that it is destroyed last: members go in reverse order, and fDoc must not
  // outlive the session it came from.
  livetest::LiveTestSession fSession;
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  std::vector<UID> fSpreads;
  UID fMaster, fArtLayer, fRect, fMasterRect;
};

// One row of the edit table. The edit runs on the fixture after SetUp, and the same expected list
// is used three times: after the edit, after undo and after redo.
struct EditCase {
  const char* name;
  std::function<ErrorCode(PreflightContentObserverTest&)> edit;
  std::vector<std::string> invalidated;
};

// A separate suite for the table: gtest does not allow TEST_F and TEST_P in one suite, and
// deriving keeps the same SetUp for both.
class PreflightContentObserverEditTest : public PreflightContentObserverTest,
                                         public ::testing::WithParamInterface<EditCase> {};

TEST_P(PreflightContentObserverEditTest, InvalidatesWhatTheEditTouchedAndReplaysItOnUndoAndRedo) {
  // Each host edit invalidates the spread of the items it changed, or the whole document when it
  // changes what every page shows; undo and then redo hand the processes the same objects again.
  const EditCase& c = GetParam();
  // Fatal on purpose: after a failed edit the undo below would have no step of this case to take
  // back.
  ASSERT_EQ(c.edit(*this), kSuccess) << c.name;
  EXPECT_EQ(Invalidated(), c.invalidated) << c.name << " (edit)";
  // Undo takes back one step, so each edit in the table has to be exactly one undoable step. If an
  // edit made two, only the second would be replayed here.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), c.invalidated) << c.name << " (undo)";
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), c.invalidated) << c.name << " (redo)";
}

using T = PreflightContentObserverTest;
// The lists are compared whole, so a repeated or additional object fails too: {"spread 1", "spread
// 1"} does not equal kSpread1.
const std::vector<std::string> kSpread1{"spread 1"};
const std::vector<std::string> kDocument{"document"};

INSTANTIATE_TEST_SUITE_P(
    Edits, PreflightContentObserverEditTest,
    ::testing::Values(
        EditCase{"move", [](T& t) { return hostdoc::MoveItems(Items(t.fDB, {t.fRect}), 5, 5); }, kSpread1},
        EditCase{"resize",
                 [](T& t) { return hostdoc::ResizeItem(UIDRef(t.fDB, t.fRect), QRRect(0, 0, 30, 30)); },
                 kSpread1},
        EditCase{"refill", [](T& t) { return hostdoc::SetFill(UIDRef(t.fDB, t.fRect), kInvalidUID, 100); },
                 kSpread1},
        EditCase{"add",
                 [](T& t) {
                   // The new item's UID is not used afterwards; the expected spread follows from
                   // the layer it is added to, fArtLayer on spread 1.
                   UID made;
                   return hostdoc::NewPageItem(UIDRef(t.fDB, t.fArtLayer), t.Oval(), &made);
                 },
                 kSpread1},
        EditCase{"delete", [](T& t) { return hostdoc::DeletePageItem(UIDRef(t.fDB, t.fRect)); }, kSpread1},
        EditCase{"relink",
                 [](T& t) {
                   // A document without links returns kFailure, which stops the test at its first
                   // assertion instead of indexing an empty list.
                   const std::vector<UID> links = hostlink::ListTopLevelLinks(t.fDB);
                   return links.empty()
                              ? kFailure
                              : hostdoc::Relink(UIDRef(t.fDB, links[0]), URI("https://example.org/a.png"));
                 },
                 kDocument},
        EditCase{"page size", [](T& t) { return hostdoc::SetPageSize(t.fDB, QRPageSize(800, 600)); },
                 kDocument},
        EditCase{"layer visibility",
                 [](T& t) {
                   // This layer comes from the document's own layer list, unlike fArtLayer, which
                   // belongs to one spread. Hiding it is therefore expected to invalidate the
                   // document and not a single spread.
                   InterfacePtr<ILayerList> layers(t.fDoc, kLayerListIID);
                   return hostdoc::SetLayerVisible(UIDRef(t.fDB, layers->GetNthLayerUID(0)), false);
                 },
                 kDocument},
        EditCase{"move on the master spread",
                 [](T& t) { return hostdoc::MoveItems(Items(t.fDB, {t.fMasterRect}), 5, 5); }, kDocument},
        EditCase{"move on a master and a spread",
                 [](T& t) {
                   // fRect alone would give "spread 1" and fMasterRect alone "document". Together
                   // only "document" is expected, with no separate entry for the spread.
                   return hostdoc::MoveItems(Items(t.fDB, {t.fRect, t.fMasterRect}), 5, 5);
                 },
                 kDocument}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      // gtest accepts only letters, digits and underscores in a parameter name, and names must be
      // unique. "page size" becomes "page_size"; two cases that differ only in punctuation would
      // collide. The cast is needed because isalnum is undefined for negative char values.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(PreflightContentObserverTest, ItemsOnSeveralSpreadsInvalidateEachSpreadOnceInUIDOrder) {
  // A move of items on two spreads invalidates both spread objects, each once, in ascending UID order.
  UID onFirst;
  // Gives the first spread an item of its own. The next oval goes on the second spread beside
  // fRect, so the move below has two items sharing a spread.
  ASSERT_EQ(hostdoc::NewPageItem(UIDRef(fDB, FirstSpreadLayer(fSpreads[0])), Oval(), &onFirst), kSuccess);
  UID second;
  ASSERT_EQ(hostdoc::NewPageItem(UIDRef(fDB, fArtLayer), Oval(), &second), kSuccess);
  // Discards the entries from the two additions, leaving only the move to be compared.
  Record().invalidated.clear();
  // The items lie on spreads 1, 0 and 1 in this order. Without merging there would be three
  // entries, and order of first appearance would give 1 before 0, whatever the UIDs are.
  ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {second, onFirst, fRect}), 1, 1), kSuccess);
  // Spread position and UID order need not agree, so the expected order is worked out from the
  // UIDs themselves.
  const std::vector<std::string> expected = fSpreads[0] < fSpreads[1]
                                                ? std::vector<std::string>{"spread 0", "spread 1"}
                                                : std::vector<std::string>{"spread 1", "spread 0"};
  EXPECT_EQ(Invalidated(), expected);
}

TEST_F(PreflightContentObserverTest, OneStepRecordsEachObjectOnceAndAWholeDocumentReplacesTheRest) {
  // Within one undoable step the same spread is recorded once; once the whole document is
  // invalidated, the step replays only the document.
  {
    // The sequence joins the edits of this block into one undoable step and ends with the closing
    // brace. The Undo below must stay outside the block to take back the finished step.
    CmdUtils::AutoUndoSequencePtr seq(fDB);
    ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
    ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
  }
  // Live edits are reported one by one, so two moves give two entries; only the recorded step
  // merges them, as the single entry after undo shows. The outer parentheses keep the macro from
  // splitting the braced list at its comma.
  EXPECT_EQ(Invalidated(), (std::vector<std::string>{"spread 1", "spread 1"}));
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), kSpread1);

  {
    CmdUtils::AutoUndoSequencePtr seq(fDB);
    ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
    ASSERT_EQ(hostdoc::SetPageSize(fDB, QRPageSize(800, 600)), kSuccess);
    // This move comes after the step already holds the whole document. It is still reported live
    // as the third entry, but adds nothing to what undo and redo replay.
    ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
  }
  EXPECT_EQ(Invalidated(), (std::vector<std::string>{"spread 1", "document", "spread 1"}));
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), kDocument);
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), kDocument);
}

// Undo runs while there is still no process and redo runs after one is back, so the same recorded
// step is replayed once in each state.
TEST_F(PreflightContentObserverTest, AnEditWithoutAProcessIsRecordedForALaterUndo) {
  // Without a process nothing reaches the processes, but the step still records its spread; once the
  // document has a process again, undo replays it, and without one replay does nothing.
  Record().hasProcess = false;
  ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{});
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{});
  // Switched between undo and redo: the redo then delivers the spread that was recorded while no
  // process existed.
  Record().hasProcess = true;
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), kSpread1);
}

// Protocol and change ID are separate because either can decide the outcome. Under protocol 15873,
// change 16074 invalidates the document while 16075 invalidates nothing.
struct NotificationCase {
  const char* name;
  IID protocol;
  ChangeID change;
  enum Where { kDocumentSubject, kSessionSubject } where;
  std::vector<std::string> invalidated;
};

class PreflightContentObserverNotificationTest : public PreflightContentObserverTest,
                                                 public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(PreflightContentObserverNotificationTest, ReactsByProtocol) {
  // Notifications without a command: story and section changes, fonts, tracked changes, colour
  // settings, geometry of the subject itself, and a protocol the observer does not follow.
  const NotificationCase& c = GetParam();
  // Font changes are sent from the session's subject, the other cases from the document's. Both
  // arms build the same pointer type, as the conditional operator needs.
  InterfacePtr<ISubject> subject = c.where == NotificationCase::kDocumentSubject
                                       ? InterfacePtr<ISubject>(fDoc, kSubjectIID)
                                       : InterfacePtr<ISubject>(GetExecutionContextSession(), kSubjectIID);
  ASSERT_TRUE(subject);
  // The null last argument means that no command or item comes with the notification, so the
  // reaction can rest only on protocol, change ID and subject.
  subject->Change(c.change, c.protocol, nullptr);
  EXPECT_EQ(Invalidated(), c.invalidated) << c.name;
}

// Section and master changes expect two objects in a fixed order, the document before the story
// list. The empty lists are checks as well: those notifications must leave the record untouched.
INSTANTIATE_TEST_SUITE_P(
    Protocols, PreflightContentObserverNotificationTest,
    ::testing::Values(
        NotificationCase{
            "stories", IID{568}, ChangeID{568}, NotificationCase::kDocumentSubject, {"story list"}},
        NotificationCase{"sections",
                         IID{19458},
                         ChangeID{1},
                         NotificationCase::kDocumentSubject,
                         {"document", "story list"}},
        NotificationCase{"masters",
                         IID{5121},
                         ChangeID{1},
                         NotificationCase::kDocumentSubject,
                         {"document", "story list"}},
        NotificationCase{
            "fonts changed", IID{15873}, ChangeID{16074}, NotificationCase::kSessionSubject, {"document"}},
        NotificationCase{
            "other font change", IID{15873}, ChangeID{16075}, NotificationCase::kSessionSubject, {}},
        NotificationCase{"tracked changes",
                         IID{42026},
                         ChangeID{1},
                         NotificationCase::kDocumentSubject,
                         {"tracked changes"}},
        NotificationCase{"colour settings, no change recorded",
                         IID{31753},
                         ChangeID{1},
                         NotificationCase::kDocumentSubject,
                         {}},
        NotificationCase{"geometry of the document itself",
                         IID{4108},
                         ChangeID{1},
                         NotificationCase::kDocumentSubject,
                         {}},
        NotificationCase{"unfollowed", IID{4242}, ChangeID{1}, NotificationCase::kDocumentSubject, {}}),
    [](const ::testing::TestParamInfo<NotificationCase>& info) {
      // The same rule as for the edit cases: "colour settings, no change recorded" becomes
      // "colour_settings__no_change_recorded", with one underscore each for the comma and the
      // space.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(PreflightContentObserverTest, AnItemNamedByItsUIDInvalidatesItsSpread) {
  // The plug-in's own item notification carries the item's UID, not a command.
  InterfacePtr<ISubject> subject(fDoc, kSubjectIID);
  // The notification passes this variable's address, so it has to live until Change returns. The
  // sender is the document, so "spread 1" can only be found through the UID passed along.
  UID item = fRect;
  subject->Change(ChangeID{80481}, IID{80481}, &item);
  EXPECT_EQ(Invalidated(), kSpread1);
}

TEST_F(PreflightContentObserverTest, GeometryChangesIgnoreTheCommandsItems) {
  // On protocol 4108 the subject is the changed object; a command naming an item does not count.
  InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(kMoveItemCmdBoss));
  ASSERT_TRUE(cmd);
  cmd->SetItemList(Items(fDB, {fRect}));
  InterfacePtr<ISubject> subject(fDoc, kSubjectIID);
  subject->Change(ChangeID{4108}, IID{4108}, cmd.get());
  EXPECT_EQ(Invalidated(), std::vector<std::string>{});
  // The counter-check: the same command and subject under protocol 11295 do yield the item's
  // spread. The empty result above therefore comes from the protocol and not from an unusable
  // command.
  subject->Change(ChangeID{11295}, IID{11295}, cmd.get());
  EXPECT_EQ(Invalidated(), kSpread1);
}

TEST_F(PreflightContentObserverTest, ColourSettingsChangesInvalidateTheWholeDocument) {
  // A working profile set on the document (an undoable step, protocol 31753 on the document) and
  // colour management turned off and on for the session (31753 on the session workspace) each
  // invalidate the whole document; undo and redo of the profile replay it.
  ASSERT_EQ(hostplaced::SetWorkingProfile(fDB, hostplaced::WorkingSpace::kCMYK, "press.icc"), kSuccess);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{"document"});
  EXPECT_EQ(hostplaced::DescribeWorkingProfiles(fDB).cmyk, "press.icc");
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{"document"});
  EXPECT_EQ(hostplaced::DescribeWorkingProfiles(fDB).cmyk, "");
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{"document"});

  hostplaced::SetColorManagementOff(true);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{"document"});
  // Setting the value it already has must stay silent: the invalidation follows from a change of
  // the setting, not from the call.
  hostplaced::SetColorManagementOff(true);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{}) << "nothing changed";
  hostplaced::SetColorManagementOff(false);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{"document"});
}

TEST_F(PreflightContentObserverTest, DetachedObserverHearsNothingAndKeepsReplaying) {
  // After the observer detaches, edits invalidate nothing; a step recorded before still replays.
  ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
  EXPECT_EQ(Invalidated(), kSpread1);
  InterfacePtr<IObserver> observer(fDoc, kPreflightContentObserverIID);
  ASSERT_TRUE(observer);
  // From here on the observer hears no edits, so the next move becomes an undoable step with no
  // invalidation recorded in it.
  observer->AutoDetach();
  ASSERT_EQ(hostdoc::MoveItems(Items(fDB, {fRect}), 1, 1), kSuccess);
  EXPECT_EQ(Invalidated(), std::vector<std::string>{});
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);  // the unheard move
  EXPECT_EQ(Invalidated(), std::vector<std::string>{});
  // Steps are undone newest first, so this second undo reaches the move made before detaching. Its
  // spread is replayed although the observer is still detached, because the replay comes from the
  // step and not from the observer.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(Invalidated(), kSpread1);
  // Attaches the observer again before TearDown closes the document.
  observer->AutoAttach();
}

}  // namespace

// ---- the item notification without its UID ---------------------------------------------------------

namespace itemsubject {

// These IDs mean something only in a session built with Definitions() below, and must not clash
// with IDs that the session registers itself.
constexpr ImplementationID kFakeRelatedImpl{0x7F000901};
constexpr ClassID kNotifyingItemBoss{0x7F000910};
// The spread the fake item says it lies on.
UID gSpread;

// An item that sends its own notifications: a subject whose boss names its spread.
class FakeRelated : public CQRUnknown<IRelatedObjects> {
 public:
  using CQRUnknown::CQRUnknown;
  // The leading :: selects the global function; an unqualified call would find this member
  // instead.
  UID GetUID() const override { return ::GetUID(this); }
  UID GetParentUID() const override { return kInvalidUID; }
  IQRUnknown* QueryParent(IID) const override { return nullptr; }
  int32 GetChildCount() const override { return 0; }
  UID GetChildUID(int32) const override { return kInvalidUID; }
  IQRUnknown* QueryChild(int32, IID) const override { return nullptr; }
  // The only answer here that leads to a spread: parent, children and layer are all empty. It is
  // read at call time, so the test can set gSpread after the session has been built.
  UID GetSpreadUID() const override { return gSpread; }
  UID GetLayerUID() const override { return kInvalidUID; }
  IQRUnknown* QueryDrawingOwner(IID) const override { return nullptr; }
  UIDList GetDescendants(IID, int32) const override { return UIDList(); }
};

// Pairs the host's own subject implementation with FakeRelated in one class, so that an object
// created from it can both send notifications and name its spread. The result has to be given to
// the session's constructor.
hostkernel::DefinitionSet Definitions() {
  hostkernel::DefinitionSet set;
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<FakeRelated>(kFakeRelatedImpl, "FakeRelated"));
  set.classes.push_back({kNotifyingItemBoss,
                         "kNotifyingItemBoss",
                         {},
                         {{kSubjectIID, kSubjectImpl}, {kRelatedObjectsIID, kFakeRelatedImpl}}});
  return set;
}

}  // namespace itemsubject

// Works without the fixture because its session needs the additional class definitions. The setup
// and clean-up of the fixture are therefore repeated by hand.
TEST(PreflightContentObserverItemTest, AnItemNotificationWithoutItsUIDTakesTheSubject) {
  // Protocol 80481 names the changed item by its UID; without one, the subject that sent it is the
  // changed item, as for the other item protocols.
  livetest::LiveTestSession session(itemsubject::Definitions());
  ASSERT_EQ(session.problem(), "");
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(livetest::ModelDocument(), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = doc->GetDocDataBase();
  InterfacePtr<ISpreadList> spreads(doc, kSpreadListIID);
  // Has to be set before Update runs, since the fake item reports this value as its spread.
  itemsubject::gSpread = spreads->GetNthSpreadUID(1);
  InterfacePtr<ISubject> item(
      static_cast<ISubject*>(CreateObject(db, itemsubject::kNotifyingItemBoss, kSubjectIID)));
  ASSERT_TRUE(item);
  InterfacePtr<IObserver> observer(doc, kPreflightContentObserverIID);
  ASSERT_TRUE(observer);
  // Clears what opening the document and creating the item may have recorded, so that the count of
  // one below belongs to Update alone.
  Record().invalidated.clear();
  // Calls the observer directly, so the new item need not be among the subjects it is attached to.
  // The item is the subject and the last argument is null, leaving the subject as the only lead to
  // a spread.
  observer->Update(ChangeID{80481}, item, IID{80481}, nullptr);
  // Fatal, because the lines below read element 0.
  ASSERT_EQ(Record().invalidated.size(), 1u);
  EXPECT_EQ(Record().invalidated[0].GetClassID(), kOTSpread);
  uint32 word = 0;
  std::memcpy(&word, Record().invalidated[0].GetInstanceData(), 4);
  EXPECT_EQ(word, itemsubject::gSpread.Get());
  // The order matches the fixture's TearDown: the item and document pointers are dropped before
  // the documents are closed.
  item.reset();
  doc.reset();
  hostdoc::CloseAllDocuments();
}
