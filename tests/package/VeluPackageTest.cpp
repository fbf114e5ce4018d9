// The document packaging run on a copy of the example brochure: the package's exact tree with
// byte-identical copies, the saved copy's links, restored links and preferences, the safety cases
// (a file or a link in the way, a hostile document name, the document's own folder), cancellation at
// each stage with its clean-up, and opening only the instructions file the package holds.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <thread>

#include "PackageTestSession.h"
#include "export/ExportHold.h"
#include "host/CAlert.h"
#include "host/CmdUtils.h"
#include "host/IDocLinkQuery.h"
#include "host/ILink.h"
#include "host/ILinkResource.h"
#include "host/IOverriddenDocPrefs.h"
#include "host/ISessionPrefCmdData.h"
#include "host/ISessionPrefValue.h"
#include "host/PreferenceUtils.h"
#include "host/ProgressBar.h"
#include "package/IJobTicket.h"
#include "package/IVeluPackage.h"
#include "package/IVeluPrefs.h"
#include "script/ScriptFiles.h"
#include "task/Tasks.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below `root`, as paths relative to it ("Links/advert.pdf").
std::set<std::string> TreeOf(const fs::path& root) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    out.insert(fs::relative(it->path(), root).string());
  return out;
}

class VeluPackageTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    char name[] = "/tmp/velu-package-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    fTemp = name;
    // The brochure with the folders its links name, so the package is made from a private copy.
    fs::create_directories(fTemp / "src");
    for (const char* folder : {"brochure", "images", "art"})
      fs::copy(ExamplePath(folder), fTemp / "src" / folder, fs::copy_options::recursive);
    fDocFile = fTemp / "src" / "brochure" / "brochure.qdoc";
    fOriginal = ReadBytes(fDocFile);
    fDoc = Open(fDocFile);
    ASSERT_TRUE(fDoc);
    fEngine.reset(static_cast<IVeluPackage*>(CreateObject(kVeluPackageBoss, kVeluPackageIID)));
    ASSERT_TRUE(fEngine);
    fEngine->SetDocument(fDoc);
    fEngine->SetIncludePDF(kFalse);
    fEngine->SetIncludeQLML(kFalse);
    hostscript::TakeRecordedOpens();
  }
  void TearDown() override {
    ProgressRecorder::SetSink({});
    hostexport::ReleaseExports();
    fEngine.reset();
    PackageTest::TearDown();
    std::error_code ec;
    fs::permissions(fTemp, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(fTemp, ec);
  }

  int32 PackageInto(const fs::path& folder) {
    fEngine->SetPackageFolder(QLFile(folder));
    return fEngine->Package();
  }

  // The resolved path of every link of `doc`, in link order.
  static std::vector<std::string> LinkPaths(IDocument* doc) {
    IDataBase* db = doc->GetDocDataBase();
    InterfacePtr<IDocLinkQuery> query(
        static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
    std::vector<UID> links;
    query->QueryLinks(LinkQuery{}, &links, IDocLinkQuery::kInDocumentOrder);
    std::vector<std::string> out;
    for (UID uid : links) {
      InterfacePtr<ILink> link(static_cast<ILink*>(db->Instantiate(uid, kLinkIID)));
      InterfacePtr<ILinkResource> res(
          static_cast<ILinkResource*>(db->Instantiate(link->GetResourceUID(), kLinkResourceIID)));
      QLFile f;
      out.push_back(res && res->GetFile(&f) ? f.GetPathString() : std::string("(no file)"));
    }
    return out;
  }

  // The status of every link of `doc`, in link order.
  static std::vector<int> LinkStates(IDocument* doc) {
    IDataBase* db = doc->GetDocDataBase();
    InterfacePtr<IDocLinkQuery> query(
        static_cast<IDocLinkQuery*>(db->Instantiate(db->GetRootUID(), kDocLinkQueryIID)));
    std::vector<UID> links;
    query->QueryLinks(LinkQuery{}, &links, IDocLinkQuery::kInDocumentOrder);
    std::vector<int> out;
    for (UID uid : links) {
      InterfacePtr<ILink> link(static_cast<ILink*>(db->Instantiate(uid, kLinkIID)));
      InterfacePtr<ILinkResource> res(
          static_cast<ILinkResource*>(db->Instantiate(link->GetResourceUID(), kLinkResourceIID)));
      out.push_back(int(link->GetStatus()) * 16 + (res ? int(res->GetState()) : 15));
    }
    return out;
  }

  fs::path fTemp, fDocFile;
  std::string fOriginal;
  IDocument* fDoc = nullptr;
  InterfacePtr<IVeluPackage> fEngine;
};

TEST_F(VeluPackageTest, PackagesTheExactTreeWithByteIdenticalCopiesAndRestoresTheLinks) {
  // Fonts, links, the saved copy (pointing at the packaged links), a PDF with every font embedded
  // and a QLML file; the document's own links point at their own files again afterwards.
  fEngine->SetIncludePDF(kTrue);
  fEngine->SetIncludeQLML(kTrue);
  const std::vector<std::string> before = LinkPaths(fDoc);
  const std::vector<int> statesBefore = LinkStates(fDoc);
  std::vector<std::string> stages;
  ProgressRecorder::SetSink([&](const ProgressRecorder::State& s) {
    if (!s.taskText.empty() && (stages.empty() || stages.back() != s.taskText)) stages.push_back(s.taskText);
  });
  const fs::path pkg = fTemp / "pkg";
  ASSERT_EQ(PackageInto(pkg), package::kPackageSuccess);
  ProgressRecorder::SetSink({});
  EXPECT_EQ(TreeOf(pkg),
            (std::set<std::string>{"Document fonts", "Document fonts/DejaVuSans.ttf", "Links",
                                   "Links/advert.pdf", "Links/cover-rgb.png", "Links/plate-cmyk.tif",
                                   "brochure.pdf", "brochure.qdoc", "brochure.qlml"}));
  const fs::path src = fTemp / "src";
  for (const auto& [copy, original] : std::vector<std::pair<fs::path, fs::path>>{
           {pkg / "Links/advert.pdf", src / "art/advert.pdf"},
           {pkg / "Links/cover-rgb.png", src / "images/cover-rgb.png"},
           {pkg / "Links/plate-cmyk.tif", src / "images/plate-cmyk.tif"}}) {
    EXPECT_EQ(ReadBytes(copy), ReadBytes(original)) << copy;
  }
  ASSERT_EQ(fEngine->GetPackagedFonts().size(), 1u);
  EXPECT_EQ(fEngine->GetPackagedFonts()[0].GetPath(), pkg / "Document fonts" / "DejaVuSans.ttf");
  EXPECT_TRUE(fEngine->GetPackagedLinks().empty());
  EXPECT_EQ(LinkPaths(fDoc), before);
  // Links the run never moved keep what the document knew of them (the inaccessible URL link).
  EXPECT_EQ(LinkStates(fDoc), statesBefore);
  EXPECT_EQ(ReadBytes(fDocFile), fOriginal);

  // The stages in the order the run goes through them.
  auto at = [&](const char* text) { return std::find(stages.begin(), stages.end(), text) - stages.begin(); };
  EXPECT_LT(at("Copying fonts"), at("Copying links"));
  EXPECT_LT(at("Copying links"), at("Saving the copy of the publication"));
  EXPECT_LT(at("Saving the copy of the publication"), at("Restoring links"));
  EXPECT_LT(at("Restoring links"), ptrdiff_t(stages.size()));

  // The copy names the packaged files relative to itself, so the package can be moved whole.
  const std::string copyText = ReadBytes(pkg / "brochure.qdoc");
  for (const char* path : {"\"path\": \"Links/cover-rgb.png\"", "\"path\": \"Links/plate-cmyk.tif\"", "\"path\": \"Links/advert.pdf\""})
    EXPECT_NE(copyText.find(path), std::string::npos) << path;
  // The copy's links are the packaged files (the one the source misses stays missing).
  IDocument* copy = Open(pkg / "brochure.qdoc");
  ASSERT_TRUE(copy);
  const std::vector<std::string> copied = LinkPaths(copy);
  EXPECT_EQ(copied, (std::vector<std::string>{(pkg / "Links/cover-rgb.png").string(),
                                              (pkg / "Links/plate-cmyk.tif").string(),
                                              (pkg / "Links/advert.pdf").string(), before[3], "(no file)"}));

  // The PDF reads, has the document's three pages, and embeds every font it uses.
  QPDF pdf;
  pdf.processFile((pkg / "brochure.pdf").c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  EXPECT_EQ(pages.size(), 3u);
  int fonts = 0;
  for (QPDFPageObjectHelper& page : pages) {
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    QPDFObjectHandle dict =
        resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
    if (!dict.isDictionary()) continue;
    for (const std::string& key : dict.getKeys()) {
      QPDFObjectHandle font = dict.getKey(key);
      QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
      if (!descriptor.isDictionary() && font.getKey("/DescendantFonts").isArray())
        descriptor = font.getKey("/DescendantFonts").getArrayItem(0).getKey("/FontDescriptor");
      ASSERT_TRUE(descriptor.isDictionary()) << key;
      EXPECT_TRUE(descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
                  descriptor.hasKey("/FontFile3"))
          << key;
      ++fonts;
    }
  }
  EXPECT_GT(fonts, 0);
  EXPECT_NE(ReadBytes(pkg / "brochure.qlml").find("<qlml version=\"1\">"), std::string::npos);
}

TEST_F(VeluPackageTest, WithoutExportsTheStagesMoveTheBarByFifths) {
  // The rest weight is the whole bar: stages 1 to 4 set it to 20, 40, 60 and 80 percent.
  std::vector<double> fractions;
  ProgressRecorder::SetSink([&](const ProgressRecorder::State& s) {
    if (s.depth == 1) fractions.push_back(s.fraction);
  });
  ASSERT_EQ(PackageInto(fTemp / "pkg"), package::kPackageSuccess);
  ProgressRecorder::SetSink({});
  for (double expected : {0.2, 0.4, 0.6, 0.8}) {
    EXPECT_TRUE(std::any_of(fractions.begin(), fractions.end(), [&](double f) { return std::abs(f - expected) < 1e-9; }))
        << expected << " in " << ::testing::PrintToString(fractions);
  }
}

TEST_F(VeluPackageTest, TheLinkOptionsDecideWhatTheCopyNamesAndTheDocumentKeepsItsOwnLinks) {
  // Graphics copied and relinked: the copy names the packaged files. Copied but not relinked, or not
  // copied: the copy names the document's own files. Whichever options, the document's links are
  // its own again after the run.
  const std::vector<std::string> before = LinkPaths(fDoc);
  const fs::path pkgLinks = fTemp / "pkg-0" / "Links";
  const std::vector<std::string> relinked = {(pkgLinks / "cover-rgb.png").string(),
                                             (pkgLinks / "plate-cmyk.tif").string(),
                                             (pkgLinks / "advert.pdf").string(), before[3], before[4]};
  const struct {
    bool copy, relink;
    bool linksCopied;
    bool copyNamesPackage;
  } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(row);
    fEngine->SetCopyLinkedGraphics(c.copy ? kTrue : kFalse);
    fEngine->SetUpdateGraphicLinks(c.relink ? kTrue : kFalse);
    const fs::path pkg = fTemp / ("pkg-" + std::to_string(row++));
    ASSERT_EQ(PackageInto(pkg), package::kPackageSuccess);
    EXPECT_EQ(LinkPaths(fDoc), before);
    EXPECT_EQ(fs::exists(pkg / "Links" / "cover-rgb.png"), c.linksCopied);
    IDocument* copy = Open(pkg / "brochure.qdoc");
    ASSERT_TRUE(copy);
    std::vector<std::string> expected = c.copyNamesPackage ? relinked : before;
    EXPECT_EQ(LinkPaths(copy), expected);
  }
}

TEST_F(VeluPackageTest, OpenLinkedDocumentsWithChangesAreSavedOnOneAnswer) {
  // A document placing two others that are open with unsaved changes: the run asks once; "OK" saves
  // both before they are copied, "Cancel" saves neither. The copies in "Links" are what the files
  // held then.
  const fs::path src = fTemp / "src";
  const std::string empty = R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}]}]})";
  const struct {
    int16 answer;
    bool saved;
  } cases[] = {{1, true}, {2, false}};
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const fs::path dir = src / ("placing-" + std::to_string(row));
    fs::create_directories(dir);
    for (const char* name : {"a.qdoc", "b.qdoc"}) std::ofstream(dir / name) << empty;
    std::ofstream(dir / "main.qdoc") << R"({"format":"quill-document","version":1,"spreads":[{"pages":[{}],
      "items":[{"kind":"graphicFrame","bounds":[0,0,100,100],"children":[{"kind":"image","bounds":[0,0,100,100],"link":"a"}]},
               {"kind":"graphicFrame","bounds":[0,200,100,300],"children":[{"kind":"image","bounds":[0,200,100,300],"link":"b"}]}]}],
      "links":[{"id":"a","path":"a.qdoc"},{"id":"b","path":"b.qdoc"}]})";
    for (const char* name : {"a.qdoc", "b.qdoc"}) {
      IDocument* doc = Open(dir / name);
      ASSERT_TRUE(doc);
      InterfacePtr<IOverriddenDocPrefs> prefs(
          static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, doc)));
      ASSERT_TRUE(prefs);
      CmdUtils::AutoUndoSequencePtr sequence(doc->GetDocDataBase());
      prefs->SetMode(prefs->GetMode() + 1);
      ASSERT_TRUE(doc->GetDocDataBase()->IsModified());
    }
    IDocument* main = Open(dir / "main.qdoc");
    ASSERT_TRUE(main);
    fEngine->SetDocument(main);
    AlertRecorder::Clear();
    AlertRecorder::QueueModalAnswer(c.answer);
    const fs::path pkg = fTemp / ("pkg-" + std::to_string(row++));
    ASSERT_EQ(PackageInto(pkg), package::kPackageSuccess);
    const std::vector<AlertRecorder::Record> alerts = AlertRecorder::GetRecords();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text,
              "Some linked documents are open and have unsaved changes. Save them before packaging?");
    for (const char* name : {"a.qdoc", "b.qdoc"}) {
      EXPECT_EQ(ReadBytes(dir / name) != empty, c.saved) << name;
      EXPECT_EQ(ReadBytes(pkg / "Links" / name), ReadBytes(dir / name)) << name;
    }
  }
  AlertRecorder::Clear();
}

TEST_F(VeluPackageTest, ASecondRunStartsFromEmptyListsAndAnExistingNameIsNotCopiedAgain) {
  // Into the same folder again: the font is there already, so nothing is copied or listed.
  ASSERT_EQ(PackageInto(fTemp / "pkg"), package::kPackageSuccess);
  ASSERT_EQ(fEngine->GetPackagedFonts().size(), 1u);
  ASSERT_EQ(PackageInto(fTemp / "pkg"), package::kPackageSuccess);
  EXPECT_TRUE(fEngine->GetPackagedFonts().empty());
}

TEST_F(VeluPackageTest, AFileAtThePackagePathIsRefusedAndKept) {
  const fs::path pkg = fTemp / "pkg";
  std::ofstream(pkg) << "keep me";
  EXPECT_EQ(PackageInto(pkg), package::kPackageFolderFailed);
  EXPECT_EQ(ReadBytes(pkg), "keep me");
}

TEST_F(VeluPackageTest, ALinkInsideAnExistingFolderIsNeverFollowedAndWhatWasThereStays) {
  // "Links" is a link to a folder elsewhere: refused (3); the link, the folder it names and the
  // files that were in the package folder before all stay as they were.
  const fs::path pkg = fTemp / "pkg", elsewhere = fTemp / "elsewhere";
  fs::create_directories(pkg);
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "precious.txt") << "precious";
  std::ofstream(pkg / "old.txt") << "old";
  fs::create_directory_symlink(elsewhere, pkg / "Links");
  EXPECT_EQ(PackageInto(pkg), package::kPackageFolderFailed);
  EXPECT_TRUE(fs::is_symlink(pkg / "Links"));
  EXPECT_EQ(TreeOf(elsewhere), std::set<std::string>{"precious.txt"});
  EXPECT_EQ(ReadBytes(pkg / "old.txt"), "old");
  EXPECT_FALSE(fs::exists(pkg / "Document fonts"));
}

TEST_F(VeluPackageTest, ALinkInAnExistingLinksFolderIsNeitherFollowedNorReplaced) {
  // "Links/cover-rgb.png" is a link to a file elsewhere: the copy takes the next name, the link and
  // the file it names stay as they were.
  const fs::path pkg = fTemp / "pkg", victim = fTemp / "victim.png";
  fs::create_directories(pkg / "Links");
  std::ofstream(victim) << "victim";
  fs::create_symlink(victim, pkg / "Links" / "cover-rgb.png");
  ASSERT_EQ(PackageInto(pkg), package::kPackageSuccess);
  EXPECT_EQ(ReadBytes(victim), "victim");
  EXPECT_TRUE(fs::is_symlink(pkg / "Links" / "cover-rgb.png"));
  EXPECT_EQ(ReadBytes(pkg / "Links" / "cover-rgb 1.png"),
            ReadBytes(fTemp / "src" / "images" / "cover-rgb.png"));
  fs::remove(victim);
}

TEST_F(VeluPackageTest, AHostileDocumentNameStaysOneComponentInsideThePackage) {
  // A document file named "..<newline>brochure.qdoc" names the copy and the exports; each lands
  // inside the package folder as one harmless name, and nothing is written anywhere else.
  const fs::path hostile = fDocFile.parent_path() / "..\nbrochure.qdoc";
  fs::copy_file(fDocFile, hostile);
  IDocument* doc = Open(hostile);
  ASSERT_TRUE(doc);
  fEngine->SetDocument(doc);
  fEngine->SetIncludePDF(kTrue);
  fEngine->SetIncludeQLML(kTrue);
  const fs::path pkg = fTemp / "pkg";
  ASSERT_EQ(PackageInto(pkg), package::kPackageSuccess);
  const std::set<std::string> tree = TreeOf(pkg);
  EXPECT_TRUE(tree.contains("_._brochure.qdoc")) << ::testing::PrintToString(tree);
  EXPECT_TRUE(tree.contains("_._brochure.pdf"));
  EXPECT_TRUE(tree.contains("_._brochure.qlml"));
  for (const auto& entry : fs::directory_iterator(fTemp))
    EXPECT_TRUE(entry.path().filename() == "pkg" || entry.path().filename() == "src") << entry.path();
  EXPECT_EQ(TreeOf(fTemp / "src" / "brochure"),
            (std::set<std::string>{"brochure.qdoc", "..\nbrochure.qdoc"}));
}

TEST_F(VeluPackageTest, ThePackageInTheDocumentsOwnFolderNeverOverwritesTheOriginal) {
  const fs::path own = fDocFile.parent_path();
  ASSERT_EQ(PackageInto(own), package::kPackageSuccess);
  EXPECT_EQ(ReadBytes(fDocFile), fOriginal);
  EXPECT_TRUE(fs::exists(own / "brochure.qdoc1.qdoc"));
  // The folder existed, so it and the files in it stay; the subfolders that received files stay.
  EXPECT_TRUE(fs::exists(own / "Links" / "advert.pdf"));
}

TEST_F(VeluPackageTest, ACancelAtEachStageRemovesWhatTheRunMadeAndRestoresTheDocument) {
  // The user cancels while each stage runs; the run answers cancelled, the folders it made are gone,
  // the document's links are its own again and its file is untouched.
  const std::vector<std::string> before = LinkPaths(fDoc);
  for (const char* stage :
       {"Copying fonts", "Copying links", "Saving the copy of the publication", "Restoring links"}) {
    SCOPED_TRACE(stage);
    fEngine->SetIncludePDF(kTrue);
    fEngine->SetIncludeQLML(kTrue);
    bool due = false;
    ProgressRecorder::SetSink([&](const ProgressRecorder::State& s) { due = due || s.taskText == stage; },
                              [&] { return due; });
    const fs::path pkg = fTemp / (std::string("pkg-") + std::to_string(stage[1]));
    EXPECT_EQ(PackageInto(pkg), package::kPackageCancelled);
    ProgressRecorder::SetSink({});
    EXPECT_FALSE(fs::exists(pkg));
    EXPECT_EQ(LinkPaths(fDoc), before);
    EXPECT_EQ(ReadBytes(fDocFile), fOriginal);
  }
}

TEST_F(VeluPackageTest, ACancelWhileTheExportsRunCancelsThemThroughTheMonitor) {
  // The exports are held before they start, so the monitor job finds them running and shows its text;
  // the user cancels then. Only the monitor can end the held tasks (by cancelling them), so the run
  // ending at all shows it did; the run answers cancelled, and neither the package nor an export
  // file is left. Both held needs threads enough that the run does not wait for the QLML export
  // before it goes on.
  const std::vector<std::string> before = LinkPaths(fDoc);
  const bool fewThreads = hosttask::CurrentCounts().concurrency < 3;
  const struct {
    unsigned held;
    const char* text;
  } cases[] = {{hostexport::kPdfExport, "Creating PDF"},
               {hostexport::kPdfExport | hostexport::kQlmlExport, "Creating PDF and QLML"}};
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if ((c.held & hostexport::kQlmlExport) && fewThreads) continue;
    fEngine->SetIncludePDF(kTrue);
    fEngine->SetIncludeQLML(kTrue);
    hostexport::HoldExports(c.held);
    std::atomic<bool> due{false}, shown{false};
    ProgressRecorder::SetSink(
        [&](const ProgressRecorder::State& s) {
          if (s.taskText == c.text) shown = due = true;
        },
        [&] { return due.load(); });
    // Should the monitor never cancel the held tasks, this lets them go after a minute and says so.
    std::mutex m;
    std::condition_variable finished;
    bool done = false, gaveUp = false;
    std::thread watchdog([&] {
      std::unique_lock lock(m);
      if (!finished.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
        gaveUp = true;
        hostexport::ReleaseExports();
      }
    });
    const fs::path pkg = fTemp / ("pkg-" + std::to_string(row++));
    const int32 result = PackageInto(pkg);
    {
      std::lock_guard lock(m);
      done = true;
    }
    finished.notify_all();
    watchdog.join();
    ProgressRecorder::SetSink({});
    hostexport::ReleaseExports();
    EXPECT_FALSE(gaveUp) << "the monitor did not cancel the running exports";
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, package::kPackageCancelled);
    EXPECT_FALSE(fs::exists(pkg));
    EXPECT_EQ(LinkPaths(fDoc), before);
  }
}

TEST_F(VeluPackageTest, ACancelInAnExistingFolderKeepsWhatWasThere) {
  const fs::path pkg = fTemp / "pkg";
  fs::create_directories(pkg);
  std::ofstream(pkg / "old.txt") << "old";
  bool due = false;
  ProgressRecorder::SetSink(
      [&](const ProgressRecorder::State& s) { due = due || s.taskText == "Copying fonts"; },
      [&] { return due; });
  EXPECT_EQ(PackageInto(pkg), package::kPackageCancelled);
  ProgressRecorder::SetSink({});
  EXPECT_EQ(TreeOf(pkg), std::set<std::string>{"old.txt"});
}

TEST_F(VeluPackageTest, AReadOnlySubfolderFailsTheRunAndRemovesOnlyWhatTheRunMade) {
  // "Document fonts" read-only before the run (refused while the folders are prepared), or made
  // read-only half-way, after the links were copied into "Links": the run fails, removes every folder
  // it made with what it wrote there, keeps what was there before, and gives the document its own
  // links back. A folder without any write bit is read-only for the super-user too.
  const std::vector<std::string> before = LinkPaths(fDoc);
  const struct {
    const char* name;
    bool folderExisted;
    bool halfWay;
    int32 result;
    std::set<std::string> left;
  } cases[] = {
      {"read-only before", true, false, package::kPackageFolderFailed, {"Document fonts", "old.txt"}},
      {"half-way, new folder", false, true, package::kPackageFontsFailed, {}},
      {"half-way, existing folder", true, true, package::kPackageFontsFailed, {"old.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pkg = fTemp / (std::string("pkg-") + c.name);
    const fs::path fonts = pkg / "Document fonts";
    if (c.folderExisted) {
      fs::create_directories(pkg);
      std::ofstream(pkg / "old.txt") << "old";
    }
    if (!c.halfWay) {
      fs::create_directories(fonts);
      fs::permissions(fonts, fs::perms::owner_read | fs::perms::owner_exec);
    }
    bool linksThere = false;
    ProgressRecorder::SetSink([&](const ProgressRecorder::State& s) {
      if (!c.halfWay || s.taskText != "Copying fonts" || linksThere) return;
      linksThere = fs::exists(pkg / "Links" / "cover-rgb.png");
      fs::permissions(fonts, fs::perms::owner_read | fs::perms::owner_exec);
    });
    EXPECT_EQ(PackageInto(pkg), c.result);
    ProgressRecorder::SetSink({});
    if (c.halfWay) {
      EXPECT_TRUE(linksThere) << "the links were copied before the fonts failed";
    }
    if (c.left.empty()) {
      EXPECT_FALSE(fs::exists(pkg));
    } else {
      EXPECT_EQ(TreeOf(pkg), c.left);
    }
    EXPECT_EQ(LinkPaths(fDoc), before);
    EXPECT_EQ(ReadBytes(fDocFile), fOriginal);
    std::error_code ec;
    fs::permissions(fonts, fs::perms::owner_all, ec);
  }
}

TEST_F(VeluPackageTest, PreferencesTheRunChangesArePutBack) {
  // The overridden document preference and the session's PDF preferences read as before the run.
  InterfacePtr<IOverriddenDocPrefs> doc(
      static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, fDoc)));
  InterfacePtr<ISessionPrefCmdData> flag(
      static_cast<ISessionPrefCmdData*>(QuerySessionPreferences(kSessionPrefCmdDataIID)));
  InterfacePtr<ISessionPrefValue> range(
      static_cast<ISessionPrefValue*>(QuerySessionPreferences(kSessionPrefValueIID)));
  ASSERT_TRUE(doc && flag && range);
  doc->SetMode(0);
  doc->SetFlag(kTrue);
  flag->SetFlag(kTrue);
  range->SetValue(ISessionPrefValue::kPageRange);
  range->SetString(QRString(std::string_view("2")));
  fEngine->SetOverrideHostPreference(kTrue);
  fEngine->SetIncludePDF(kTrue);
  ASSERT_EQ(PackageInto(fTemp / "pkg"), package::kPackageSuccess);
  EXPECT_EQ(doc->GetMode(), 0);
  EXPECT_EQ(doc->GetFlag(), kTrue);
  EXPECT_EQ(flag->GetFlag(), kTrue);
  EXPECT_EQ(range->GetValue(), ISessionPrefValue::kPageRange);
  EXPECT_EQ(range->GetString().GetUTF8String(), "2");
  // The copy was saved with the preference forced (mode 1, flag off), which its file keeps.
  IDocument* copy = Open(fTemp / "pkg" / "brochure.qdoc");
  ASSERT_TRUE(copy);
  InterfacePtr<IOverriddenDocPrefs> saved(
      static_cast<IOverriddenDocPrefs*>(QueryPreferences(kOverriddenDocPrefsIID, copy)));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->GetMode(), 1);
  EXPECT_EQ(saved->GetFlag(), kFalse);
  // The export ran over every page, whatever the page range said.
  QPDF pdf;
  pdf.processFile((fTemp / "pkg" / "brochure.pdf").c_str());
  EXPECT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 3u);
}

TEST_F(VeluPackageTest, AStaleGlobalErrorCodeCannotFailAGoodRun) {
  ErrorUtils::QRSetGlobalErrorCode(kFailure);
  EXPECT_EQ(PackageInto(fTemp / "pkg"), package::kPackageSuccess);
  EXPECT_TRUE(fs::exists(fTemp / "pkg" / "brochure.qdoc"));
  // The caller's code is as it was.
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kFailure);
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

TEST_F(VeluPackageTest, ShowReportOpensOnlyTheInstructionsFileInThePackage) {
  const fs::path pkg = fTemp / "pkg";
  ASSERT_EQ(PackageInto(pkg), package::kPackageSuccess);
  InterfacePtr<IJobTicket> form = OnWorkspace<IJobTicket>();
  ASSERT_TRUE(form);
  fEngine->SetViewReport(kTrue);
  std::ofstream(pkg / "Instructions.txt") << "instructions";
  std::ofstream(fTemp / "outside.txt") << "outside";
  std::ofstream(pkg / "run.sh") << "#!/bin/sh";
  fs::create_symlink(fTemp / "outside.txt", pkg / "linked.txt");
  struct Case {
    const char* name;
    bool opened;
  } cases[] = {{"Instructions.txt", true}, {"../outside.txt", false}, {"run.sh", false},
               {"linked.txt", false},      {"missing.txt", false},    {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form->SetFileName(QRString(std::string_view(c.name)));
    fEngine->ShowReport();
    const std::vector<fs::path> opened = hostscript::TakeRecordedOpens();
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    if (c.opened && !opened.empty()) {
      EXPECT_EQ(opened[0], pkg / "Instructions.txt");
    }
  }
  fEngine->SetViewReport(kFalse);
  form->SetFileName(QRString(std::string_view("Instructions.txt")));
  fEngine->ShowReport();
  EXPECT_TRUE(hostscript::TakeRecordedOpens().empty());
}

}  // namespace
}  // namespace packagetest
