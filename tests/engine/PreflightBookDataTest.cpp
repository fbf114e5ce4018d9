// A book's preflight data and its reference on the book: records by content, their announcements, the
// book's aggregated results (positions with gaps, the profile line of each document) and the data
// letting go of a book that closes while somebody still holds the book.
#include <gtest/gtest.h>

#include "engine/IPreflightAggregatedResults.h"
#include "engine/IPreflightBookContentData.h"
#include "engine/IPreflightBookData.h"
#include "engine/IPreflightBookOptions.h"
#include "engine/IPreflightBookRef.h"
#include "engine/IPreflightResultNodeInfo.h"
#include "engine/PreflightBookIDs.h"
#include "host/IObserver.h"
#include "tests/support/PlugInModuleSession.h"

namespace {

namespace fs = std::filesystem;
using moduletest::ModuleTest;
using State = PreflightBookContentState;

// The fixture reaches a book's data through the reference interface on the book and then works the
// data directly: it creates records, reads back what the data announce and compares result trees
// by the display names of their nodes.
class PreflightBookDataTest : public ModuleTest {
 protected:
  // Makes new data on each call instead of asking for existing ones. A second CreateBookData
  // replaces the first, and the replaced data forget their book, so a test calls this once per
  // book and keeps the pointer. Without the reference interface the result is nil.
  InterfacePtr<IPreflightBookData> DataOf(IBookContent* book) {
    InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
    return InterfacePtr<IPreflightBookData>(ref ? ref->CreateBookData() : nullptr);
  }
  // The display names of the root's children, in the tree's order.
  static std::vector<std::string> DocumentNodes(IPreflightAggregatedResults* tree) {
    std::vector<std::string> out;
    // Node ID 0 ends the walk, both for a root without children and after the last sibling.
    for (uint32 n = tree->GetFirstChild(tree->GetRootNode()); n != 0; n = tree->GetNextSibling(n)) {
      InterfacePtr<IPreflightResultNodeInfo> info(tree->QueryNodeObject(n));
      // A node without an info object still takes a place in the list, so a comparison fails on
      // "?" instead of on a missing entry.
      out.push_back(info ? info->GetDisplayName().GetUTF8String() : "?");
    }
    return out;
  }
};

TEST_F(PreflightBookDataTest, RecordsByContentAndWhatTheyAnnounce) {
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetBook(), book);
  const UIDList contents = Contents(book);
  // A running total for the whole test, not reset between steps: 2 after two records are created,
  // 3 after one state change, 4 after the erase of an unknown content.
  int announced = 0;
  InterfacePtr<ISubject> subject(data, kSubjectIID);
  moduletest::Listener listener(subject, {kPreflightBookDataProtocol},
                                [&](ChangeID change, ISubject*, PMIID, void*) {
                                  if (change == kPreflightBookDataChangedMessage) ++announced;
                                });

  // The later content gets its record first, so creation order differs from the book's order and
  // the lookup by process ID below cannot rest on which record is older.
  InterfacePtr<IPreflightBookContentData> second(data->CreateProcessData(contents.At(1)));
  InterfacePtr<IPreflightBookContentData> first(data->CreateProcessData(contents.At(0)));
  EXPECT_EQ(announced, 2);
  InterfacePtr<IPreflightBookData> owner(first->GetContentBoss());
  EXPECT_EQ(owner.get(), data.get());
  // The first call changes the state and raises the total from 2 to 3; the second sets the same
  // value and must leave it there.
  first->SetState(uint32(State::kInProgress));
  first->SetState(uint32(State::kInProgress));
  EXPECT_EQ(announced, 3) << "an unchanged state is not announced";

  // Both records take the same ID to make the lookup ambiguous. Setting an ID is not announced:
  // the total is still 3 until the erase below brings it to 4.
  first->SetProcessID(7);
  second->SetProcessID(7);
  UID found;
  data->FindContentByProcessID(&found, 7);
  EXPECT_EQ(found, std::min(contents.At(0), contents.At(1))) << "the first in UID order";
  // The variable still holds the UID found for 7, so a lookup that finds nothing has to overwrite
  // it with kInvalidUID.
  data->FindContentByProcessID(&found, 8);
  EXPECT_EQ(found, kInvalidUID);
  EXPECT_FALSE(first->QueryProcess()) << "no process has ID 7";

  UIDList held;
  data->GetContentUIDs(&held);
  EXPECT_EQ(held.Length(), 2);
  // A nil record means erase. The two real records are untouched by it, since erasing one of them
  // below leaves a single content.
  data->SetProcessData(UID(9999), nullptr);
  EXPECT_EQ(announced, 4) << "erasing a content without a record still announces";
  // The test's own pointer keeps this record alive after the data drop it, which is what lets the
  // record be asked for its owner below.
  data->SetProcessData(contents.At(1), nullptr);
  data->GetContentUIDs(&held);
  EXPECT_EQ(held.Length(), 1);
  InterfacePtr<IPreflightBookData> none(second->GetContentBoss());
  EXPECT_FALSE(none) << "a record let go of no longer names its owner";
  data->Clear();
  data->GetContentUIDs(&held);
  EXPECT_TRUE(held.IsEmpty());
}

TEST_F(PreflightBookDataTest, ResultNodesKeepTheirContentsPositionsAndShowEachDocumentsProfile) {
  // Contents without a record are left out but use up their position. With each document's own
  // profile, a document checked with its embedded profile says so.
  IBookContent* book = OpenBook({"chapter-1.qdoc", "chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  const UIDList contents = Contents(book);
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(2));
  IDataBase* db = ::GetDataBase(doc.get());
  UID embedded;
  ASSERT_EQ(
      TheFacade()->EmbedProfile(
          db, SessionProfile(QRString("kDefaultProfileName", QRString::TranslateDuringCall::kNo)), &embedded),
      kSuccess);
  // Embedding puts the profile into the document; this call makes the document use it. The process
  // is fetched afterwards, so the record gets the ID of the one that belongs to the document after
  // the switch.
  TheFacade()->UseProfileForDocument(db, UIDRef(db, embedded));
  InterfacePtr<IPreflightProcess> process = LiveProcess(db);
  ASSERT_TRUE(process);
  InterfacePtr<IPreflightBookContentData> record(data->CreateProcessData(contents.At(1)));
  // The ID is the record's sole link to the process here. No results are set, yet the document
  // still gets its node in the tree.
  record->SetProcessID(process->GetProcessID());

  UIDList asked(::GetDataBase(book));
  // The content without a record comes first on purpose. It takes position 0 and yields no node,
  // so chapter 2 is shown as "1:"; numbering just the nodes that are made would give "0:".
  asked.Append(contents.At(0));
  asked.Append(contents.At(1));
  struct Case {
    PreflightBookProfileMode mode;
    size_t infoLines;
  };
  for (const Case c : {Case{PreflightBookProfileMode::kBookProfile, 0},
                       Case{PreflightBookProfileMode::kDocumentProfile, 1}}) {
    // The temporary pointer is gone after this statement, but the mode stays in the data's own
    // options and the next BuildResultNodes reads it. The same record therefore gives no info line
    // in the first pass and one in the second.
    InterfacePtr<IPreflightBookOptions>(data->QueryBookOptions())->SetModeB(int32(c.mode));
    InterfacePtr<IPreflightAggregatedResults> tree(data->BuildResultNodes(&asked));
    ASSERT_TRUE(tree);
    EXPECT_EQ(DocumentNodes(tree), std::vector<std::string>{"1:Document chapter-2"})
        << "the first has no record";
    InterfacePtr<IPreflightResultNodeInfo> node(
        tree->QueryNodeObject(tree->GetFirstChild(tree->GetRootNode())));
    ZorpVector<QRStringPair> lines;
    node->GetInfoList(lines);
    ASSERT_EQ(lines.size(), c.infoLines);
    // With the book's profile the list is empty, so there is no lines[0] to read.
    if (c.infoLines == 0) continue;
    EXPECT_EQ(lines[0].Key().GetUTF8String(), "kPreflightBookDocProfile");
    EXPECT_EQ(lines[0].Value().GetUTF8String(), "[Basic] (working) (embedded in the document)");
  }
}

TEST_F(PreflightBookDataTest, AResultTreeIsCopiedBelowItsDocumentsNode) {
  IBookContent* book = OpenBook({"chapter-2.qdoc"});
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  InterfacePtr<IDocument> doc = OpenDocument(Chapter(2));
  InterfacePtr<IPreflightProcess> process = LiveProcess(::GetDataBase(doc.get()));
  // The process has to finish before its results are aggregated, or there might be no object nodes
  // to copy and count.
  ASSERT_TRUE(Settle(process));
  InterfacePtr<IPreflightAggregatedResults> results(process->CreateAggregatedResults());
  InterfacePtr<IPreflightBookContentData> record(data->CreateProcessData(Contents(book).At(0)));
  record->SetResults(results);
  // Nil instead of a list does not mean an empty selection: the book's one record still gets its
  // node.
  InterfacePtr<IPreflightAggregatedResults> tree(data->BuildResultNodes(nullptr));
  const uint32 node = tree->GetFirstChild(tree->GetRootNode());
  EXPECT_EQ(tree->CollectChildren(node, 0, true, nullptr),
            results->CollectChildren(results->GetRootNode(), 0, true, nullptr));
  // The equality above would also hold for two empty trees; finding object nodes shows that
  // something was copied.
  EXPECT_GT(tree->CollectChildren(node, uint32(PreflightResultNodeKind::kObject), true, nullptr), 0u);
}

TEST_F(PreflightBookDataTest, NewDataAreAnnouncedOnTheBookAndReplacedDataStopListening) {
  IBookContent* book = OpenBook({"chapter-1.qdoc"});
  int told = 0;
  InterfacePtr<ISubject> bookSubject(book, kSubjectIID);
  moduletest::Listener listener(bookSubject, {kPreflightBookRefProtocol},
                                [&](ChangeID change, ISubject*, PMIID, void*) {
                                  if (change == kPreflightBookRefChangedMessage) ++told;
                                });
  InterfacePtr<IPreflightBookRef> ref(book, kPreflightBookRefIID);
  // Asking for data does not create them: a book starts without any, and CreateBookData has to be
  // called first.
  EXPECT_FALSE(InterfacePtr<IPreflightBookData>(ref->QueryBookData()));
  InterfacePtr<IPreflightBookData> first(ref->CreateBookData());
  EXPECT_EQ(told, 1);
  // The data carry the observer themselves. Holding it, and the first data, past the replacement
  // shows that the detaching comes from being replaced and not from being destroyed.
  InterfacePtr<IObserver> observer(first, kObserverIID);
  InterfacePtr<ISubject> session(Hub()->QuerySessionSubject());
  EXPECT_TRUE(session->IsAttached(observer, kPreflightProcessProtocol));
  InterfacePtr<IPreflightBookData> second(ref->CreateBookData());
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(session->IsAttached(observer, kPreflightProcessProtocol))
      << "the replaced data's observer left";
  EXPECT_EQ(InterfacePtr<IPreflightBookData>(ref->QueryBookData()).get(), second.get());
  EXPECT_FALSE(first->GetBook()) << "replaced data forget the book";
}

TEST_F(PreflightBookDataTest, DataHeldPastTheBooksCloseNoLongerReachTheBook) {
  // The book closes while a holder keeps the book and its data: the data let go without reading the
  // closed database, and answer neutrally afterwards.
  IBookContent* book = OpenBook({"chapter-1.qdoc"}, "held.qbook");
  // The raw pointer from OpenBook is used again for the close, after the fixture's list is
  // emptied; this reference keeps it valid until then.
  InterfacePtr<IBookContent> held = InterfacePtr<IBookContent>::Share(book);
  InterfacePtr<IPreflightBookData> data = DataOf(book);
  // The temporary record pointer is released at once, so the data's own hold is what the close has
  // to clear.
  InterfacePtr<IPreflightBookContentData>(data->CreateProcessData(Contents(book).At(0)));
  fBooks.clear();
  ASSERT_TRUE(hostbook::CloseBook(book).ok());
  // The holder lets go before the questions below, so the answers have to come from the data
  // alone.
  held.reset();
  EXPECT_FALSE(data->GetBook());
  UIDList left;
  data->GetContentUIDs(&left);
  EXPECT_TRUE(left.IsEmpty());
  // Even without a book a tree is returned, with a root and no document nodes, so callers need not
  // treat a closed book as a nil result.
  InterfacePtr<IPreflightAggregatedResults> tree(data->BuildResultNodes(nullptr));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->GetChildCount(tree->GetRootNode()), 0u);
}

}  // namespace
