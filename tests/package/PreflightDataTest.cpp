// The document inventory walk: links and their states, inks with their visible-content state and
// duplicate spots, font records through document families (checked against fontconfig and
// FreeType), the record look-ups, composite fonts, the placed PDF's fonts, embedded items and cancellation.
#include "package/PackageFileUtils.h"
#include "package/PreflightData.h"

#include <set>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include "PackageTestSession.h"
#include "host/HostIDs.h"
#include "host/ICompositeFontList.h"
#include "host/IDocFontList.h"
#include "host/IFontFamily.h"
#include "host/IInk.h"
#include "host/IQRFont.h"
#include "host/ProgressBar.h"
#include "placed/PlacedFacts.h"

namespace packagetest {
namespace {

using package::PackageFontRecord;
using package::PreflightData;

// What fontconfig answers for a family and style, asked directly.
std::string FontconfigFile(const std::string& family, const std::string& style) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(p, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* match = FcFontMatch(config, p, &result);
  std::string file;
  FcChar8* f = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) file = reinterpret_cast<char*>(f);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(p);
  FcConfigDestroy(config);
  return file;
}

// FreeType's name of a file's format.
std::string FreeTypeFormat(const std::string& file) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  std::string format;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    format = FT_Get_Font_Format(face);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return format;
}

class PreflightDataTest : public PackageTest {
 protected:
  InterfacePtr<PreflightData> Walked(IDocument* doc) {
    InterfacePtr<PreflightData> data = package::InventoryOf(doc);
    EXPECT_TRUE(data);
    if (data) data->Preflight();
    return data;
  }
  UID Family(IDocument* doc, const char* name) {
    InterfacePtr<IDocFontList> list(static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID)));
    return list ? list->FindFamilyUID(QRString(std::string_view(name))) : kInvalidUID;
  }
  InterfacePtr<IQRFont> Face(IDocument* doc, UID family, const char* style) {
    InterfacePtr<IFontFamily> f(static_cast<IFontFamily*>(doc->GetDocDataBase()->Instantiate(family, kFontFamilyIID)));
    const QRString s(std::string_view{style});
    return InterfacePtr<IQRFont>(f ? f->QueryFace(s, nullptr, nullptr) : nullptr);
  }
  void Add(PreflightData* data, IDocument* doc, const char* family, const char* style, uint32 firstUse) {
    const UID f = Family(doc, family);
    ASSERT_TRUE(f.IsValid()) << family;
    InterfacePtr<IQRFont> font = Face(doc, f, style);
    data->AddFontRecord(f, QRString(std::string_view(style)), font, UID(firstUse));
  }
  ~PreflightDataTest() override { ProgressRecorder::SetSink({}); }
};

TEST_F(PreflightDataTest, AnEmptyDocumentGivesAnEmptyCleanInventory) {
  // No graphics, links or stories: no records or links, every flag clean, preflighted.
  IDocument* doc = Open(FixturePath("plain.qdoc"));
  InterfacePtr<PreflightData> data = Walked(doc);
  EXPECT_TRUE(data->IsPreflighted());
  EXPECT_EQ(data->GetFontRecordCount(), 0u);
  EXPECT_EQ(data->GetLinkCount(), 0);
  EXPECT_TRUE(data->GetFontsOK() && data->GetLinksOK());
  EXPECT_EQ(data->GetTotalFonts() + data->GetMissingFonts() + data->GetLinkStateA() + data->GetLinkStateFour(), 0u);
  EXPECT_EQ(data->GetColourState(), package::kColourInOrder);
}

TEST_F(PreflightDataTest, TheWalkRecordsLinksInksAndDuplicateSpots) {
  // Every top-level link once with its state; the pages' inks, the hidden-only one with state 0;
  // two swatches that duplicate "Gold" (one within 1e-8), and none across colour models.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<PreflightData> data = Walked(doc);
  ASSERT_TRUE(data->IsPreflighted());
  EXPECT_EQ(data->GetLinkCount(), 6);
  EXPECT_EQ(data->GetLinkStateA(), 1u) << "the missing file";
  EXPECT_EQ(data->GetLinkStateFour(), 1u) << "the inaccessible URL";
  EXPECT_EQ(data->GetLinkStateZero(), 0u);
  EXPECT_FALSE(data->GetLinksOK());

  std::map<std::string, uint32> states;
  for (int32 i = 0; i < data->GetInkCount(); ++i) {
    InterfacePtr<IInk> ink(static_cast<IInk*>(data->GetInkRef(i).Instantiate(kInkIID)));
    ASSERT_TRUE(ink);
    QRString name;
    ink->GetName(&name);
    states[name.GetUTF8String()] = data->GetInkState(i);
  }
  EXPECT_EQ(states, (std::map<std::string, uint32>{{"Gold", 1},
                                                   {"Hidden Ink", 0},
                                                   {"Process Black", 1},
                                                   {"Process Cyan", 1},
                                                   {"Process Magenta", 1},
                                                   {"Process Yellow", 1}}));
  EXPECT_EQ(data->GetInkState(data->GetInkCount()), package::kInkStateUnknown);
  EXPECT_EQ(data->GetInkRef(data->GetInkCount()), UIDRef());
  EXPECT_EQ(data->GetProcessInks(), 4u);
  EXPECT_EQ(data->GetSpotInks(), 2u);
  EXPECT_EQ(data->GetDuplicateSpots(), 2u);
  EXPECT_FALSE(data->GetColourOK());

  // A second walk starts again from nothing.
  data->Preflight();
  EXPECT_EQ(data->GetLinkCount(), 6);
  EXPECT_EQ(data->GetDuplicateSpots(), 2u);
}

TEST_F(PreflightDataTest, CancellingHalfWayLeavesTheInventoryNotPreflighted) {
  // The user cancels at the second spread: the later passes that test the bar are skipped,
  // preflighted stays false and the global error code reads kCancel; a later walk completes.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<PreflightData> data = package::InventoryOf(doc);
  int polls = 0;
  ProgressRecorder::SetSink({}, [&] { return ++polls == 2; });
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  data->Preflight();
  EXPECT_FALSE(data->IsPreflighted());
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kCancel);
  EXPECT_EQ(data->GetLinkCount(), 0) << "the links pass did not run";
  EXPECT_EQ(data->GetInkCount(), 0) << "the colour pass did not run";
  ProgressRecorder::SetSink({});
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
  data->Preflight();
  EXPECT_TRUE(data->IsPreflighted());
  EXPECT_EQ(ErrorUtils::QRGetGlobalErrorCode(), kSuccess);
  EXPECT_EQ(data->GetLinkCount(), 6);
}

TEST_F(PreflightDataTest, EmbeddedItemsAreListedEvenAfterACancel) {
  // Cancelled at the first question, the spreads pass visits nothing; the embedded-items pass
  // (2b) runs all the same and lists the one placed graphic whose link shows embedded content.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<PreflightData> data = package::InventoryOf(doc);
  ProgressRecorder::SetSink({}, [] { return true; });
  data->Preflight();
  ProgressRecorder::SetSink({});
  EXPECT_FALSE(data->IsPreflighted());
  EXPECT_EQ(data->GetEmbeddedItems().UIDs(), std::vector<UID>{UID(27)});
  ErrorUtils::QRSetGlobalErrorCode(kSuccess);
}

TEST_F(PreflightDataTest, FontRecordsNameTheFilesFontconfigAndFreeTypeSee) {
  // Table: document family and style -> the record's status, type and files, checked against
  // fontconfig's match and FreeType's format of that file.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<PreflightData> data = package::InventoryOf(doc);
  const struct {
    const char* family;
    const char* style;
    const char* format;  // FreeType's, of fontconfig's file
    uint32 type;
  } installed[] = {{"DejaVu Sans", "Book", "TrueType", package::kFontTypeTrueType},
                   {"Nimbus Sans", "Regular", "CFF", 5}};
  for (const auto& c : installed) {
    Add(data, doc, c.family, c.style, 20);
    PackageFontRecord* r = data->FindRecordByFamily(Family(doc, c.family), QRString(std::string_view(c.style)));
    ASSERT_NE(r, nullptr) << c.family;
    EXPECT_EQ(r->GetStatus(), package::kFontInstalled) << c.family;
    EXPECT_EQ(r->GetType(), c.type) << c.family;
    const std::string file = FontconfigFile(c.family, c.style);
    EXPECT_EQ(FreeTypeFormat(file), c.format) << file;
    const std::vector<QLFile> files = r->GetPackageFiles();
    ASSERT_EQ(files.size(), 1u) << c.family;
    EXPECT_EQ(files[0].GetPathString(), file);
    EXPECT_TRUE(r->IsEmbeddable()) << c.family;
    EXPECT_EQ(r->GetFirstUseItem(), UID(20));
    EXPECT_EQ(r->GetFirstUseDocName().GetUTF8String(), "inventory.qdoc");
  }
  // A family no machine has is missing, with no files; a style the family lacks stands in from
  // another face (status 17 of the host): recorded as missing but not counted so.
  Add(data, doc, "Missing Face", "Regular", 20);
  Add(data, doc, "DejaVu Sans", "Oblique", 20);
  PackageFontRecord* missing = data->FindRecordByFamily(Family(doc, "Missing Face"), QRString(std::string_view("Regular")));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetStatus(), package::kFontMissing);
  EXPECT_TRUE(missing->GetPackageFiles().empty());
  PackageFontRecord* oblique = data->FindRecordByFamily(Family(doc, "DejaVu Sans"), QRString(std::string_view("Oblique")));
  ASSERT_NE(oblique, nullptr);
  EXPECT_EQ(oblique->GetStatus(), package::kFontMissing);
  EXPECT_EQ(data->GetTotalFonts(), 4u);
  EXPECT_EQ(data->GetMissingFonts(), 1u) << "the style-substituted face is not counted missing";
  EXPECT_FALSE(data->GetFontsOK());
  EXPECT_TRUE(data->GetRecordsAdded());
}

TEST_F(PreflightDataTest, APlacedPDFsFontsAreTheFontsQpdfReadsOfIt) {
  // The placed PDF (examples/placed/spot-layers.pdf) carries a subset of DejaVu Sans embedded and
  // names Helvetica without embedding it: the walk records each font the placed-content reader
  // (qpdf) finds, the embedded one as embedded in a PDF, the other as missing (no such face here).
  const hostplaced::PlacedFileFacts facts = hostplaced::ReadPlacedFile(ExamplePath("placed/spot-layers.pdf"));
  ASSERT_TRUE(facts.Readable() && facts.pdf) << facts.reason;
  ASSERT_EQ(facts.pdf->fonts.size(), 2u);
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<PreflightData> data = Walked(doc);
  ASSERT_TRUE(data->IsPreflighted());
  bool embeddedSeen = false, namedSeen = false;
  for (const hostplaced::PdfFont& font : facts.pdf->fonts) {
    const PackageFontRecord* r = nullptr;
    for (uint32 i = 0; i < data->GetFontRecordCount(); ++i)
      if (data->GetFontRecord(i)->GetName().GetUTF8String() == font.baseName) r = data->GetFontRecord(i);
    ASSERT_NE(r, nullptr) << font.baseName;
    EXPECT_EQ(r->GetFirstUseItem(), UID(23)) << "the placed PDF item";
    if (font.embedded) {
      embeddedSeen = true;
      EXPECT_FALSE(font.subsetTag.empty()) << "a subset, its tag left out of the name";
      EXPECT_EQ(r->GetStatus(), package::kFontEmbeddedInPDF) << font.baseName;
      EXPECT_EQ(font.subtype, "TrueType");
      EXPECT_EQ(r->GetType(), uint32(package::kFontTypeTrueType)) << font.baseName;
      EXPECT_TRUE(r->GetPackageFiles().empty()) << "nothing to collect";
    } else {
      namedSeen = true;
      EXPECT_EQ(r->GetStatus(), package::kFontMissing) << font.baseName;
      EXPECT_EQ(font.subtype, "Type1");
      EXPECT_EQ(r->GetType(), 1u) << "Type 1, by the PDF's subtype";
    }
  }
  EXPECT_TRUE(embeddedSeen && namedSeen);
  EXPECT_EQ(data->GetEmbeddedFonts(), 1u);
  EXPECT_EQ(data->GetMissingFonts(), 1u);
}

TEST_F(PreflightDataTest, EmbeddedEPSAndPDFItemsAreListedAsEmbedded) {
  // A placed EPS and a placed PDF whose links show embedded content: the spreads pass lists each
  // (and asks it for its fonts), the embedded-items pass lists each again; no font record is made
  // twice. (The host reads no file for embedded content, so it names no fonts of it.)
  IDocument* doc = Open(FixturePath("embedded.qdoc"));
  InterfacePtr<PreflightData> data = Walked(doc);
  ASSERT_TRUE(data->IsPreflighted());
  EXPECT_EQ(data->GetEmbeddedItems().UIDs(), (std::vector<UID>{UID(21), UID(23), UID(21), UID(23)}));
  std::set<std::string> names;
  for (uint32 i = 0; i < data->GetFontRecordCount(); ++i)
    EXPECT_TRUE(names.insert(data->GetFontRecord(i)->GetName().GetUTF8String()).second);
}

TEST_F(PreflightDataTest, AFontRecordedTwiceKeepsItsFirstUseOnAShownLayer) {
  // The same family and style adds no record; a first use on a hidden layer gives way to one on a
  // shown layer, never the other way round.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<PreflightData> data = package::InventoryOf(doc);
  // The thread's hidden-layers flag as binding this document sets it (an earlier test may have
  // left it cleared).
  package::SetHiddenLayersFlag(doc);
  Add(data, doc, "DejaVu Sans", "Book", 21);  // on the hidden layer
  Add(data, doc, "DejaVu Sans", "Regular", 20);  // the same face by another regular name, shown
  Add(data, doc, "DejaVu Sans", "Book", 36);  // hidden again
  ASSERT_EQ(data->GetFontRecordCount(), 1u);
  EXPECT_EQ(data->GetFontRecord(0)->GetFirstUseItem(), UID(20));
  EXPECT_EQ(data->GetTotalFonts(), 1u);
  EXPECT_EQ(data->GetFontRecord(1), nullptr);
}

TEST_F(PreflightDataTest, RecordLookupsByNameAndStatus) {
  // Table: wanted status -> which records a name finds (0 also takes 1 and 3).
  IDocument* doc = Open(FixturePath("plain.qdoc"));
  InterfacePtr<PreflightData> data = package::InventoryOf(doc);
  IDataBase* db = doc->GetDocDataBase();
  const QRString name(std::string_view("Helvetica"));
  PackageFontRecord* supplied = data->AppendNewRecord();
  supplied->FillEmbedded(db, name);
  EXPECT_EQ(data->FindRecordByName(name, package::kFontSuppliedInGraphic), supplied);
  EXPECT_EQ(data->FindRecordByName(name, package::kFontInstalled), nullptr);
  PackageFontRecord* missing = data->AppendNewRecord();
  missing->FillFromPDFName(db, name, QRString(std::string_view("Type1")));
  ASSERT_EQ(missing->GetStatus(), package::kFontMissing);
  EXPECT_EQ(data->FindRecordByName(name, package::kFontInstalled), missing) << "0 also takes 1";
  EXPECT_EQ(data->FindRecordByName(name, package::kFontMissing), missing);
  EXPECT_EQ(data->FindRecordByName(QRString(std::string_view("helvetica")), package::kFontMissing), nullptr);
  data->ClearFontRecords();
  EXPECT_EQ(data->GetFontRecordCount(), 0u);
  EXPECT_TRUE(data->GetRecordsAdded()) << "records-added stays until Clear";
  data->Clear();
  EXPECT_FALSE(data->GetRecordsAdded());
}

// ---- composite fonts: stand-ins of a document that defines them ------------------------------------

constexpr ImplementationID kFakeCompositeListImpl{0x7F400001};
constexpr ImplementationID kFakeCompositeImpl{0x7F400002};
constexpr ImplementationID kFakeFamilyImpl{0x7F400003};
constexpr ImplementationID kFakeFontImpl{0x7F400004};
constexpr ClassID kFakeCompositeBoss{0x7F400010};
constexpr ClassID kFakeFamilyBoss{0x7F400011};
constexpr ClassID kFakeFontBoss{0x7F400012};

// Composite fonts A and B, each a component of the other; A also has a plain component.
struct CompositeWorld {
  UID a, b, familyA, familyB, plain;
  static CompositeWorld& Get() {
    static CompositeWorld w;
    return w;
  }
};

class FakeCompositeList : public CQRUnknown<ICompositeFontList> {
 public:
  using CQRUnknown::CQRUnknown;
  UID GetDefaultCompositeFontUID() const override { return kInvalidUID; }
  int32 GetCompositeFontCount() const override { return 2; }
  UID GetNthCompositeFontUID(int32 i) const override { return i == 0 ? CompositeWorld::Get().a : CompositeWorld::Get().b; }
};
class FakeComposite : public CQRUnknown<ICompositeFont> {
 public:
  using CQRUnknown::CQRUnknown;
  bool IsA() const { return ::GetUID(this) == CompositeWorld::Get().a; }
  QRString GetName() const override { return QRString(std::string_view(IsA() ? "Composite A" : "Composite B")); }
  int32 GetComponentCount() const override { return IsA() ? 2 : 1; }
  UID GetComponentFamilyUID(int32 i) const override {
    const CompositeWorld& w = CompositeWorld::Get();
    return IsA() ? (i == 0 ? w.familyB : w.plain) : w.familyA;
  }
  QRString GetComponentStyle(int32) const override { return QRString(std::string_view("Regular")); }
};
// A family whose one face is a composite font named after the family ("Composite A", "Composite B").
class FakeFamily : public CQRUnknown<IFontFamily> {
 public:
  using CQRUnknown::CQRUnknown;
  QRString GetFamilyName() const override {
    return QRString(std::string_view(::GetUID(this) == CompositeWorld::Get().familyA ? "Composite A" : "Composite B"));
  }
  int32 GetNumFaces() const override { return 1; }
  QRString GetNthStyleName(int32) const override { return QRString(std::string_view("Regular")); }
  int32 GetStyleIndex(const QRString&) const override { return 0; }
  QRString GetFaceName(const QRString&) const override { return GetFamilyName(); }
  void GetFontName(const QRString&, QRString* out) const override { *out = GetFamilyName(); }
  IQRFont* QueryFace(const QRString&, const QRString*, const QRReal*) const override {
    auto* f = static_cast<IQRFont*>(CreateObject(kFakeFontBoss, kQRFontIID));
    sNames[f] = GetFamilyName().GetUTF8String();
    return f;
  }
  static inline std::map<const void*, std::string> sNames;
};
class FakeCompositeFont : public CQRUnknown<IQRFont> {
 public:
  using CQRUnknown::CQRUnknown;
  Status GetStatus() const override { return kFontInstalled; }
  QRString GetStatusReason() const override { return {}; }
  QRString GetFamilyName() const override { return Name(); }
  QRString GetStyleName() const override { return QRString(std::string_view("Regular")); }
  QRString GetFontName(int32) const override { return Name(); }
  QRString GetFullName(int32) const override { return Name(); }
  QRString GetAltFullName() const override { return Name(); }
  QRString GetPostScriptName() const override { return Name(); }
  Technology GetTechnology() const override { return kTechComposite; }
  int32 GetFontType() const override { return 3; }
  bool16 ForbidsCopy() const override { return kFalse; }
  void GetFontFiles(std::vector<QLFile>* out) const override { out->clear(); }
  bool16 HasSelfContainedFiles() const override { return kTrue; }
  void GetPermissions(std::vector<int32>* out) const override { out->clear(); }
  uint32 GetPermissionWord() const override { return fontnum::kAllPermissions; }
  bool16 IsSubscriptionFont() const override { return kFalse; }
  int32 GetNumDesignAxes() const override { return 0; }
  uint32 GetScriptValue() const override { return fontnum::kScriptUnknown; }

 private:
  QRString Name() const { return QRString(std::string_view(FakeFamily::sNames[static_cast<const IQRFont*>(this)])); }
};

class CompositeFontTest : public PreflightDataTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    using hostkernel::MakeHostImplementation;
    set.implementations.push_back(MakeHostImplementation<FakeCompositeList>(kFakeCompositeListImpl, "FakeCompositeList"));
    set.implementations.push_back(MakeHostImplementation<FakeComposite>(kFakeCompositeImpl, "FakeComposite"));
    set.implementations.push_back(MakeHostImplementation<FakeFamily>(kFakeFamilyImpl, "FakeFamily"));
    set.implementations.push_back(MakeHostImplementation<FakeCompositeFont>(kFakeFontImpl, "FakeCompositeFont"));
    set.classes.push_back({kFakeCompositeBoss, "FakeCompositeBoss", {}, {{kCompositeFontIID, kFakeCompositeImpl}}});
    set.classes.push_back({kFakeFamilyBoss, "FakeFamilyBoss", {}, {{kFontFamilyIID, kFakeFamilyImpl}}});
    set.classes.push_back({kFakeFontBoss, "FakeFontBoss", {}, {{kQRFontIID, kFakeFontImpl}}});
    set.addIns.push_back({hostkernel::ClassRef(kDocWorkspaceBoss), {{kCompositeFontListIID, kFakeCompositeListImpl}}});
  }
};

TEST_F(CompositeFontTest, CompositesThatNameEachOtherAreRecordedOnceEach) {
  // A names B and a plain font, B names A: the walk over their components ends, with one record per
  // font and the component names of each composite.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  IDataBase* db = doc->GetDocDataBase();
  CompositeWorld& w = CompositeWorld::Get();
  w.familyA = db->NewUID(kFakeFamilyBoss);
  w.familyB = db->NewUID(kFakeFamilyBoss);
  w.a = db->NewUID(kFakeCompositeBoss);
  w.b = db->NewUID(kFakeCompositeBoss);
  w.plain = Family(doc, "DejaVu Sans");
  InterfacePtr<PreflightData> data = package::InventoryOf(doc);
  InterfacePtr<IFontFamily> family(static_cast<IFontFamily*>(db->Instantiate(w.familyA, kFontFamilyIID)));
  InterfacePtr<IQRFont> font(family->QueryFace(QRString(std::string_view("Regular")), nullptr, nullptr));
  data->AddFontRecord(w.familyA, QRString(std::string_view("Regular")), font, UID(20));
  ASSERT_EQ(data->GetFontRecordCount(), 3u);
  EXPECT_EQ(data->GetFontRecord(0)->GetName().GetUTF8String(), "Composite A");
  EXPECT_EQ(data->GetFontRecord(0)->GetType(), package::kFontTypeComposite);
  EXPECT_EQ(data->GetFontRecord(0)->GetComponentNames().GetUTF8String(), "Composite B,DejaVu Sans");
  EXPECT_EQ(data->GetFontRecord(1)->GetName().GetUTF8String(), "Composite B");
  EXPECT_EQ(data->GetFontRecord(2)->GetName().GetUTF8String(), "DejaVu Sans");
  EXPECT_EQ(data->GetTotalFonts(), 3u);
}

}  // namespace
}  // namespace packagetest
