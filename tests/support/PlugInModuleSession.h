// A host session with the built plug-in module loaded as quill loads it, a temporary folder with a copy
// of the example book (its chapters, images and art) and the small helpers the tests of the facade,
// the settings observers and book preflight share. Header only.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "engine/IPreflightBookUtils.h"
#include "engine/IPreflightManager.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightProcess.h"
#include "engine/IPreflightProcessManager.h"
#include "host/Binder.h"
#include "host/CObserver.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/IClock.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IObserver.h"
#include "host/ISubject.h"
#include "host/IdleDriver.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "plugin/IPreflightFacade.h"
#include "plugin/IPreflightUtils.h"
#include "rules/IPreflightProfile.h"
#include "rules/IPreflightProfileManager.h"

namespace moduletest {

namespace fs = std::filesystem;

// Host time the idle loop may take for a small document's preflight.
constexpr uint32 kSettleTimeoutMs = 60000;

// A test observer class, defined before the plug-in loads: a Listener makes one and hands it a
// callback for what it hears.
constexpr ImplementationID kListeningObserverImpl{0x7F200001};
constexpr ClassID kListeningObserverBoss{0x7F200010};

using Hearing = std::function<void(ChangeID change, ISubject* subject, PMIID protocol, void* changedBy)>;

class ListeningObserver : public CObserver {
 public:
  using CObserver::CObserver;
  void Update(ChangeID change, ISubject* subject, PMIID protocol, void* changedBy) override {
    if (hearing) hearing(change, subject, protocol, changedBy);
  }
  Hearing hearing;
};

inline hostkernel::DefinitionSet ListenerDefinitions() {
  hostkernel::DefinitionSet set;
  set.source = "module tests";
  set.implementations.push_back(
      hostkernel::MakeHostImplementation<ListeningObserver>(kListeningObserverImpl, "ListeningObserver"));
  set.classes.push_back(
      {kListeningObserverBoss, "kListeningObserverBoss", {}, {{kObserverIID, kListeningObserverImpl}}});
  return set;
}

// Hears the protocols of a subject until it goes.
class Listener {
 public:
  Listener(ISubject* subject, std::vector<IID> protocols, Hearing hearing)
      : fObserver(static_cast<IObserver*>(CreateObject(kListeningObserverBoss, kObserverIID))),
        fSubject(InterfacePtr<ISubject>::Share(subject)),
        fProtocols(std::move(protocols)) {
    if (!fObserver || !fSubject) return;
    static_cast<ListeningObserver*>(fObserver.get())->hearing = std::move(hearing);
    for (IID protocol : fProtocols) fSubject->AttachObserver(fObserver.get(), protocol);
  }
  ~Listener() {
    if (!fObserver || !fSubject) return;
    for (IID protocol : fProtocols) fSubject->DetachObserver(fObserver.get(), protocol);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

 private:
  InterfacePtr<IObserver> fObserver;
  InterfacePtr<ISubject> fSubject;
  std::vector<IID> fProtocols;
};

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZIBTesting::Reset();
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    const hostkernel::Status defined = hostkernel::ApplyDefinitions(ListenerDefinitions());
    ASSERT_TRUE(defined.ok()) << defined.message;
    const fs::path module = fs::path(QUILL_PLUGIN_DIR) / "libpreflight.so";
    ASSERT_TRUE(fs::exists(module)) << module;
    const hostkernel::LoadResult loaded = hostkernel::LoadPlugIn(module);
    ASSERT_TRUE(loaded.status.ok()) << loaded.status.message;
    const hostkernel::Status started = hostkernel::FinishStartup();
    ASSERT_TRUE(started.ok()) << started.message;
    fDir = fs::temp_directory_path() / ("preflight-module-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    for (const char* folder : {"book", "images", "art"})
      fs::copy(fs::path(QUILL_SOURCE_DIR) / "examples" / folder, fDir / folder, fs::copy_options::recursive);
  }

  void TearDown() override {
    hostdoc::CloseAllDocuments();
    for (IBookContent* book : fBooks) (void)hostbook::CloseBook(book);
    fBooks.clear();
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }

  ~ModuleTest() override { ZIBTesting::Reset(); }

  static InterfacePtr<IPreflightUtils> Hub() {
    return InterfacePtr<IPreflightUtils>(UtilsBoss::QueryUtils<IPreflightUtils>());
  }
  static InterfacePtr<Facade::IPreflightFacade> TheFacade() {
    return InterfacePtr<Facade::IPreflightFacade>(UtilsBoss::QueryUtils<Facade::IPreflightFacade>());
  }
  static InterfacePtr<IPreflightBookUtils> BookUtils() {
    return InterfacePtr<IPreflightBookUtils>(UtilsBoss::QueryUtils<IPreflightBookUtils>());
  }
  static InterfacePtr<IPreflightProcessManager> Processes() {
    return InterfacePtr<IPreflightProcessManager>(Hub()->QueryProcessManager());
  }
  static IDataBase* SessionDataBase() { return GetExecutionContextSession()->GetWorkspaceDataBase(); }
  static InterfacePtr<IPreflightProfileManager> SessionProfiles() {
    return InterfacePtr<IPreflightProfileManager>(Hub()->QueryProfileManager(nullptr));
  }
  static InterfacePtr<IPreflightOptions> OptionsOf(IDataBase* db) {
    return InterfacePtr<IPreflightOptions>(Hub()->QueryPreflightOptions(db));
  }

  // A chapter of the copied example book: 1 is clean, 2 has a modified link.
  fs::path Chapter(int n) const { return fDir / "book" / ("chapter-" + std::to_string(n) + ".qdoc"); }

  // Opens a document as a person would; its live process starts on its own.
  InterfacePtr<IDocument> OpenDocument(const fs::path& file) {
    IDocument* raw = nullptr;
    const hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &raw);
    EXPECT_TRUE(st.ok()) << st.message;
    return InterfacePtr<IDocument>(raw);
  }

  // A book of the given chapter files (names in the copied book folder), written and opened; the book's
  // database holds it until the test ends.
  IBookContent* OpenBook(const std::vector<std::string>& chapters, const std::string& name = "test.qbook") {
    std::string documents;
    for (const std::string& chapter : chapters)
      documents += std::string(documents.empty() ? "" : ", ") + "{\"path\": \"" + chapter + "\"}";
    const fs::path file = fDir / "book" / name;
    std::ofstream(file) << "{\"format\": \"quill-book\", \"version\": 1, \"documents\": [" << documents
                        << "]}";
    IBookContent* book = nullptr;
    const hostbook::BookStatus st = hostbook::OpenBook(QLFile(file), &book);
    EXPECT_TRUE(st.ok()) << st.message;
    if (!book) return nullptr;
    book->Release();
    fBooks.push_back(book);
    return book;
  }

  static UIDList Contents(IBookContent* book) {
    InterfacePtr<IBookContentMgr> entries(book, kBookContentMgrIID);
    UIDList out(::GetDataBase(book));
    for (int32 i = 0; entries && i < entries->GetEntryCount(); ++i) out.Append(entries->GetEntryUID(i));
    return out;
  }

  static InterfacePtr<IPreflightProcess> LiveProcess(IDataBase* db) {
    return InterfacePtr<IPreflightProcess>(Hub()->QueryDocumentProcess(db));
  }

  static bool IsSettled(const IPreflightProcess* p) {
    const auto state = PreflightProcessState(p->GetState());
    return state == PreflightProcessState::kResultsComplete || state == PreflightProcessState::kNothingToDo;
  }
  // Runs the idle loop until the process has settled.
  static bool Settle(const IPreflightProcess* p) {
    return IdleDriver::RunUntil([p] { return IsSettled(p); }, kSettleTimeoutMs);
  }

  // The session profile of that name.
  static UIDRef SessionProfile(const QRString& name) {
    InterfacePtr<IPreflightProfileManager> profiles = SessionProfiles();
    const int32 index = profiles->FindProfileByName(name);
    return index < 0 ? UIDRef() : UIDRef(SessionDataBase(), profiles->GetNthProfileUID(index));
  }

  // Host time stands still unless a waiting loop moves it on: idle slices run to their end, hold-backs
  // pass at once, and nothing depends on the machine's speed.
  ManualClock fClock;
  ScopedClock fScopedClock{&fClock};
  hostkernel::ScopedSession fSession{hostkernel::ScopedSession::Startup::kLeaveOpen};
  fs::path fDir;
  std::vector<IBookContent*> fBooks;
};

}  // namespace moduletest
