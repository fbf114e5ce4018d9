// The host's own script objects through a script: the application, its documents and books, opening
// and closing them, and the refusals of what is gone.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ScriptTestSupport.h"
#include "book/BookModel.h"
#include "document/DocumentModel.h"
#include "host/IBookContent.h"
#include "host/IBookList.h"
#include "script/ScriptEngine.h"

namespace scripttest {
namespace {

namespace fs = std::filesystem;

// Runs JavaScript sources through RunScriptSource against real files and compares the outcome's
// code, message and result with expected ScriptData. SetUp writes two one-page documents and a
// book listing both into a temporary folder, and Run passes that folder to the script as args[0],
// from which the scripts build their paths. What a script leaves open belongs to the session and
// not to the script, so TearDown closes the documents, then the books, and only then deletes the
// folder.
class HostScriptObjectsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder;
    // remove_all clears what an earlier process with the same id may have left.
    fDir = fs::temp_directory_path() / ("quill-host-script-" + std::to_string(::getpid()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    for (const char* name : {"one.qdoc", "two.qdoc"})
      std::ofstream(fDir / name) << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})";
    std::ofstream(fDir / "set.qbook")
        << R"({"format":"quill-book","version":1,"documents":[{"path":"one.qdoc"},{"path":"two.qdoc"}]})";
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    InterfacePtr<IBookList> books(GetExecutionContextSession(), kBookListIID);
    // The current book is asked for again after each close, so the loop ends when none is left, or
    // at once when the session has no book list. A close that fails must break out, since the same
    // book could come back for ever.
    while (InterfacePtr<IBookContent> book{books ? books->QueryCurrentBook() : nullptr}) {
      if (!hostbook::CloseBook(book.get()).ok()) break;
    }
    fs::remove_all(fDir);
    ScriptTest::TearDown();
  }
  hostscript::RunOutcome Run(const std::string& source) {
    return hostscript::RunScriptSource(
        source, "host.qjs",
        ScriptData::RecordOf({{ScriptCodes::kArgumentsProperty,
                               ScriptData::ListOf({ScriptData::String(QRString(fDir.string()))})}}),
        nullptr);
  }
  fs::path fDir;
};

TEST_F(HostScriptObjectsTest, TheApplicationOpensListsAndClosesDocuments) {
  // The value of the last expression, `out`, is the script's result. Both indices are read before
  // a.close(), hence 0 and 1; afterwards the count drops from 2 to 1, a.isValid() is false, and
  // reading a.name throws an error whose number is the invalid-object code.
  const hostscript::RunOutcome r =
      Run("var dir = args[0];"
          "var a = app.open(dir + '/one.qdoc'); var b = app.open({file: dir + '/two.qdoc'});"
          "var out = [app.name, app.documents.length, a.name, b.filePath.name, "
          "app.documents.itemByName('two.qdoc').equals(b),"
          "           app.documents[0].equals(a), a.index, b.index];"
          "a.close(); out.push(app.documents.length, a.isValid());"
          "try { a.name; } catch (e) { out.push(e.number); }"
          "out");
  ASSERT_EQ(r.code, kSuccess) << r.message;
  auto S = [](const char* t) { return ScriptData::String(QRString(t)); };
  auto I = [](int32 i) { return ScriptData::Int32(i); };
  auto B = [](bool b) { return ScriptData::Boolean(b); };
  EXPECT_EQ(r.result, ScriptData::ListOf({S("Quillane"), I(2), S("one.qdoc"), S("two.qdoc"), B(true), B(true),
                                          I(0), I(1), I(1), B(false), I(kInvalidScriptObjectError)}));
}

TEST_F(HostScriptObjectsTest, BooksListTheirContents) {
  // Names differ by object: the book and its contents give theirs without the extension ("set",
  // "two"), while filePath.name keeps it ("one.qdoc"). Both c[1] and c.item(0) count from zero.
  const hostscript::RunOutcome r =
      Run("var book = app.open(args[0] + '/set.qbook');"
          "var c = book.bookContents; [book.name, app.books.length, c.length, c[1].name, "
          "c.item(0).filePath.name, c[1].index]");
  ASSERT_EQ(r.code, kSuccess) << r.message;
  EXPECT_EQ(r.result, ScriptData::ListOf({ScriptData::String(QRString("set")), ScriptData::Int32(1),
                                          ScriptData::Int32(2), ScriptData::String(QRString("two")),
                                          ScriptData::String(QRString("one.qdoc")), ScriptData::Int32(1)}));
}

// Opening what cannot be opened says why; read-only properties refuse a set.
TEST_F(HostScriptObjectsTest, RefusalsSayWhy) {
  struct Case {
    const char* source;
    ErrorCode code;
    const char* says;
  };
  // Messages name a parameter or property by its four-character code, not by the name the script
  // used: app.name is reported as 'pnam'.
  const Case cases[] = {
      {"app.open(args[0] + '/none.qdoc')", kFileNotFoundError, "none.qdoc"},
      {"app.open()", kMissingScriptParameterError, "'kfil' is required"},
      {"app.name = 'x'", kReadOnlyScriptPropertyError, "'pnam' cannot be set"},
      {"app.documents.add()", kScriptActionRefusedError, "cannot be created"},
  };
  for (const Case& c : cases) {
    const hostscript::RunOutcome r = Run(c.source);
    EXPECT_EQ(r.code, c.code) << c.source << ": " << r.message;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << c.source << ": " << r.message;
  }
}

}  // namespace
}  // namespace scripttest
