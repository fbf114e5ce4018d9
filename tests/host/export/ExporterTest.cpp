// The host's exporter: page ranges, the QLML mapping (names, escapes, exclusive files), both exports
// of a real document as background tasks (unusable targets start nothing), a PDF that qpdf's check
// accepts with every font embedded and subset, the session's page range, and how a failure or a
// cancel on the way ends a task.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "document/DocumentModel.h"
#include "export/ExportHold.h"
#include "export/PageRange.h"
#include "export/QlmlWriter.h"
#include "host/IDocument.h"
#include "host/IQLMLExportService.h"
#include "host/IServiceRegistry.h"
#include "host/ISessionPrefValue.h"
#include "host/InterfacePtr.h"
#include "host/PreferenceUtils.h"
#include "host/Session.h"
#include "kernel/Kernel.h"
#include "support/PdfChecks.h"
#include "task/Tasks.h"

namespace {

namespace fs = std::filesystem;

class ExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok()) << fSession.status().message;
    char name[] = "/tmp/host-export-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    fDir = name;
  }
  void TearDown() override {
    hostexport::ReleaseExports();
    hostdoc::CloseAllDocuments();
    std::error_code ec;
    fs::remove_all(fDir, ec);
  }
  InterfacePtr<IQLMLExportService> Exporter() {
    InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
    return InterfacePtr<IQLMLExportService>(static_cast<IQLMLExportService*>(
        registry->QueryNthServiceProvider(kQLMLExportService, 0, kQLMLExportServiceIID)));
  }
  InterfacePtr<IDocument> OpenExample(const char* relative) {
    IDocument* raw = nullptr;
    const fs::path example = fs::path(QUILL_SOURCE_DIR) / "examples" / relative;
    EXPECT_TRUE(hostdoc::OpenDocument(QLFile(example), hostdoc::OpenMode::kNormal, &raw).ok()) << example;
    return InterfacePtr<IDocument>(raw);
  }
  // Starts the export of `kind` ("pdf" or "qlml") into `target`.
  TaskInfo Start(const std::string& kind, IDocument* doc, const fs::path& target) {
    InterfacePtr<IQLMLExportService> exporter = Exporter();
    TaskInfo task;
    const ErrorCode started = kind == "pdf"
                                  ? exporter->ExportPDF(IQLMLExportService::kExportDocument, kInvalidUIDRef,
                                                        0, QLFile(target), &task, doc)
                                  : exporter->ExportQLML(::GetUIDRef(doc), QLFile(target), kTrue, &task);
    EXPECT_EQ(started, kSuccess) << kind;
    return task;
  }
  static int32 ErrorAlerts(const TaskInfo& task) {
    int32 n = 0;
    for (const TaskAlertMessage& m : task.GetAlertMessages()) n += m.type == int32(TaskAlertType::kError);
    return n;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  hostkernel::ScopedSession fSession;
  fs::path fDir;
};

TEST(PageRangeTest, RangesNameThePagesOfTheDocument) {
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
    if (c.ok) {
      EXPECT_EQ(pages, c.pages) << c.spec;
    }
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
  EXPECT_EQ(none.GetID(), kInvalidTaskID);
  fs::create_symlink(fDir / "elsewhere.pdf", fDir / "link.pdf");
  EXPECT_EQ(exporter->ExportPDF(1, kInvalidUIDRef, 0, QLFile(fDir / "link.pdf"), &none, doc),
            kInvalidParameterError);
  EXPECT_FALSE(fs::exists(fDir / "elsewhere.pdf"));
}

TEST_F(ExporterTest, ThePdfPassesQpdfsCheckWithEveryFontEmbeddedAndSubset) {
  // The brochure: text in two DejaVu faces, a font no machine has, a placed PDF with text of its own.
  InterfacePtr<IDocument> doc = OpenExample("brochure/brochure.qdoc");
  ASSERT_TRUE(doc);
  TaskInfo pdf = Start("pdf", doc.get(), fDir / "b.pdf");
  hosttask::WaitFor(pdf);
  ASSERT_EQ(pdf.GetCurrentState(), int32(TaskState::kCompleted));
  EXPECT_EQ(ErrorAlerts(pdf), 0);
  std::string said;
  EXPECT_EQ(pdfcheck::QpdfCheck(fDir / "b.pdf", &said), 0) << said;
  const std::vector<pdfcheck::FontFacts> fonts = pdfcheck::FontsOf(fDir / "b.pdf");
  EXPECT_FALSE(fonts.empty());
  for (const pdfcheck::FontFacts& f : fonts) {
    EXPECT_TRUE(f.embedded) << f.baseFont << " " << f.subtype;
    if (f.subtype != "/Type3") {
      EXPECT_TRUE(f.subset) << f.baseFont;
    }
  }
}

TEST_F(ExporterTest, TheSessionsPageRangeChoosesThePagesAndAnUnusableRangeMeansAll) {
  InterfacePtr<IDocument> doc = OpenExample("brochure/brochure.qdoc");
  ASSERT_TRUE(doc);
  InterfacePtr<ISessionPrefValue> range(
      static_cast<ISessionPrefValue*>(QuerySessionPreferences(kSessionPrefValueIID)));
  ASSERT_TRUE(range);
  const struct {
    int32 value;
    const char* spec;
    int pages;
  } cases[] = {{ISessionPrefValue::kPageRange, "2-3", 2},
               {ISessionPrefValue::kPageRange, "3", 1},
               {ISessionPrefValue::kPageRange, "9", 3},
               {ISessionPrefValue::kAllPages, "2", 3}};
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row);
    range->SetValue(c.value);
    range->SetString(QRString(std::string_view(c.spec)));
    const fs::path file = fDir / ("r" + std::to_string(row++) + ".pdf");
    TaskInfo pdf = Start("pdf", doc.get(), file);
    hosttask::WaitFor(pdf);
    ASSERT_EQ(pdf.GetCurrentState(), int32(TaskState::kCompleted));
    QPDF read;
    read.processFile(file.c_str());
    EXPECT_EQ(int(read.getAllPages().size()), c.pages);
  }
  range->SetValue(ISessionPrefValue::kAllPages);
}

TEST_F(ExporterTest, AFailureOnTheWayPostsAnErrorAlertAndLeavesNothingBehind) {
  // The export is held until a folder has taken its target's place, so the written file cannot be
  // put there: the task ends failed with an error alert, its part file is gone and the folder (with
  // what it holds) is as it was.
  InterfacePtr<IDocument> doc = OpenExample("brochure/brochure.qdoc");
  ASSERT_TRUE(doc);
  for (const std::string kind : {"pdf", "qlml"}) {
    SCOPED_TRACE(kind);
    const fs::path target = fDir / ("b." + kind);
    hostexport::HoldExports(hostexport::kPdfExport | hostexport::kQlmlExport);
    TaskInfo task = Start(kind, doc.get(), target);
    fs::create_directories(target);
    std::ofstream(target / "kept") << "kept";
    hostexport::ReleaseExports();
    hosttask::WaitFor(task);
    EXPECT_EQ(task.GetCurrentState(), int32(TaskState::kFailed));
    EXPECT_EQ(ErrorAlerts(task), 1);
    EXPECT_EQ(Read(target / "kept"), "kept");
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(fDir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"b.pdf", "b.qlml"}));
}

TEST_F(ExporterTest, ACancelledExportEndsCancelledWithoutAFileOrAnAlert) {
  InterfacePtr<IDocument> doc = OpenExample("brochure/brochure.qdoc");
  ASSERT_TRUE(doc);
  hostexport::HoldExports(hostexport::kPdfExport | hostexport::kQlmlExport);
  TaskInfo pdf = Start("pdf", doc.get(), fDir / "b.pdf");
  TaskInfo qlml = Start("qlml", doc.get(), fDir / "b.qlml");
  EXPECT_TRUE(IsTaskRunning(pdf.GetCurrentState()));
  qlml.Cancel();
  pdf.Cancel();
  hosttask::WaitFor(pdf);
  hosttask::WaitFor(qlml);
  for (const TaskInfo* t : {&pdf, &qlml}) {
    EXPECT_EQ(t->GetCurrentState(), int32(TaskState::kCancelled));
    EXPECT_TRUE(t->GetAlertMessages().empty());
  }
  EXPECT_TRUE(fs::is_empty(fDir));
}

}  // namespace
