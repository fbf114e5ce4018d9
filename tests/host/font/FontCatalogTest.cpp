// Finding installed faces through fontconfig: family and style, substitutes fontconfig offers,
// names, and font folders added with fonts that do and do not read.
#include "font/FontCatalog.h"
#include "host/CObserver.h"
#include "host/ISubject.h"
#include "host/Session.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

struct FindCase {
  const char* family;
  const char* style;
  int32 status;
  const char* file;    // the face that draws it; "" for none
  const char* reason;  // "" when installed
};

TEST(FontCatalogTest, FindsFacesByFamilyAndStyle) {
  // A face is installed only when fontconfig's match is that family and style; a style the family
  // lacks is drawn from its nearest face (17); a family fontconfig replaces is missing.
  const FindCase cases[] = {
      {"DejaVu Sans", "", fontnum::kFontStatusInstalled, "DejaVuSans.ttf", ""},
      {"DejaVu Sans", "Regular", fontnum::kFontStatusInstalled, "DejaVuSans.ttf", ""},
      {"DejaVu Sans", "Book", fontnum::kFontStatusInstalled, "DejaVuSans.ttf", ""},
      {"dejavu sans", "bold", fontnum::kFontStatusInstalled, "DejaVuSans-Bold.ttf", ""},
      {"Nimbus Sans", "Bold Italic", fontnum::kFontStatusInstalled, "NimbusSans-BoldItalic.otf", ""},
      {"Terminus", "Medium", fontnum::kFontStatusInstalled, "terminus-normal.otb", ""},
      {"DejaVu Sans", "Black", fontnum::kFontStatusStyleSubstituted, "DejaVuSans-Bold.ttf",
       "the family \"DejaVu Sans\" has no style \"Black\" (its \"Bold\" stands in)"},
      {"Terminus", "Regular", fontnum::kFontStatusStyleSubstituted, "terminus-normal.otb",
       "the family \"Terminus\" has no style \"Regular\" (its \"Medium\" stands in)"},
      {"Helvetica", "", fontnum::kFontStatusMissing, "", "no installed font of the family \"Helvetica\""},
      {"DejaVu", "Bold", fontnum::kFontStatusMissing, "", "no installed font of the family \"DejaVu\""},
      {"", "", fontnum::kFontStatusMissing, "", "no family name"},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.family) + "/" + c.style);
    hostfont::FontLookup found = hostfont::FindFont(c.family, c.style);
    EXPECT_EQ(found.family, c.family);
    EXPECT_EQ(found.style, c.style);
    EXPECT_EQ(found.status, c.status);
    EXPECT_EQ(found.reason, c.reason);
    EXPECT_EQ(found.IsInstalled(), c.status == fontnum::kFontStatusInstalled);
    if (*c.file) {
      ASSERT_TRUE(found.face);
      EXPECT_EQ(found.face->Facts().file.filename(), c.file);
    } else if (found.face) {
      // fontconfig's stand-in for a family it lacks is some installed face, never the one asked.
      EXPECT_NE(found.face->Facts().family, c.family);
    }
  }
}

struct NameCase {
  const char* name;
  const char* family;
  const char* style;
  int32 status;
};

TEST(FontCatalogTest, FindsFacesByName) {
  // PostScript names, full names and face names of installed faces, then families; else missing
  // under the name as a family.
  const NameCase cases[] = {
      {"DejaVuSans-Bold", "DejaVu Sans", "Bold", fontnum::kFontStatusInstalled},
      {"dejavusans-bold", "DejaVu Sans", "Bold", fontnum::kFontStatusInstalled},
      {"DejaVu Sans Bold", "DejaVu Sans", "Bold", fontnum::kFontStatusInstalled},
      {"NimbusSans-Italic", "Nimbus Sans", "Italic", fontnum::kFontStatusInstalled},
      {"Nimbus Sans", "Nimbus Sans", "Regular", fontnum::kFontStatusInstalled},
      {"DejaVu Serif", "DejaVu Serif", "Book", fontnum::kFontStatusInstalled},
      {"ABCDEF+Gone-Bold", "ABCDEF+Gone-Bold", "", fontnum::kFontStatusMissing},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    hostfont::FontLookup found = hostfont::FindFontByName(c.name);
    EXPECT_EQ(found.family, c.family);
    EXPECT_EQ(found.style, c.style);
    EXPECT_EQ(found.status, c.status);
  }
}

TEST(FontCatalogTest, FacesOfAFileAreReadOnce) {
  // One file and face index is one face for the whole process.
  EXPECT_EQ(hostfont::FaceOfFile(kDejaVuSans, 0), hostfont::FaceOfFile(kDejaVuSans, 0));
  EXPECT_EQ(hostfont::FindFont("DejaVu Sans", "").face, hostfont::FaceOfFile(kDejaVuSans, 0));
  EXPECT_FALSE(hostfont::FaceOfFile("/nonexistent/font.ttf", 0)->IsReadable());
}

constexpr ClassID kFontWatcherBoss{990301};
constexpr ImplementationID kFontWatcherImpl{990302};

std::vector<uint32>& FontChanges() {
  static std::vector<uint32> changes;
  return changes;
}

class FontWatcher : public CObserver {
 public:
  explicit FontWatcher(IQRBoss* boss) : CObserver(boss) {}
  void Update(ChangeID change, ISubject*, PMIID, void*) override { FontChanges().push_back(change.Get()); }
  void Watch(ISubject* s) { AttachTo(s, IDocFontUsage::kDefaultIID); }
  void Unwatch(ISubject* s) { DetachFrom(s, IDocFontUsage::kDefaultIID); }
};

class FontFolderTest : public FontFixture {};

TEST_F(FontFolderTest, AddedFoldersInstallWhatReadsAndNameWhatDoesNot) {
  // A folder's whole font is installed; one cut after its glyph tables is indexed by fontconfig but
  // missing with the reason; one cut in its tables and a text file named .ttf are not fonts at all.
  // The session hears 16074 once, when the installed fonts change.
  if (!hostkernel::IsClassDefined(kFontWatcherBoss)) {
    hostkernel::DefinitionSet set;
    set.source = "font watcher";
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FontWatcher>(kFontWatcherImpl, "kFontWatcherImpl"));
    set.classes.push_back({kFontWatcherBoss, "kFontWatcherBoss", {}, {{kObserverIID, kFontWatcherImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  }
  ScratchFolder folder("quill-font-folder");
  const fs::path whole = RenamedCopy(folder, "probe.ttf", "Quill Probe");
  const fs::path tail = RenamedCopy(folder, "tails.ttf", "Quill Tails", fs::file_size(kDejaVuSans) - 60000);
  RenamedCopy(folder, "short.ttf", "Quill Short", 300000);
  const std::string text = "not a font\n";
  const fs::path textFile = folder.Write("text.ttf", std::vector<char>(text.begin(), text.end()));
  EXPECT_EQ(hostfont::FindFont("Quill Probe", "Book").status, fontnum::kFontStatusMissing);

  FontChanges().clear();
  InterfacePtr<FontWatcher> watcher(static_cast<FontWatcher*>(CreateObject(kFontWatcherBoss, kObserverIID)));
  InterfacePtr<ISubject> subject(
      static_cast<ISubject*>(GetExecutionContextSession()->QueryInterface(kSubjectIID)));
  ASSERT_TRUE(watcher && subject);
  watcher->Watch(subject);
  std::string error = "unchanged";
  ASSERT_TRUE(hostfont::AddFontFolder(folder.Path(), &error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(hostfont::AddFontFolder(folder.Path(), &error)) << error;
  EXPECT_FALSE(hostfont::AddFontFolder(folder.Path() / "none", &error));
  EXPECT_EQ(error, (folder.Path() / "none").string() + ": not a folder");
  watcher->Unwatch(subject);
  EXPECT_EQ(FontChanges(), (std::vector<uint32>{16074}));

  hostfont::FontLookup probe = hostfont::FindFont("Quill Probe", "Book");
  EXPECT_EQ(probe.status, fontnum::kFontStatusInstalled) << probe.reason;
  ASSERT_TRUE(probe.face);
  EXPECT_EQ(probe.face->Facts().file, whole);
  EXPECT_EQ(hostfont::FindFontByName("QuillProbe").status, fontnum::kFontStatusInstalled);

  hostfont::FontLookup tails = hostfont::FindFont("Quill Tails", "");
  EXPECT_EQ(tails.status, fontnum::kFontStatusMissing);
  EXPECT_EQ(tails.reason,
            tail.string() + ": the font file is truncated (table 'post' ends at byte 758336 of 699720)");
  EXPECT_FALSE(tails.face);

  hostfont::FontLookup cut = hostfont::FindFont("Quill Short", "");
  EXPECT_EQ(cut.status, fontnum::kFontStatusMissing);
  EXPECT_EQ(cut.reason, "no installed font of the family \"Quill Short\"");
  EXPECT_EQ(hostfont::FaceOfFile(textFile, 0)->Failure(),
            textFile.string() + ": not a font file (FreeType knows no font format in it)");
}

}  // namespace
}  // namespace fonttest
