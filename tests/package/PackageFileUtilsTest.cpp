// The package's free helpers: removing and copying files safely, the page of an item, embedded
// links, ink kinds and the locale's decimal point.
#include "package/PackageFileUtils.h"

#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PackageTestSession.h"
#include "host/Locale.h"

namespace packagetest {
namespace {

namespace fs = std::filesystem;
using package::CopyFileTo;
using package::SanitizedFileName;
using package::UniqueExportFile;

// A scratch folder of its own per test, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/package-utils-XXXXXX";
    fPath = ::mkdtemp(name);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(fPath, ec);
  }
  const fs::path& path() const { return fPath; }
  fs::path File(const std::string& name, const std::string& text = "x") const {
    const fs::path p = fPath / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p;
  }

 private:
  fs::path fPath;
};

QRString Text(const std::string& s) { return QRString(std::string_view(s)); }

TEST(PackageFileUtilsTest, RemoveFolderRefusesFilesAndNonRecursiveRemovalOfFullFolders) {
  // A file path: false and kept. Not recursive on a full folder: false, the folder stays.
  ScratchFolder scratch;
  const fs::path file = scratch.File("a.txt");
  EXPECT_FALSE(package::RemoveFolder(QLFile(file), kTrue));
  EXPECT_TRUE(fs::exists(file));
  const fs::path full = scratch.path() / "full";
  scratch.File("full/b.txt");
  EXPECT_FALSE(package::RemoveFolder(QLFile(full), kFalse));
  EXPECT_TRUE(fs::exists(full / "b.txt"));
  EXPECT_TRUE(package::RemoveFolder(QLFile(full), kTrue));
  EXPECT_FALSE(fs::exists(full));
  EXPECT_FALSE(package::RemoveFolder(QLFile(full), kTrue)) << "gone already";
}

TEST(PackageFileUtilsTest, RemoveFolderTakesHiddenEntriesAndNeverFollowsLinks) {
  // Hidden files and folders go with the rest; a link to an outside folder is removed as a link and
  // what it points at stays whole; a link to a folder given as the folder itself is refused.
  ScratchFolder scratch;
  const fs::path outside = scratch.path() / "outside";
  const fs::path precious = scratch.File("outside/precious.txt");
  scratch.File("outside/.hidden");
  const fs::path pkg = scratch.path() / "pkg";
  scratch.File("pkg/Links/one.png");
  scratch.File("pkg/.keep");
  scratch.File("pkg/Links/.cache/.x");
  fs::create_directory_symlink(outside, pkg / "Links" / "to-outside");
  fs::create_directory_symlink(outside, pkg / ".to-outside");
  fs::create_symlink(precious, pkg / "Links" / "to-file");
  EXPECT_TRUE(package::RemoveFolder(QLFile(pkg), kTrue));
  EXPECT_FALSE(fs::exists(fs::symlink_status(pkg)));
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_TRUE(fs::exists(outside / ".hidden"));
  const fs::path linkToFolder = scratch.path() / "link";
  fs::create_directory_symlink(outside, linkToFolder);
  EXPECT_FALSE(package::RemoveFolder(QLFile(linkToFolder), kTrue));
  EXPECT_TRUE(fs::exists(precious));
}

TEST(PackageFileUtilsTest, RemoveFolderLeavesWhatItCannotRemove) {
  // A read-only subfolder keeps its entries (and so does every folder above them); what could go
  // went. Skipped for the super-user, whom permissions do not stop.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the super-user";
  ScratchFolder scratch;
  const fs::path pkg = scratch.path() / "pkg";
  scratch.File("pkg/a.txt");
  scratch.File("pkg/locked/.kept");
  fs::permissions(pkg / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(package::RemoveFolder(QLFile(pkg), kTrue));
  EXPECT_FALSE(fs::exists(pkg / "a.txt"));
  EXPECT_TRUE(fs::exists(pkg / "locked" / ".kept"));
  fs::permissions(pkg / "locked", fs::perms::owner_all);
}

TEST(PackageFileUtilsTest, CopyFileToTakesOnePlainFileName) {
  // Table: name -> copied; names that would lead out of the folder are refused.
  ScratchFolder scratch;
  const fs::path source = scratch.File("src/photo.png", "pixels");
  const fs::path folder = scratch.path() / "dest";
  fs::create_directory(folder);
  const struct {
    const char* name;
    bool copied;
  } cases[] = {{"photo.png", true}, {"photo copy.png", true}, {"../escape.png", false}, {"a/b.png", false},
               {"..", false},       {".", false},             {"", false},              {"line\nbreak.png", false}};
  for (const auto& c : cases) EXPECT_EQ(package::CopyFileTo(QLFile(source), QLFile(folder), Text(c.name)), c.copied) << c.name;
  std::ifstream in(folder / "photo.png");
  std::string got;
  in >> got;
  EXPECT_EQ(got, "pixels");
  EXPECT_FALSE(fs::exists(scratch.path() / "escape.png"));
  EXPECT_FALSE(package::CopyFileTo(QLFile(scratch.path() / "missing.png"), QLFile(folder), Text("m.png")));
  EXPECT_FALSE(package::CopyFileTo(QLFile(folder), QLFile(folder), Text("folder"))) << "a folder is no file";
}

TEST(PackageFileUtilsTest, LocalizeDecimalPointOnlyTouchesNumbers) {
  // With a comma as separator: "12.5" -> "12,5"; texts without "." or not numbers stay.
  LocaleSettings comma;
  comma.decimalSeparator = u',';
  ScopedLocale locale(comma);
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"12.5", "12,5"}, {"0.25", "0,25"}, {"12", "12"}, {"", ""}, {"abc.5", "abc.5"}, {".5", ".5"},
               {"-3.75", "-3,75"}};
  for (const auto& c : cases) {
    QRString s = Text(c.in);
    package::LocalizeDecimalPoint(&s);
    EXPECT_EQ(s.GetUTF8String(), c.out) << c.in;
  }
}

TEST(PackageFileUtilsTest, SanitizedNamesStayOneComponent) {
  // Separators, control characters and leading points cannot lead out of a folder or hide a name.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"brochure.qdoc", "brochure.qdoc"}, {"../../etc/passwd", "_._.._etc_passwd"}, {"a/b\\c", "a_b_c"},
               {"line\nbreak", "line_break"}, {".", "_"}, {"..", "_."}, {"", "Untitled"}, {".hidden", "_hidden"}};
  for (const auto& c : cases) EXPECT_EQ(SanitizedFileName(Text(c.in), "Untitled").GetUTF8String(), c.out) << c.in;
  // Too long for the file system: cut on a character, the extension kept.
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\u00e9";
  longName += ".ttf";
  const std::string cut = SanitizedFileName(Text(longName), "Untitled").GetUTF8String();
  EXPECT_LE(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with(".ttf"));
  EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(PackageFileUtilsTest, UniqueExportNamesFollowTheFirstCandidateAndCountLinksAsTaken) {
  // Brochure.pdf, then Brochure.pdf1.pdf, then Brochure.pdf2.pdf; a dangling link takes its name.
  ScratchFolder scratch;
  const QLFile folder(scratch.path());
  EXPECT_EQ(UniqueExportFile(folder, Text("Brochure"), ".pdf").GetPath(), scratch.path() / "Brochure.pdf");
  scratch.File("Brochure.pdf");
  EXPECT_EQ(UniqueExportFile(folder, Text("Brochure"), ".pdf").GetPath(), scratch.path() / "Brochure.pdf1.pdf");
  fs::create_symlink(scratch.path() / "nowhere", scratch.path() / "Brochure.pdf1.pdf");
  EXPECT_EQ(UniqueExportFile(folder, Text("Brochure"), ".pdf").GetPath(), scratch.path() / "Brochure.pdf2.pdf");
}

TEST(PackageFileUtilsTest, UniqueExportNamesStayDistinctAndFitWhenTheNameIsCut) {
  // Each name taken in turn: the next candidate is a new name that fits the file system's 255 bytes,
  // cut on a whole character and keeping its number and extension.
  const std::string e = "\xC3\xA9";  // "é", two bytes
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += e;
  struct Case {
    std::string base;
    std::string extension;
    std::string first, second, eleventh;
  } cases[] = {
      {"Brochure", ".pdf", "Brochure.pdf", "Brochure.pdf1.pdf", "Brochure.pdf10.pdf"},
      {std::string(300, 'a'), ".pdf", std::string(251, 'a') + ".pdf", std::string(246, 'a') + ".pdf1.pdf",
       std::string(245, 'a') + ".pdf10.pdf"},
      {std::string(250, 'b'), ".qlml", std::string(250, 'b') + ".qlml", std::string(244, 'b') + ".qlml1.qlml",
       std::string(243, 'b') + ".qlml10.qlml"},
      // 250 bytes leave room for 125 accents; 244 for 122; 243 for 121 (the cut never splits one).
      {accented, ".qlml", accented.substr(0, 250) + ".qlml", accented.substr(0, 244) + ".qlml1.qlml",
       accented.substr(0, 242) + ".qlml10.qlml"},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const QLFile folder(scratch.path());
    std::set<std::string> names;
    std::vector<std::string> order;
    for (int i = 0; i < 12; ++i) {
      const QLFile file = UniqueExportFile(folder, Text(c.base), c.extension);
      ASSERT_FALSE(file.IsEmpty()) << c.first << " round " << i;
      const std::string name = file.GetPath().filename().string();
      EXPECT_LE(name.size(), 255u) << name;
      EXPECT_TRUE(names.insert(name).second) << "offered again: " << name;
      EXPECT_TRUE(name.ends_with(c.extension)) << name;
      order.push_back(name);
      std::ofstream(file.GetPath()) << "x";
      ASSERT_TRUE(fs::exists(file.GetPath())) << name;
    }
    EXPECT_EQ(order[0], c.first);
    EXPECT_EQ(order[1], c.second);
    EXPECT_EQ(order[10], c.eleventh);
  }
}

TEST(PackageFileUtilsTest, CopyFileToNeverWritesThroughALink) {
  ScratchFolder scratch;
  const fs::path source = scratch.File("src/a.ttf", "font"), victim = scratch.File("victim.txt", "keep");
  fs::create_directories(scratch.path() / "fonts");
  fs::create_symlink(victim, scratch.path() / "fonts" / "a.ttf");
  EXPECT_FALSE(CopyFileTo(QLFile(source), QLFile(scratch.path() / "fonts"), Text("a.ttf")));
  std::ifstream in(victim);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

TEST(PackageFileUtilsTest, AppendPathToFileAddsOneComponent) {
  // Always answers 1; the name goes below the folder.
  QLFile f(fs::path("/tmp/pkg"));
  EXPECT_EQ(package::AppendPathToFile(&f, Text("Links")), 1);
  EXPECT_EQ(f.GetPath(), fs::path("/tmp/pkg/Links"));
  EXPECT_EQ(package::AppendPathToFile(nullptr, Text("x")), 1);
}

class PackageFileUtilsDocTest : public PackageTest {};

TEST_F(PackageFileUtilsDocTest, PagesOfItemsEmbeddedLinksAndInkKinds) {
  // The page of an item (its spread on the pasteboard, itself without a database); the embedded
  // link's item answers status 2; inks by name, the process names without a look-up.
  IDocument* doc = Open(FixturePath("layers.qdoc"));
  ASSERT_TRUE(doc);
  IDataBase* db = doc->GetDocDataBase();
  UID page;
  EXPECT_EQ(package::GetItemPageUID(&page, db, UID(20)), UID(11));
  EXPECT_EQ(page, UID(11));
  EXPECT_EQ(package::GetItemPageUID(&page, db, UID(25)), UID(11));
  EXPECT_EQ(package::GetItemPageUID(&page, db, UID(23)), UID(10)) << "the pasteboard answers its spread";
  EXPECT_EQ(package::GetItemPageUID(&page, db, UID(7)), UID(6)) << "a master item's master page";
  EXPECT_EQ(package::GetItemPageUID(&page, nullptr, UID(20)), UID(20));
  EXPECT_EQ(package::GetItemPageUID(&page, db, UID(999)), kInvalidUID);

  EXPECT_TRUE(package::IsItemLinkStatusTwo(UIDRef(db, UID(25))));
  EXPECT_FALSE(package::IsItemLinkStatusTwo(UIDRef(db, UID(27))));
  EXPECT_FALSE(package::IsItemLinkStatusTwo(UIDRef(db, UID(20))));

  const struct {
    const char* name;
    int32 kind;
  } inks[] = {{"Process Cyan", 1}, {"Process Black", 1}, {"process cyan", 0}, {"Orange", 2}, {"Nothing", 0}};
  for (const auto& c : inks) EXPECT_EQ(package::ProcessInkKind(Text(c.name), doc), c.kind) << c.name;
  EXPECT_EQ(package::ProcessInkKind(Text("Process Magenta"), nullptr), 1) << "no look-up needed";
  EXPECT_EQ(package::ProcessInkKind(Text("Orange"), nullptr), 0);
}

}  // namespace
}  // namespace packagetest
