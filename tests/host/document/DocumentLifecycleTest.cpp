// The life of documents: signals and document-list notifications in order, the document list, saves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Recording.h"
#include "database/DataBaseManager.h"
#include "document/DocumentCommands.h"
#include "document/DocumentModel.h"
#include "host/CmdUtils.h"
#include "host/DocumentIDs.h"
#include "host/FileReader.h"
#include "host/IDocument.h"
#include "host/IDocumentList.h"
#include "host/ILink.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "host/URI.h"
#include "link/LinkModel.h"

namespace {

using doctest::Log;
using doctest::Whats;

class DocumentLifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doctest::DefineRecorders().ok());
    ASSERT_TRUE(hostkernel::FinishStartup().ok());
    fObserver.reset(static_cast<doctest::RecordingObserver*>(
        static_cast<IObserver*>(CreateObject(doctest::kRecordingObserverBoss, kObserverIID))));
    ASSERT_TRUE(fObserver);
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    fAppSubject = InterfacePtr<ISubject>(app, kSubjectIID);
    fObserver->Watch(fAppSubject, kDocumentListProtocol);
    fDir = std::filesystem::temp_directory_path() / ("qdoc-life-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fDir);
    Log().clear();
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    fObserver->Unwatch(fAppSubject, kDocumentListProtocol);
    fObserver.reset();
    fAppSubject.reset();
    std::filesystem::remove_all(fDir);
  }
  IDocumentList* List() {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    return static_cast<IDocumentList*>(app->QueryInterface(kDocumentListIID));
  }

  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  InterfacePtr<doctest::RecordingObserver> fObserver;
  InterfacePtr<ISubject> fAppSubject;
  std::filesystem::path fDir;
};

TEST_F(DocumentLifecycleTest, SignalsAndNotificationsComeInOrder) {
  // New, save as, save, save a copy, close, open and interactive open each send their signals and
  // document-list messages in the documented order.
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = doc->GetDocDataBase();
  EXPECT_EQ(Whats(), (std::vector<std::string>{"signal:3595", "3585:3588", "signal:3596"}));
  // The notification's command names the document's root; the signal data names the document.
  EXPECT_EQ(Log()[1].items.GetRef(0), UIDRef(db, db->GetRootUID()));
  EXPECT_EQ(Log()[0].document, UIDRef(db, db->GetRootUID()));
  QRString name;
  doc->GetName(&name);
  EXPECT_EQ(name.GetUTF8String().rfind("Untitled-", 0), 0u);

  Log().clear();
  const std::filesystem::path a = fDir / "a.qdoc", b = fDir / "b.qdoc";
  ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(a)).ok());
  ASSERT_TRUE(hostdoc::SaveDocument(doc).ok());
  ASSERT_TRUE(hostdoc::SaveACopy(doc, QLFile(b)).ok());
  EXPECT_EQ(Whats(), (std::vector<std::string>{"signal:3602", "signal:3603", "signal:3600", "signal:3601",
                                               "signal:3604"}));
  doc->GetName(&name);
  EXPECT_EQ(name.GetUTF8String(), "a.qdoc");
  EXPECT_TRUE(std::filesystem::exists(b));

  Log().clear();
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();
  EXPECT_EQ(Whats(), (std::vector<std::string>{"signal:3609", "signal:3610", "3585:3590"}));

  Log().clear();
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(a), hostdoc::OpenMode::kNormal, &raw).ok());
  doc.reset(raw);
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(b), hostdoc::OpenMode::kInteractive, &raw).ok());
  InterfacePtr<IDocument> other(raw);
  // An opened document keeps the page range stored with it: no page-range signal.
  EXPECT_EQ(Whats(), (std::vector<std::string>{"signal:3598", "3585:3589", "signal:3598", "3585:65555"}));
}

TEST_F(DocumentLifecycleTest, DocumentListFollowsOpenAndClose) {
  // Opened documents join the list and become active; closing one makes the previous active; a file
  // already open answers its document again without signals.
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> first(raw);
  const std::filesystem::path a = fDir / "a.qdoc";
  ASSERT_TRUE(hostdoc::SaveDocumentAs(first, QLFile(a)).ok());
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> second(raw);
  InterfacePtr<IDocumentList> list(List());
  ASSERT_EQ(list->GetDocCount(), 2);
  InterfacePtr<IDocument> active(list->QueryActiveDoc());
  EXPECT_EQ(active.get(), second.get());
  Log().clear();
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(a), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> again(raw);
  EXPECT_EQ(again.get(), first.get());
  EXPECT_TRUE(Log().empty());
  active.reset();
  ASSERT_TRUE(hostdoc::CloseDocument(second).ok());
  second.reset();
  EXPECT_EQ(list->GetDocCount(), 1);
  active.reset(list->QueryActiveDoc());
  EXPECT_EQ(active.get(), first.get());
}

TEST_F(DocumentLifecycleTest, AnOpenFileAnswersItsDocumentUnderEverySpellingOfItsPath) {
  // Through "..", through "." or relative to the working folder, the path names the file already
  // open: its document answers again, without signals, and no second copy of the file opens.
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
  InterfacePtr<IDocument> first(raw);
  const std::filesystem::path a = fDir / "a.qdoc";
  ASSERT_TRUE(hostdoc::SaveDocumentAs(first, QLFile(a)).ok());
  std::filesystem::create_directories(fDir / "sub");
  const std::filesystem::path spellings[] = {fDir / "sub" / ".." / "a.qdoc", fDir / "." / "a.qdoc",
                                             std::filesystem::relative(a)};
  InterfacePtr<IDocumentList> list(List());
  for (const std::filesystem::path& p : spellings) {
    SCOPED_TRACE(p.string());
    Log().clear();
    ASSERT_TRUE(hostdoc::OpenDocument(QLFile(p), hostdoc::OpenMode::kNormal, &raw).ok());
    InterfacePtr<IDocument> again(raw);
    EXPECT_EQ(again.get(), first.get());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(list->GetDocCount(), 1);
  }
}

TEST_F(DocumentLifecycleTest, OpenRefusesABrokenFileWithItsPath) {
  // A file that fails the check opens nothing and says where the fault is.
  const std::filesystem::path bad = fDir / "bad.qdoc";
  std::ofstream(bad) << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{"width":5}]}]})";
  IDocument* raw = nullptr;
  hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(bad), hostdoc::OpenMode::kNormal, &raw);
  EXPECT_EQ(st.code, kCorruptDataError);
  EXPECT_EQ(st.message,
            bad.string() + ": /spreads/0/pages/0: a page gives both \"width\" and \"height\" or neither");
  EXPECT_EQ(raw, nullptr);
  InterfacePtr<IDocumentList> list(List());
  EXPECT_EQ(list->GetDocCount(), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(DocumentLifecycleTest, OpenReadsRegularFilesOnlyAndSaysWhy) {
  // What is not a regular file is refused before it is opened (a FIFO without a writer, /dev/zero,
  // a folder never block or fill memory), a file past the cap is refused unread, and the message
  // gives the system's reason with the path's control characters escaped.
  const std::filesystem::path fifo = fDir / "pipe.qdoc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = fDir / "huge.qdoc";
  {
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, FileReader::kMaxDocumentBytes + 1);  // sparse: nothing is written
  }
  struct Case {
    std::filesystem::path path;
    ErrorCode code;
    std::string message;
  };
  const Case cases[] = {
      {fDir / "missing.qdoc", kFileNotFoundError, (fDir / "missing.qdoc").string() + ": cannot be read: no such file"},
      {fDir, kFileReadError, fDir.string() + ": cannot be read: is a directory"},
      {fifo, kFileReadError, fifo.string() + ": cannot be read: is a FIFO"},
      {"/dev/zero", kFileReadError, "/dev/zero: cannot be read: is a character device"},
      {huge, kFileReadError, huge.string() + ": cannot be read: larger than the 512 MiB limit"},
      {fDir / std::string(300, 'n'), kFileReadError,
       (fDir / std::string(300, 'n')).string() + ": cannot be read: the name is too long"},
      // A name with an escape sequence, a line feed and a backslash.
      {fDir / "a\x1b[2J\nb\\.qdoc", kFileNotFoundError,
       fDir.string() + "/a\\e[2J\\nb\\\\.qdoc: cannot be read: no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    IDocument* raw = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(c.path), hostdoc::OpenMode::kNormal, &raw);
    EXPECT_EQ(st.code, c.code);
    EXPECT_EQ(st.message, c.message);
    EXPECT_EQ(raw, nullptr);
  }
  InterfacePtr<IDocumentList> list(List());
  EXPECT_EQ(list->GetDocCount(), 0);
}

// A document in `folder` whose one placed image links "art/photo.png", recorded with `size` bytes.
void WriteLinkedDocument(const std::filesystem::path& folder, int size) {
  std::filesystem::create_directories(folder / "art");
  std::ofstream(folder / "art" / "photo.png") << std::string(10, 'x');
  std::ofstream(folder / "doc.qdoc") << R"({"format":"quill-document","version":1,)"
                                     << R"("links":[{"id":"photo","path":"art/photo.png","size":)" << size
                                     << R"(}],"spreads":[{"pages":[{}],"items":[{"kind":"graphicFrame",)"
                                     << R"("bounds":[0,0,100,100],"children":[{"kind":"image",)"
                                     << R"("bounds":[0,0,100,100],"link":"photo"}]}]}]})";
}

ILink::Status StatusOfOnlyLink(IDocument* doc) {
  IDataBase* db = doc->GetDocDataBase();
  const std::vector<UID> links = hostlink::ListTopLevelLinks(db);
  EXPECT_EQ(links.size(), 1u);
  if (links.empty()) return ILink::kLinkMissing;
  InterfacePtr<ILink> link(static_cast<ILink*>(db->Instantiate(links[0], ILink::kDefaultIID)));
  return link->GetStatus();
}

TEST_F(DocumentLifecycleTest, SaveAsElsewhereKeepsRelativeLinksReachingTheirFiles) {
  // A copy saved into another folder still finds the files its relative links named.
  WriteLinkedDocument(fDir / "orig", 10);
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(fDir / "orig" / "doc.qdoc"), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  ASSERT_EQ(StatusOfOnlyLink(doc), ILink::kLinkNormal);
  const std::filesystem::path copy = fDir / "elsewhere" / "deeper" / "copy.qdoc";
  std::filesystem::create_directories(copy.parent_path());
  ASSERT_TRUE(hostdoc::SaveDocumentAs(doc, QLFile(copy)).ok());
  ASSERT_TRUE(hostdoc::CloseDocument(doc).ok());
  doc.reset();

  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(copy), hostdoc::OpenMode::kNormal, &raw).ok());
  doc.reset(raw);
  EXPECT_EQ(StatusOfOnlyLink(doc), ILink::kLinkNormal);
}

TEST_F(DocumentLifecycleTest, RelinkingAcceptsTheNewFileAsItIs) {
  // After the user relinks to another file, the link is normal, not modified against the old file.
  WriteLinkedDocument(fDir / "orig", 10);
  std::ofstream(fDir / "other.png") << std::string(25, 'y');
  IDocument* raw = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(fDir / "orig" / "doc.qdoc"), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = doc->GetDocDataBase();
  const std::vector<UID> links = hostlink::ListTopLevelLinks(db);
  ASSERT_EQ(links.size(), 1u);
  ASSERT_EQ(hostdoc::Relink(UIDRef(db, links[0]), URI::FromFile(fDir / "other.png")), kSuccess);
  EXPECT_EQ(StatusOfOnlyLink(doc), ILink::kLinkNormal);
}

TEST_F(DocumentLifecycleTest, SavingToItsOwnFileLeavesTheDocumentUnchangedUntilTheNextEdit) {
  // Each step in turn on one document, with whether it reads as changed afterwards. A copy or a
  // save that fails leaves the changes unsaved; undoing the edit just saved is a change again.
  WriteLinkedDocument(fDir / "orig", 10);
  std::ofstream(fDir / "a-file") << "not a folder";
  const std::filesystem::path moved = fDir / "moved" / "doc.qdoc";
  std::filesystem::create_directory(moved.parent_path());
  IDocument* raw = nullptr;
  ASSERT_TRUE(
      hostdoc::OpenDocument(QLFile(fDir / "orig" / "doc.qdoc"), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  IDataBase* db = doc->GetDocDataBase();
  QRReal bleed = 0;
  auto edit = [&] { return hostdoc::SetBleed(db, {++bleed, bleed, bleed, bleed}) == kSuccess; };
  auto save = [&] { return hostdoc::SaveDocument(doc).ok(); };
  struct Step {
    const char* what;
    std::function<bool()> run;
    bool succeeds;
    bool modified;
  };
  const Step steps[] = {
      {"open", [] { return true; }, true, false},
      {"edit", edit, true, true},
      {"save", save, true, false},
      {"save again", save, true, false},
      {"edit again", edit, true, true},
      {"save as into a file's path",
       [&] { return hostdoc::SaveDocumentAs(doc, QLFile(fDir / "a-file" / "doc.qdoc")).ok(); }, false, true},
      {"save a copy", [&] { return hostdoc::SaveACopy(doc, QLFile(fDir / "copy.qdoc")).ok(); }, true, true},
      {"save as", [&] { return hostdoc::SaveDocumentAs(doc, QLFile(moved)).ok(); }, true, false},
      {"edit after save as", edit, true, true},
      {"save when its folder became a file",
       [&] {
         std::filesystem::remove_all(moved.parent_path());
         std::ofstream(moved.parent_path()) << "not a folder";
         return save();
       },
       false, true},
      {"save when the folder is back",
       [&] {
         std::filesystem::remove(moved.parent_path());
         std::filesystem::create_directory(moved.parent_path());
         return save();
       },
       true, false},
      {"undo the saved edit", [&] { return CmdUtils::Undo(db) == kSuccess; }, true, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.run(), step.succeeds);
    EXPECT_EQ(db->IsModified(), step.modified);
  }
  EXPECT_EQ(doc->GetFile().GetPath(), moved);
}

TEST(DocumentLifecycleSession, DocumentsLeftOpenCloseWithTheSession) {
  // Ending a session closes the documents it still has open, so their databases do not linger.
  IDataBase* db = nullptr;
  {
    hostkernel::ScopedSession session;
    ASSERT_TRUE(session.status().ok());
    IDocument* raw = nullptr;
    ASSERT_TRUE(hostdoc::NewDocument(nullptr, &raw).ok());
    db = raw->GetDocDataBase();
    raw->Release();
    EXPECT_TRUE(hostdb::DataBaseManager::Get().IsOpen(db));
  }
  EXPECT_FALSE(hostdb::DataBaseManager::Get().IsOpen(db));
}

}  // namespace
