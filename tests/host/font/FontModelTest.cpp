// Giving a document its fonts: refusals, families in order, descriptions, and what the session knows.
#include "font/FontModel.h"
#include "host/font/FontTestSupport.h"

namespace fonttest {
namespace {

using hostfont::DocumentFontSpec;

class FontModelTest : public FontFixture {};

struct RefusalCase {
  const char* name;
  std::vector<DocumentFontSpec> fonts;
  const char* message;
};

TEST_F(FontModelTest, RefusesBadListsWithThePlaceAndTheFault) {
  // An empty family or the same face twice is refused with one message, and nothing is made.
  const RefusalCase cases[] = {
      {"empty family",
       {{"Serif", "Bold", true}, {"", "Bold", true}},
       "fonts[1].family: a font needs a family name"},
      {"twice",
       {{"Serif", "Bold", true}, {"Serif", "Bold", false}},
       "fonts[1]: \"Serif Bold\" is listed twice (first at fonts[0])"},
      {"regular twice",
       {{"Serif", "", true}, {"Serif", "Regular", true}},
       "fonts[1]: \"Serif\" is listed twice (first at fonts[0])"},
  };
  auto db = hostdb::DataBase::Create(kTestFontDocBoss, "bad.qdoc");
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostfont::ValidateDocumentFonts(c.fonts, "fonts"), c.message);
    size_t before = db->GetAllUIDs().size();
    hostfont::FontResult r = hostfont::CreateDocumentFonts(db.get(), c.fonts, "fonts");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(db->GetAllUIDs().size(), before);
  }
  hostfont::ForgetDocumentFonts(db.get());
}

TEST_F(FontModelTest, FamiliesInFirstAppearanceOrder) {
  // One family boss per family, in the order families first appear; describing gives the fonts back
  // grouped by family, styles in their order.
  IDataBase* db = NewDocument({{"Serif", "Bold", true}, {"Sans", "", true}, {"Serif", "Italic", false}});
  InterfacePtr<IDocFontList> list = Root<IDocFontList>(db);
  ASSERT_EQ(list->GetFamilyCount(), 2);
  EXPECT_EQ(At<IFontFamily>(db, list->GetNthFamilyUID(0))->GetFamilyName().GetUTF8String(), "Serif");
  EXPECT_EQ(At<IFontFamily>(db, list->GetNthFamilyUID(1))->GetFamilyName().GetUTF8String(), "Sans");
  EXPECT_EQ(list->GetNthFamilyUID(2), kInvalidUID);
  EXPECT_EQ(hostfont::DescribeDocumentFonts(db),
            (std::vector<DocumentFontSpec>{
                {"Serif", "Bold", true}, {"Serif", "Italic", false}, {"Sans", "", true}}));
}

TEST_F(FontModelTest, InstalledWhileSomeOpenDocumentSaysSo) {
  // A font is installed for the session while a document declares it so; forgetting that document
  // takes the declaration back.
  IDataBase* a = NewDocument({{"Serif", "Bold", true}});
  NewDocument({{"Serif", "Bold", false}, {"Mono", "", false}});
  EXPECT_TRUE(hostfont::IsFontDeclaredInstalled("Serif", "Bold"));
  EXPECT_FALSE(hostfont::IsFontDeclaredInstalled("Mono", "Regular"));
  EXPECT_FALSE(hostfont::IsFontDeclaredInstalled("Serif", "Italic"));
  hostfont::ForgetDocumentFonts(a);
  EXPECT_FALSE(hostfont::IsFontDeclaredInstalled("Serif", "Bold"));
}

struct FaceCase {
  const char* family;
  const char* style;
  const char* face;
  bool regular;
};

TEST(FontNamesTest, FaceNamesAndRegularStyles) {
  // A regular style adds nothing to the family's name; any other style follows it after a space.
  const FaceCase cases[] = {
      {"Serif", "", "Serif", true},
      {"Serif", "Regular", "Serif", true},
      {"Serif", "roman", "Serif", true},
      {"Serif", "Bold", "Serif Bold", false},
      {"Serif", "Bold Italic", "Serif Bold Italic", false},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(hostfont::FaceName(c.family, c.style), c.face);
    EXPECT_EQ(hostfont::IsRegularStyleName(c.style), c.regular);
  }
}

}  // namespace
}  // namespace fonttest

#include "host/CObserver.h"
#include "host/IDocFontUsage.h"
#include "host/ISubject.h"
#include "host/Session.h"

namespace fonttest {
namespace {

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

TEST_F(FontModelTest, AnnouncesWhenTheInstalledFontsChange) {
  // The session's observers hear 16074 when a document adds an installed font or takes one away,
  // and nothing when the installed fonts stay the same.
  if (!hostkernel::IsClassDefined(kFontWatcherBoss)) {
    hostkernel::DefinitionSet set;
    set.source = "font watcher";
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<FontWatcher>(kFontWatcherImpl, "kFontWatcherImpl"));
    set.classes.push_back({kFontWatcherBoss, "kFontWatcherBoss", {}, {{kObserverIID, kFontWatcherImpl}}});
    ASSERT_TRUE(hostkernel::ApplyDefinitions(std::move(set)).ok());
  }
  FontChanges().clear();
  InterfacePtr<FontWatcher> watcher(static_cast<FontWatcher*>(CreateObject(kFontWatcherBoss, kObserverIID)));
  InterfacePtr<ISubject> subject(
      static_cast<ISubject*>(GetExecutionContextSession()->QueryInterface(kSubjectIID)));
  ASSERT_TRUE(watcher && subject);
  watcher->Watch(subject);
  IDataBase* a = NewDocument({{"Serif", "Bold", true}});
  IDataBase* b = NewDocument({{"Serif", "Bold", true}, {"Mono", "", false}});
  hostfont::ForgetDocumentFonts(b);
  hostfont::ForgetDocumentFonts(a);
  watcher->Unwatch(subject);
  EXPECT_EQ(FontChanges(), (std::vector<uint32>{16074, 16074}));
}

}  // namespace
}  // namespace fonttest
