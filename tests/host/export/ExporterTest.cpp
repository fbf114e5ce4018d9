// The host's exporter: page ranges, the QLML mapping (names, escapes, exclusive files), and both
// exports of a real document as background tasks; unusable targets start nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "document/DocumentModel.h"
#include "export/PageRange.h"
#include "export/QlmlWriter.h"
#include "host/IDocument.h"
#include "host/IQLMLExportService.h"
#include "host/IServiceRegistry.h"
#include "host/InterfacePtr.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "task/Tasks.h"

namespace {

namespace fs = std::filesystem;

// Runs page-range parsing on plain strings, the JSON-to-QLML mapping on a small literal, and both
// exports on a real document. The fixture opens a session and makes a new folder under /tmp for
// each test, and what a test writes lands there, so the folder's entries can be counted and
// removed together. The export test takes the service from the session's registry, starts the PDF
// and QLML tasks side by side, and must wait for both before it looks at their states or files.
// The page-range cases need neither session nor folder and stay outside the fixture.
class ExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    // mkdtemp overwrites the six X characters in place, so the name has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/host-export-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    fDir = name;
  }
  void TearDown() override {
    hostdoc::CloseAllDocuments();
    // With an error code, a removal that fails is ignored and does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  InterfacePtr<IQLMLExportService> Exporter() {
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
    // The cast relies on the interface ID in the same call: the ID asked for and the type cast to
    // must change together.
    return InterfacePtr<IQLMLExportService>(static_cast<IQLMLExportService*>(
        registry->QueryNthServiceProvider(kQLMLExportService, 0, kQLMLExportServiceIID)));
  }
  // Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
  // string, which then fails the caller's prefix check.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  hostkernel::ScopedSession fSession;
  fs::path fDir;
};

TEST(PageRangeTest, RangesNameThePagesOfTheDocument) {
  // Pages count from one in the text and from zero in the result, which comes back sorted and
  // without duplicates: with five pages, "3,1,3" gives 0 and 2. Page 6 lies past the end, "3-2"
  // runs backwards, and 99999999999 exceeds 32 bits, so it must be refused and not wrapped into a
  // valid page.
  const struct {
    const char* spec;
    bool ok;
    std::vector<size_t> pages;
  } cases[] = {{"1", true, {0}},          {"1-3, 5", true, {0, 1, 2, 4}},
               {"3,1,3", true, {0, 2}},   {"5", true, {4}},
               {"6", false, {}},          {"0", false, {}},
               {"3-2", false, {}},        {"", false, {}},
               {"1,", false, {}},         {"a", false, {}},
               {"99999999999", false, {}}};
  for (const auto& c : cases) {
    std::vector<size_t> pages;
    EXPECT_EQ(hostexport::ParsePageRange(c.spec, 5, &pages), c.ok) << c.spec;
    if (c.ok) EXPECT_EQ(pages, c.pages) << c.spec;
  }
}

TEST_F(ExporterTest, QlmlMapsKeysAndEscapesWhatXmlCannotHold) {
  const fs::path file = fDir / "d.qlml";
  std::string why;
  ASSERT_TRUE(hostexport::WriteQlml(
      R"({"name":"a\u0001b","2d":[1,true,null],"xmlns":"x","ok-key":{"k":"v"}})", file, nullptr, &why))
      << why;
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_file(file.c_str()));
  pugi::xml_node doc = xml.child("qlml").child("document");
  EXPECT_STREQ(xml.child("qlml").attribute("version").value(), "1");
  EXPECT_STREQ(doc.child("name").attribute("escaped").value(), "json");
  // The value is the six-character escape spelled out as text; the escaped attribute checked above
  // tells a reader to decode it.
  EXPECT_STREQ(doc.child("name").text().get(), "a\\u0001b");
  pugi::xml_node array = doc.find_child_by_attribute("member", "name", "2d");
  ASSERT_TRUE(array);
  EXPECT_STREQ(array.attribute("type").value(), "array");
  EXPECT_STREQ(array.first_child().text().get(), "1");
  EXPECT_STREQ(array.first_child().next_sibling().attribute("type").value(), "boolean");
  EXPECT_TRUE(doc.find_child_by_attribute("member", "name", "xmlns"));
  EXPECT_STREQ(doc.child("ok-key").child("k").text().get(), "v");
  // A file already there is never written through.
  EXPECT_FALSE(hostexport::WriteQlml("{}", file, nullptr, &why));
}

TEST_F(ExporterTest, BothExportsOfADocumentRunAsTasksAndUnusableTargetsStartNothing) {
  IDocument* raw = nullptr;
  const fs::path example = fs::path(QUILL_SOURCE_DIR) / "examples" / "brochure-pages.qdoc";
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(example), hostdoc::OpenMode::kNormal, &raw).ok());
  InterfacePtr<IDocument> doc(raw);
  InterfacePtr<IQLMLExportService> exporter = Exporter();
  ASSERT_TRUE(exporter);
  TaskInfo pdf, qlml;
  ASSERT_EQ(exporter->ExportPDF(IQLMLExportService::kExportDocument, kInvalidUIDRef, 0,
                                QLFile(fDir / "b.pdf"), &pdf, doc),
            kSuccess);
  ASSERT_EQ(exporter->ExportQLML(::GetUIDRef(doc.get()), QLFile(fDir / "b.qlml"), kTrue, &qlml), kSuccess);
  // The export calls return success once the tasks are started; states and files are settled only
  // after these waits.
  hosttask::WaitFor(pdf);
  hosttask::WaitFor(qlml);
  EXPECT_EQ(pdf.GetCurrentState(), int32(TaskState::kCompleted));
  EXPECT_EQ(qlml.GetCurrentState(), int32(TaskState::kCompleted));
  EXPECT_TRUE(Read(fDir / "b.pdf").starts_with("%PDF-1.4"));
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_file((fDir / "b.qlml").c_str()));
  // Only the two files: the parts they were written as are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(fDir), fs::directory_iterator()), 2);

  // A target in a folder that does not exist starts nothing; a link in the target's place neither.
  TaskInfo none;
  EXPECT_EQ(exporter->ExportQLML(::GetUIDRef(doc.get()), QLFile(fDir / "no" / "b.qlml"), kTrue, &none),
            kFileNotFoundError);
  // The task info still holds the invalid ID, which shows that no task was made for the refused
  // target.
  EXPECT_EQ(none.GetID(), kInvalidTaskID);
  // The link dangles on purpose: had the export followed it, elsewhere.pdf would now exist, and
  // that is what the last check looks for.
  fs::create_symlink(fDir / "elsewhere.pdf", fDir / "link.pdf");
  EXPECT_EQ(exporter->ExportPDF(1, kInvalidUIDRef, 0, QLFile(fDir / "link.pdf"), &none, doc),
            kInvalidParameterError);
  EXPECT_FALSE(fs::exists(fDir / "elsewhere.pdf"));
}

}  // namespace
