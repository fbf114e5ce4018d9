// Books for the book inventory tests: a scratch folder with .qbook files that list documents (the
// fixtures and examples by their absolute paths, or documents written into the folder), opened into
// the session, with the application's preflight source data naming the book while a test runs.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PackageTestSession.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/IBookContent.h"
#include "host/IBookContentMgr.h"
#include "host/IBookList.h"
#include "host/IDocumentList.h"
#include "package/IPreflightSrcData.h"

namespace packagetest {

class BookTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    std::random_device rd;
    fRoot = std::filesystem::temp_directory_path() / ("quill-bookinv-" + std::to_string(rd()));
    std::filesystem::create_directories(fRoot);
  }
  void TearDown() override {
    if (InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>()) source->Set(nullptr, 0);
    fBooks.clear();
    PackageTest::TearDown();
    ISession* s = GetExecutionContextSession();
    InterfacePtr<IBookList> list(s ? static_cast<IBookList*>(s->QueryInterface(IBookList::kDefaultIID))
                                   : nullptr);
    while (InterfacePtr<IBookContent> book{list ? list->QueryCurrentBook() : nullptr})
      if (!hostbook::CloseBook(book.get()).ok()) break;
    std::error_code ec;
    std::filesystem::remove_all(fRoot, ec);
  }

  std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
    const std::filesystem::path p = fRoot / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // A book of these documents (absolute paths), opened and named by the source data; the book
  // belongs to its database, and the test's reference goes with the fixture.
  IBookContent* MakeBook(const std::vector<std::filesystem::path>& documents,
                         const std::string& name = "book") {
    std::string text = R"({"format":"quill-book","version":1,"documents":[)";
    for (size_t i = 0; i < documents.size(); ++i)
      text += (i ? "," : "") + std::string(R"({"path":")") + documents[i].string() + R"("})";
    text += "]}";
    IBookContent* raw = nullptr;
    hostbook::BookStatus st = hostbook::OpenBook(QLFile(WriteFile(name + ".qbook", text)), &raw);
    EXPECT_TRUE(st.ok()) << st.message;
    if (!raw) return nullptr;
    fBooks.emplace_back(raw);
    if (InterfacePtr<IPreflightSrcData> source = OnApplication<IPreflightSrcData>()) source->Set(raw, 1);
    return raw;
  }
  UID EntryOf(IBookContent* book, int32 index) {
    InterfacePtr<IBookContentMgr> mgr(book, kBookContentMgrIID);
    return mgr ? mgr->GetEntryUID(index) : kInvalidUID;
  }
  static int32 OpenDocumentCount() {
    InterfacePtr<IQRUnknown> app(GetExecutionContextSession()->QueryApplication());
    InterfacePtr<IDocumentList> docs(app.get(), kDocumentListIID);
    return docs ? docs->GetDocCount() : -1;
  }
  static std::filesystem::path Chapter(int n) {
    return ExamplePath("book/chapter-" + std::to_string(n) + ".qdoc");
  }

  std::filesystem::path fRoot;
  std::vector<InterfacePtr<IBookContent>> fBooks;
};

// A document of one page whose rectangles lie on a shown or a hidden layer with the given opacity
// (100 for none), in this order.
struct Rect {
  bool hidden;
  int opacity;
};
inline std::string DocumentOfRects(const std::string& name, const std::vector<Rect>& rects) {
  std::string items;
  int uid = 20;
  for (const Rect& r : rects) {
    if (!items.empty()) items += ",";
    items += R"({"kind":"rectangle","layer":")" + std::string(r.hidden ? "Hidden" : "Shown") +
             R"(","bounds":[10,10,50,50],"uid":)" + std::to_string(uid++);
    if (r.opacity < 100) items += R"(,"opacity":)" + std::to_string(r.opacity);
    items += "}";
  }
  return R"({"format":"quill-document","version":1,"name":")" + name +
         R"(","layers":[{"name":"Shown","uid":2},{"name":"Hidden","visible":false,"uid":3}],)"
         R"("spreads":[{"uid":10,"pages":[{"uid":11}],"items":[)" +
         items + "]}]}";
}

}  // namespace packagetest
