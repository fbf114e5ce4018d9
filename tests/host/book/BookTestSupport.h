// A session and a scratch folder with book and document files for the book tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/IBookContent.h"
#include "host/IBookContentEntry.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IDataBase.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace booktest {

// The smallest document file the document area opens.
inline const char* kMinimalDocument = R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})";

// Gives each test a running session and a scratch folder of its own. Tests write files with Write,
// open books with Open, and reach the manager and entries through Mgr and Entry. TearDown closes
// documents, then books, then removes the folder, while the session member is still alive.
class BookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    std::random_device rd;
    fRoot = std::filesystem::temp_directory_path() / ("quill-book-" + std::to_string(rd()));
    std::filesystem::create_directories(fRoot);
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    // Each pass closes the current book and asks again, until none is left. Without a session List
    // gives null, which ends the loop at once.
    while (InterfacePtr<IBookContent> book{List() ? List()->QueryCurrentBook() : nullptr}) {
      // A book that refuses to close could stay current, and the loop would never end.
      if (!hostbook::CloseBook(book.get()).ok()) break;
    }
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(fRoot, ec);
  }

  // The default time is 2023-11-14T22:13:20Z, the one the tests record in their books, so a newly
  // written file matches its record.
  std::filesystem::path Write(const std::string& relative, const std::string& text, int64 time = 1700000000) {
    std::filesystem::path p = fRoot / relative;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement; a later flush would overwrite the
    // time set next.
    std::ofstream(p, std::ios::binary) << text;
    SetTime(p, time);
    return p;
  }
  static void SetTime(const std::filesystem::path& p, int64 seconds) {
    // Access and modification time, both in whole seconds.
    struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
  }

  static IBookList* List() {
    ISession* s = GetExecutionContextSession();
    if (!s) return nullptr;
    InterfacePtr<IBookList> list(static_cast<IBookList*>(s->QueryInterface(IBookList::kDefaultIID)));
    return list.get();
  }

  // A refusal is reported without stopping the test, so callers assert the result before using it.
  InterfacePtr<IBookContent> Open(const std::filesystem::path& file) {
    IBookContent* book = nullptr;
    hostbook::BookStatus st = hostbook::OpenBook(QLFile(file), &book);
    EXPECT_TRUE(st.ok()) << st.message;
    return InterfacePtr<IBookContent>(book);
  }

  static InterfacePtr<IBookContentMgr> Mgr(IBookContent* book) {
    return InterfacePtr<IBookContentMgr>(
        static_cast<IBookContentMgr*>(book->QueryInterface(IBookContentMgr::kDefaultIID)));
  }
  static InterfacePtr<IBookContentEntry> Entry(IBookContent* book, int32 index) {
    IDataBase* db = ::GetDataBase(book);
    UID uid = Mgr(book)->GetEntryUID(index);
    return InterfacePtr<IBookContentEntry>(
        static_cast<IBookContentEntry*>(db->Instantiate(uid, IBookContentEntry::kDefaultIID)));
  }

  hostkernel::ScopedSession fSession;
  std::filesystem::path fRoot;
};

}  // namespace booktest
