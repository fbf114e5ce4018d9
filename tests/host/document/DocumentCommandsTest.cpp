// Each edit command changes the document, tells its protocol, and undoes and redoes.
#include <gtest/gtest.h>

#include "Recording.h"
#include "document/DocumentCommands.h"
#include "document/DocumentData.h"
#include "document/DocumentModel.h"
#include "host/CmdUtils.h"
#include "host/IDocItemList.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IDocumentPrefs.h"
#include "host/IGeometry.h"
#include "host/IGraphicStyle.h"
#include "host/ILayerList.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IRelatedObjects.h"
#include "host/ISpread.h"
#include "host/ISpreadList.h"
#include "host/ISubject.h"
#include "host/ISwatchList.h"
#include "host/Session.h"
#include "link/LinkModel.h"

namespace {

using doctest::Log;
using doctest::Whats;

// Runs the edit commands against the model.qdoc fixture and checks the document, the recorded
// notifications, and undo and redo. SetUp opens the file, hangs one recording observer on the
// document's and the workspace's subjects, and looks up the second spread, its first layer and
// that layer's first two children. Each test then issues commands through hostdoc and compares
// Whats() and Log() with what it expects. Undo steps belong to fDB, so a test has to count its own
// commands to know which one the next Undo takes back.
class DocumentCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The recorders' definitions go in while start-up is still open, which is why fSession is
    // built with kLeaveOpen. FinishStartup comes next, and the document is opened only after it.
    ASSERT_TRUE(doctest::DefineRecorders().ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(
        QLFile(std::string(QUILL_TEST_DIR) + "/fixtures/model.qdoc"), hostdoc::OpenMode::kNormal, &raw);
    ASSERT_TRUE(st.ok()) << st.message;
    fDoc.reset(raw);
    fDB = fDoc->GetDocDataBase();
    // The downcast holds only because the implementation behind kObserverIID on this boss is a
    // RecordingObserver. A boss with another observer there would make it undefined behaviour.
    fObserver.reset(static_cast<doctest::RecordingObserver*>(
        static_cast<IObserver*>(CreateObject(doctest::kRecordingObserverBoss, kObserverIID))));
    fDocSubject = InterfacePtr<ISubject>(fDoc, kSubjectIID);
    fWsSubject.reset(hostdoc::QueryDocWorkspaceInterface<ISubject>(fDB));
    // TearDown repeats this list to unwatch, so a protocol added here must be added there too.
    for (IID p : {hostdoc::kItemMovedProtocol, hostdoc::kItemResizedProtocol, hostdoc::kItemPaintProtocol,
                  hostdoc::kItemAddedProtocol, hostdoc::kItemDeletedProtocol, hostdoc::kSpreadListProtocol,
                  hostdoc::kPageListProtocol, hostdoc::kLinkResourceProtocol, hostdoc::kLayerListProtocol}) {
      fObserver->Watch(fDocSubject, p);
    }
    // Page size and bleed are announced on the workspace's subject, not the document's, so this
    // protocol needs a watch of its own.
    fObserver->Watch(fWsSubject, hostdoc::kDocumentPrefsProtocol);
    InterfacePtr<ISpreadList> spreads(fDoc, kSpreadListIID);
    // Index 1 is the two-page spread. The spreads before and after it have one page each, so its
    // pages are numbers 1 and 2 of the document's list, counting from 0.
    fSpread = spreads->GetNthSpreadUID(1);
    InterfacePtr<ISpread> spread(static_cast<ISpread*>(fDB->Instantiate(fSpread, kSpreadIID)));
    fArtLayer = spread->GetSpreadLayers()[0];
    InterfacePtr<IRelatedObjects> layer(
        static_cast<IRelatedObjects*>(fDB->Instantiate(fArtLayer, kRelatedObjectsIID)));
    fRect = layer->GetChildUID(0);
    fGroup = layer->GetChildUID(1);
    // Tests compare the whole log, so it has to start empty at their first command.
    Log().clear();
  }
  // GoogleTest calls TearDown even when an ASSERT in SetUp failed, so the observer may not exist
  // yet.
  void TearDown() override {
    if (fObserver) {
      for (IID p :
           {hostdoc::kItemMovedProtocol, hostdoc::kItemResizedProtocol, hostdoc::kItemPaintProtocol,
            hostdoc::kItemAddedProtocol, hostdoc::kItemDeletedProtocol, hostdoc::kSpreadListProtocol,
            hostdoc::kPageListProtocol, hostdoc::kLinkResourceProtocol, hostdoc::kLayerListProtocol}) {
        fObserver->Unwatch(fDocSubject, p);
      }
      fObserver->Unwatch(fWsSubject, hostdoc::kDocumentPrefsProtocol);
    }
    // The interfaces are let go before the documents close, since they belong to objects in the
    // database that goes away with them.
    fObserver.reset();
    fDocSubject.reset();
    fWsSubject.reset();
    fDoc.reset();
    hostdoc::CloseAllDocuments();
  }
  // An item without geometry gives an empty rectangle, so a comparison with real bounds fails
  // instead of crashing.
  QRRect PasteboardBounds(UID item) {
    InterfacePtr<IGeometry> g(static_cast<IGeometry*>(fDB->Instantiate(item, kGeometryIID)));
    return g ? g->GetPathBoundingBox(g->GetInnerToPasteboardMatrix()) : QRRect();
  }
  int32 PageCount() {
    InterfacePtr<IDocItemList> pages(fDoc, kDocItemListIID);
    return pages->GetPageCount();
  }
  UIDList Items(UID item) {
    UIDList l(fDB);
    l.Append(item);
    return l;
  }
  // Ends in the state it started from, with the last command done, so callers count their further
  // undos as if it had not run. An ASSERT that fails here leaves only this helper; the test itself
  // goes on.
  void UndoRedo(const std::function<void()>& after, const std::function<void()>& before) {
    after();
    ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
    before();
    ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
    after();
  }

  // Declared first so that it is constructed before the interface pointers below and destroyed
  // after them.
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<IDocument> fDoc;
  IDataBase* fDB = nullptr;
  InterfacePtr<doctest::RecordingObserver> fObserver;
  InterfacePtr<ISubject> fDocSubject, fWsSubject;
  UID fSpread, fArtLayer, fRect, fGroup;
};

TEST_F(DocumentCommandsTest, MoveAndResize) {
  // Moving a nested item moves it on the pasteboard; resizing changes its bounds; both undo.
  InterfacePtr<IRelatedObjects> group(
      static_cast<IRelatedObjects*>(fDB->Instantiate(fGroup, kRelatedObjectsIID)));
  const UID child = group->GetChildUID(0);
  ASSERT_EQ(hostdoc::MoveItems(Items(child), 10, -5), kSuccess);
  ASSERT_EQ(hostdoc::ResizeItem(UIDRef(fDB, fRect), QRRect(10, 10, 60, 210)), kSuccess);
  // One entry for each command, in the order they were called; the undo and redo steps come after
  // this check.
  ASSERT_EQ(Whats(), (std::vector<std::string>{"11295:11295", "5837:5837"}));
  EXPECT_EQ(Log()[0].items[0], child);
  UndoRedo([&] { EXPECT_EQ(PasteboardBounds(fRect), QRRect(10, 10, 60, 210)); },
           [&] { EXPECT_EQ(PasteboardBounds(fRect), QRRect(10, 10, 110, 110)); });
  // The first undo takes back the resize and the second the move. The single redo below then
  // brings back the move alone: 700 + 10 = 710 and 100 - 5 = 95.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(PasteboardBounds(child), QRRect(700, 100, 800, 200));
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_EQ(PasteboardBounds(child), QRRect(710, 95, 810, 195));
  // The right edge 0 lies left of the left edge 10, and an inverted rectangle is refused.
  EXPECT_EQ(hostdoc::ResizeItem(UIDRef(fDB, fRect), QRRect(10, 10, 0, 0)), kInvalidParameterError);
}

TEST_F(DocumentCommandsTest, FillAndStroke) {
  // Paint changes notify the paint protocol and undo to the earlier swatch.
  InterfacePtr<ISwatchList> swatches(hostdoc::QueryDocWorkspaceInterface<ISwatchList>(fDB));
  const UID gold = swatches->FindSwatch(QRString(std::string_view("Gold")));
  const UID black = swatches->FindSwatch(QRString(std::string_view("Black")));
  InterfacePtr<IGraphicStyle> style(static_cast<IGraphicStyle*>(fDB->Instantiate(fRect, kGraphicStyleIID)));
  ASSERT_EQ(hostdoc::SetFill(UIDRef(fDB, fRect), gold, 50), kSuccess);
  ASSERT_EQ(hostdoc::SetStroke(UIDRef(fDB, fRect), black, 2), kSuccess);
  EXPECT_EQ(Whats(), (std::vector<std::string>{"5887:5887", "5887:5887"}));
  // Only the stroke, the latest command, is undone here. The same style pointer is read throughout
  // and shows the current state each time.
  UndoRedo([&] { EXPECT_EQ(style->GetStrokeWeight(), 2.0); },
           [&] { EXPECT_EQ(style->GetStrokeWeight(), 1.0); });
  // With the stroke undone the fill is still gold at 50. The next undo reaches the fill and brings
  // back black.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(style->GetFillSwatch(), gold);
  EXPECT_EQ(style->GetFillTint(), 50.0);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(style->GetFillSwatch(), black);
  EXPECT_EQ(hostdoc::SetFill(UIDRef(fDB, fRect), fRect, 50), kInvalidParameterError) << "not a swatch";
}

TEST_F(DocumentCommandsTest, NewAndDeleteItems) {
  // A new item joins its layer; deleting an item takes its children and names its parent.
  qdoc::Item spec;
  spec.kind = qdoc::ItemKind::kOval;
  spec.bounds = {0, 0, 20, 20};
  UID made;
  ASSERT_EQ(hostdoc::NewPageItem(UIDRef(fDB, fArtLayer), spec, &made), kSuccess);
  ASSERT_TRUE(fDB->IsValidUID(made));
  InterfacePtr<IRelatedObjects> layer(
      static_cast<IRelatedObjects*>(fDB->Instantiate(fArtLayer, kRelatedObjectsIID)));
  EXPECT_EQ(layer->GetChildUID(layer->GetChildCount() - 1), made);
  InterfacePtr<IRelatedObjects> group(
      static_cast<IRelatedObjects*>(fDB->Instantiate(fGroup, kRelatedObjectsIID)));
  // The child's UID is read while the group exists, and the group's interface is released before
  // the command deletes the object behind it.
  const UID child = group->GetChildUID(0);
  group.reset();
  ASSERT_EQ(hostdoc::DeletePageItem(UIDRef(fDB, fGroup)), kSuccess);
  ASSERT_EQ(Whats(), (std::vector<std::string>{"11296:11296", "11301:11301"}));
  // Both notifications carry the layer, the parent of the item concerned, and not the item that
  // was made or deleted.
  EXPECT_EQ(Log()[0].items[0], fArtLayer);
  EXPECT_EQ(Log()[1].items[0], fArtLayer);
  UndoRedo(
      [&] {
        EXPECT_FALSE(fDB->IsValidUID(fGroup));
        EXPECT_FALSE(fDB->IsValidUID(child));
      },
      [&] {
        EXPECT_TRUE(fDB->IsValidUID(fGroup));
        EXPECT_TRUE(fDB->IsValidUID(child));
      });
  // First the group returns, then the new oval goes, which leaves the layer's three original
  // children.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_FALSE(fDB->IsValidUID(made));
  EXPECT_EQ(layer->GetChildCount(), 3) << "the Art layer holds its rectangle, group and frame";
}

TEST_F(DocumentCommandsTest, NewAndDeletePages) {
  // Pages come and go with their spreads; the last page stays.
  UID page;
  // No spread is named, and the page does not join fSpread: that spread grows from two pages to
  // three through the second call alone.
  ASSERT_EQ(hostdoc::NewPage(fDB, kInvalidUID, -1, &page), kSuccess);
  EXPECT_EQ(PageCount(), 5);
  ASSERT_EQ(hostdoc::NewPage(fDB, fSpread, 0, nullptr), kSuccess);
  EXPECT_EQ(PageCount(), 6);
  // The page-range signal follows each change of the page list.
  EXPECT_EQ(Whats(),
            (std::vector<std::string>{"1281:1281", "1324:1324", "signal:3596", "1324:1324", "signal:3596"}));
  InterfacePtr<ISpread> spread(static_cast<ISpread*>(fDB->Instantiate(fSpread, kSpreadIID)));
  ASSERT_EQ(spread->GetNumPages(), 3);
  // The page inserted at position 0 pushes the old ones along, so the third starts at 2 x 600 =
  // 1200.
  EXPECT_EQ(PasteboardBounds(spread->GetNthPageUID(2)), QRRect(1200, 0, 1800, 800)) << "pages move over";
  ASSERT_EQ(hostdoc::DeletePage(UIDRef(fDB, page)), kSuccess);
  EXPECT_EQ(PageCount(), 5);
  UndoRedo([&] { EXPECT_EQ(PageCount(), 5); }, [&] { EXPECT_EQ(PageCount(), 6); });
  // These undo the deletion and then the insertion into fSpread. The first new page stays, so the
  // document still has five pages.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(spread->GetNumPages(), 2);
  EXPECT_EQ(PasteboardBounds(spread->GetNthPageUID(1)), QRRect(600, 0, 1200, 800));
  // Page 0 is deleted each time because the remaining pages move down in the list. The loop stops
  // at one page, and deleting that one must fail.
  InterfacePtr<IDocItemList> pages(fDoc, kDocItemListIID);
  while (PageCount() > 1) ASSERT_EQ(hostdoc::DeletePage(UIDRef(fDB, pages->GetNthPageUID(0))), kSuccess);
  EXPECT_EQ(hostdoc::DeletePage(UIDRef(fDB, pages->GetNthPageUID(0))), kFailure);
}

TEST_F(DocumentCommandsTest, PageSizeAndBleed) {
  // Document set-up changes notify on the workspace; pages of the document size follow.
  InterfacePtr<IDocumentPrefs> prefs(hostdoc::QueryDocumentPrefs(fDB));
  ASSERT_EQ(hostdoc::SetPageSize(fDB, QRPageSize(800, 600)), kSuccess);
  ASSERT_EQ(hostdoc::SetBleed(fDB, DocumentMargins{3, 3, 3, 3}), kSuccess);
  EXPECT_EQ(Whats(), (std::vector<std::string>{"1301:1301", "1301:1301"}));
  EXPECT_EQ(prefs->GetOrientation(), IDocumentPrefs::kLandscape);
  InterfacePtr<IDocItemList> pages(fDoc, kDocItemListIID);
  // The second page of its spread starts where its neighbour ends, so its left edge moves from 600
  // to 800 with the new width.
  EXPECT_EQ(PasteboardBounds(pages->GetNthPageUID(2)), QRRect(800, 0, 1600, 600));
  UndoRedo(
      [&] {
        EXPECT_EQ(prefs->GetBleed(), (DocumentMargins{3, 3, 3, 3}));
      },
      [&] {
        EXPECT_EQ(prefs->GetBleed(), (DocumentMargins{9, 9, 0, 9}));
      });
  // The bleed goes back first, then the page size, and the pages return to their old size and
  // place with it.
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(prefs->GetPageSize(), QRPageSize(600, 800));
  EXPECT_EQ(PasteboardBounds(pages->GetNthPageUID(2)), QRRect(600, 0, 1200, 800));
  EXPECT_EQ(hostdoc::SetBleed(fDB, DocumentMargins{-1, 0, 0, 0}), kInvalidParameterError);
}

TEST_F(DocumentCommandsTest, LayerVisibilityAndRelink) {
  // Hiding a layer and relinking notify their protocols and undo.
  InterfacePtr<ILayerList> layers(fDoc, kLayerListIID);
  InterfacePtr<IDocumentLayer> art(static_cast<IDocumentLayer*>(layers->QueryLayer(0)));
  ASSERT_EQ(hostdoc::SetLayerVisible(UIDRef(fDB, layers->GetNthLayerUID(0)), false), kSuccess);
  const std::vector<UID> links = hostlink::ListTopLevelLinks(fDB);
  ASSERT_EQ(links.size(), 1u);
  // The fixture's link is a file path, so a URL changes the kind of access. The resource read
  // below shows file access again after the undo, through the same pointer, so relinking alters
  // that object in place.
  ASSERT_EQ(hostdoc::Relink(UIDRef(fDB, links[0]), URI("https://example.org/photo.png")), kSuccess);
  EXPECT_EQ(Whats(), (std::vector<std::string>{"769:769", "35901:35901"}));
  InterfacePtr<ILink> link(static_cast<ILink*>(fDB->Instantiate(links[0], ILink::kDefaultIID)));
  InterfacePtr<ILinkResource> res(
      static_cast<ILinkResource*>(fDB->Instantiate(link->GetResourceUID(), ILinkResource::kDefaultIID)));
  EXPECT_EQ(res->GetAccessKind(), ILinkResource::kURLAccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_EQ(res->GetAccessKind(), ILinkResource::kFileAccess);
  ASSERT_EQ(CmdUtils::Undo(fDB), kSuccess);
  EXPECT_TRUE(art->IsVisible());
  // After two undos, redo starts with the earlier command, so the layer is hidden again while the
  // link stays a file.
  ASSERT_EQ(CmdUtils::Redo(fDB), kSuccess);
  EXPECT_FALSE(art->IsVisible());
}

}  // namespace
