// A document's print settings as the host answers them: IPrintData over the file's member, the bleed
// through the print utilities, the formatters, the page-size service and how each ink prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/DocumentModel.h"
#include "host/IDocument.h"
#include "host/IInk.h"
#include "host/IInkList.h"
#include "host/IPageSizeList.h"
#include "host/IPrintData.h"
#include "host/IServiceRegistry.h"
#include "host/IValueFormat.h"
#include "host/Session.h"
#include "kernel/Kernel.h"

namespace {

namespace fs = std::filesystem;

// Writes small .qdoc files, opens them as real documents in a live session and checks what the
// host's interfaces answer about printing. OpenWith creates and opens a file, and Settings takes
// IPrintData from that document's workspace. The opened documents are held in fOpen until
// TearDown, which also removes the folder. The tests then follow the same settings through the
// print utilities, a saved copy, the value formatters, the page-size service and the ink list.
class PrintSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fSession.status().ok());
    // The process id keeps test processes running side by side out of each other's folder.
    fDir = fs::temp_directory_path() / ("qdoc-print-" + std::to_string(::getpid()));
    fs::create_directories(fDir);
  }
  void TearDown() override {
    // The order matters: the references go first, then the documents are closed, and their files
    // are deleted last.
    fOpen.clear();
    hostdoc::CloseAllDocuments();
    fs::remove_all(fDir);
  }
  // The members are placed after the preferences, so a non-empty string starts with a comma. The
  // returned pointer stays held by fOpen, and callers need not release it.
  IDocument* OpenWith(const std::string& members) {
    // Each document a file of its own: opening a file already open answers its document again.
    const fs::path file = fDir / ("doc-" + std::to_string(fOpen.size()) + ".qdoc");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before OpenDocument reads it.
    std::ofstream(file) << R"({"format": "quill-document", "version": 1, "spreads": [{"pages": [{}]}],
        "preferences": {"pageWidth": 600, "pageHeight": 800, "bleed": {"top": 9, "bottom": 9, "inside": 0, "outside": 6}})"
                        << members << "}";
    IDocument* doc = nullptr;
    hostdoc::DocStatus st = hostdoc::OpenDocument(QLFile(file), hostdoc::OpenMode::kNormal, &doc);
    // An ASSERT would return without a value, which a function returning a pointer cannot do, so a
    // failed open is recorded here and the test goes on.
    EXPECT_TRUE(st.ok()) << st.message;
    fOpen.emplace_back(doc);
    return doc;
  }
  static InterfacePtr<IPrintData> Settings(IDocument* doc) {
    return InterfacePtr<IPrintData>(static_cast<IPrintData*>(doc->GetDocWorkSpace().Instantiate(kPrintDataIID)));
  }

  // Members are destroyed in reverse order, so the session, declared first, outlives the path and
  // the document references.
  hostkernel::ScopedSession fSession;
  fs::path fDir;
  std::vector<InterfacePtr<IDocument>> fOpen;
};

TEST_F(PrintSettingsTest, DefaultsTakeThePageSizeAndTheDocumentsBleed) {
  // No member: the paper is the page, the bleed the document's, composite CMYK, one copy.
  IDocument* doc = OpenWith("");
  InterfacePtr<IPrintData> s = Settings(doc);
  ASSERT_TRUE(s);
  // The 600 by 800 comes from the preferences that OpenWith writes into each file.
  EXPECT_EQ(s->GetPaperRect(), QRRect(0, 0, 600, 800));
  EXPECT_EQ(s->GetColorOutput(), IPrintData::kCompositeCMYK);
  EXPECT_EQ(s->GetCopies(), 1);
  EXPECT_EQ(s->GetPageRangeMode(), IPrintData::kAllPages);
  InterfacePtr<IPrintUtils> utils(UtilsBoss::QueryUtils<IPrintUtils>());
  QRReal b[4] = {};
  ASSERT_TRUE(utils->GetBleedDistances(s, &b[0], &b[1], &b[2], &b[3]));
  // The four distances come back as top, bottom, inside, outside, the order of the preferences in
  // the file.
  EXPECT_EQ(std::vector<QRReal>(b, b + 4), (std::vector<QRReal>{9, 9, 0, 6}));
  EXPECT_FALSE(utils->GetBleedDistances(nullptr, &b[0], &b[1], &b[2], &b[3]));

  // This document has the same 600 by 800 page and the same preferences, so the different answers
  // below come from its print settings alone.
  IDocument* own = OpenWith(R"(, "printSettings": {"bleed": {"top": 1, "bottom": 2, "inside": 3, "outside": 4},
      "paper": {"width": 612, "height": 792}, "pages": "1"})");
  InterfacePtr<IPrintData> o = Settings(own);
  ASSERT_TRUE(utils->GetBleedDistances(o, &b[0], &b[1], &b[2], &b[3]));
  EXPECT_EQ(std::vector<QRReal>(b, b + 4), (std::vector<QRReal>{1, 2, 3, 4}));
  EXPECT_EQ(o->GetPaperRect(), QRRect(0, 0, 612, 792));
  EXPECT_EQ(o->GetPageRangeMode(), IPrintData::kPageRange);
  EXPECT_EQ(o->GetPageRange().GetUTF8String(), "1");
}

TEST_F(PrintSettingsTest, SettingsSurviveASavedCopy) {
  // Saved and reopened, a document prints as it did.
  IDocument* doc = OpenWith(R"(, "printSettings": {"copies": 4, "colorOutput": "separations", "flip": "both"})");
  // The copy has a path of its own, so opening it reads the saved file instead of answering the
  // document that is already open.
  const fs::path copy = fDir / "copy.qdoc";
  ASSERT_TRUE(hostdoc::SaveACopy(doc, QLFile(copy)).ok());
  IDocument* again = nullptr;
  ASSERT_TRUE(hostdoc::OpenDocument(QLFile(copy), hostdoc::OpenMode::kNormal, &again).ok());
  fOpen.emplace_back(again);
  InterfacePtr<IPrintData> s = Settings(again);
  EXPECT_EQ(s->GetCopies(), 4);
  EXPECT_EQ(s->GetColorOutput(), IPrintData::kSeparations);
  EXPECT_EQ(s->GetFlip(), IPrintData::kFlipBoth);
}

TEST_F(PrintSettingsTest, FormattersAndThePageSizeService) {
  // Scale in per cent, lengths in points; the service lists the usual papers.
  auto format = [](ClassID cls, QRReal v) {
    InterfacePtr<IValueFormat> f(static_cast<IValueFormat*>(CreateObject(cls, kValueFormatIID)));
    return f ? f->FormatValue(v).GetUTF8String() : std::string("<none>");
  };
  // A value is shown with at most three decimals here and no trailing zeros: 595.2756 becomes
  // "595.276 pt" and 792 stays "792 pt".
  EXPECT_EQ(format(kScaleFormatBoss, 62.5), "62.5%");
  EXPECT_EQ(format(kWidthFormatBoss, 595.2756), "595.276 pt");
  EXPECT_EQ(format(kHeightFormatBoss, 792), "792 pt");
  EXPECT_EQ(format(kTileOverlapFormatBoss, 18), "18 pt");
  InterfacePtr<IServiceRegistry> registry(GetExecutionContextSession(), kServiceRegistryIID);
  ASSERT_EQ(registry->GetServiceProviderCount(kPageSizeService), 1);
  InterfacePtr<IPageSizeList> list(
      static_cast<IPageSizeList*>(registry->QueryNthServiceProvider(kPageSizeService, 0, kPageSizeListIID)));
  ASSERT_TRUE(list);
  QRString name;
  QRPageSize size;
  ASSERT_TRUE(list->GetNthPageSize(0, &name, &size));
  EXPECT_EQ(name.GetUTF8String(), "Letter");
  EXPECT_EQ(size, QRPageSize(612, 792));
  EXPECT_FALSE(name.IsTranslatable());
  // Indexes start at 0, so the count itself is one past the last paper and must be refused.
  EXPECT_FALSE(list->GetNthPageSize(list->GetPageSizeCount(), &name, &size));
}

TEST_F(PrintSettingsTest, InksPrintAsThePrintSettingsSay) {
  // An ink the settings list prints as listed; the process inks keep their usual screens otherwise.
  IDocument* doc = OpenWith(R"(, "inks": ["Varnish"], "printSettings": {"inks": [{"name": "Varnish", "print": false,
      "angle": 22.5, "frequency": 120, "neutralDensity": 0.1, "toProcess": true, "trapSequence": 9}]})");
  InterfacePtr<IInkList> list(static_cast<IInkList*>(doc->GetDocWorkSpace().Instantiate(kInkListIID)));
  IDataBase* db = doc->GetDocDataBase();
  // FindInk looks a name up in the document's ink list, and the database then turns the answer
  // into an IInk.
  auto ink = [&](const char* name) {
    return InterfacePtr<IInk>(static_cast<IInk*>(db->Instantiate(list->FindInk(QRString(std::string_view(name))), kInkIID)));
  };
  InterfacePtr<IInk> varnish = ink("Varnish");
  ASSERT_TRUE(varnish);
  EXPECT_FALSE(varnish->IsPrinting());
  EXPECT_EQ(varnish->GetScreenAngle(), 22.5);
  EXPECT_EQ(varnish->GetScreenFrequency(), 120);
  EXPECT_EQ(varnish->GetNeutralDensity(), 0.1);
  EXPECT_TRUE(varnish->IsConvertedToProcess());
  EXPECT_EQ(varnish->GetTrapSequence(), 9);
  InterfacePtr<IInk> magenta = ink("Process Magenta");
  EXPECT_TRUE(magenta->IsPrinting());
  // Magenta is missing from the listed inks, so it shows that listing Varnish leaves the other
  // inks at their own angle, frequency and density.
  EXPECT_EQ(magenta->GetScreenAngle(), 75);
  EXPECT_EQ(magenta->GetScreenFrequency(), 150);
  EXPECT_EQ(magenta->GetNeutralDensity(), 0.76);
  EXPECT_EQ(ink("Process Black")->GetScreenAngle(), 45);
}

}  // namespace
