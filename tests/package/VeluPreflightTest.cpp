// The document inventory facade: empty answers before the walk, filtered and stably sorted lists,
// counts that leave the package options alone, the ink list and its counts, the recorded plug-ins
// and the non-opaque objects summary.
#include "PackageTestSession.h"

#include <fstream>

#include "host/CmdUtils.h"
#include "host/IDocFontList.h"
#include "host/IFontFamily.h"
#include "host/IItemAttributes.h"
#include "host/IPlugInDataList.h"
#include "host/IQRFont.h"
#include "package/IInkDesc.h"
#include "package/ILinkDesc.h"
#include "package/IVeluPreflight.h"
#include "package/IVeluPrefs.h"
#include "package/PackageFontRecord.h"
#include "package/PreflightData.h"

namespace packagetest {
namespace {

using package::PackageFontRecord;

class VeluPreflightTest : public PackageTest {
 protected:
  InterfacePtr<IVeluPreflight> Facade(IDocument* doc, bool walk = true) {
    InterfacePtr<IVeluPreflight> f(static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
    EXPECT_TRUE(f);
    if (!f) return f;
    f->Init(doc);
    if (walk) f->Preflight();
    return f;
  }
  static std::vector<std::string> LinkNames(IVeluPreflight* f, std::vector<UID>* pages = nullptr) {
    std::vector<std::string> names;
    IVeluPreflight::LinkList* list = f->GetSortedLinkList();
    for (ILinkDesc* d : list ? *list : IVeluPreflight::LinkList()) {
      QRString n;
      d->GetLinkName(&n);
      names.push_back(n.GetUTF8String());
      UID page;
      d->GetPageUID(&page);
      if (pages) pages->push_back(page);
      d->Release();
    }
    delete list;
    return names;
  }
};

TEST_F(VeluPreflightTest, BeforeTheWalkListsAndCountsGiveTheirEmptyAnswers) {
  // Not preflighted: nil lists and descriptors, counts false with their outputs untouched; the
  // unfiltered readers still answer.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IVeluPreflight> f = Facade(doc, false);
  EXPECT_FALSE(f->IsPreflighted());
  EXPECT_EQ(f->GetFontList(), nullptr);
  EXPECT_EQ(f->GetSortedLinkList(), nullptr);
  EXPECT_EQ(f->GetSortedInkList(), nullptr);
  EXPECT_EQ(f->CreateLinkDesc(0), nullptr);
  EXPECT_EQ(f->CreateInkDesc(0), nullptr);
  bool16 ok = 7;
  uint32 n = 99;
  EXPECT_FALSE(f->GetFontCounts(&ok, &n, &n, &n, &n, &n, &n));
  EXPECT_FALSE(f->GetLinkCounts(&ok, &n, &n, &n, &n, &n, &n, &n, &n));
  EXPECT_FALSE(f->GetInkCounts(&ok, &n, &n, &n, &n));
  EXPECT_EQ(ok, 7);
  EXPECT_EQ(n, 99u);
  EXPECT_EQ(f->GetLinkCount(), 0);
  EXPECT_TRUE(f->HasHiddenLayers());
  f->MarkPreflighted();
  EXPECT_TRUE(f->IsPreflighted());
  f->Clear();
  EXPECT_FALSE(f->IsPreflighted());
}

TEST_F(VeluPreflightTest, ReadingCountsNeverChangesTheStoredOptions) {
  // The Parts switch problems-only off and on around the counts, each time an undo step and a
  // change of the workspace; here the counts are read without touching either option.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  f->SetFontsProblemsOnly(kTrue);
  f->SetLinksProblemsOnly(kTrue);
  f->SetIncludeHidden(kFalse);
  IDataBase* ws = WorkspaceDataBase();
  const int32 steps = CmdUtils::GetUndoStepCount(ws);
  bool16 ok = kTrue;
  uint32 c[8] = {};
  ASSERT_TRUE(f->GetFontCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]));
  ASSERT_TRUE(f->GetLinkCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]));
  EXPECT_EQ(CmdUtils::GetUndoStepCount(ws), steps);
  EXPECT_TRUE(f->GetFontsProblemsOnly());
  EXPECT_TRUE(f->GetLinksProblemsOnly());
  // The link counts honour include-hidden (off) but not problems-only: the hidden link is left
  // out, the sound ones counted.
  EXPECT_EQ(c[0], 4u) << "linked: cover, the PDF, the missing JPEG and the inaccessible URL";
  EXPECT_EQ(c[1], 1u);
  EXPECT_EQ(c[3], 1u);
  EXPECT_FALSE(ok);
}

TEST_F(VeluPreflightTest, LinkListsFollowTheFiltersAndSortByName) {
  // Include-hidden on (the default): six links by name; off: the one on the hidden layer goes;
  // problems-only: the missing and the inaccessible ones, and the cover, whose file is RGB.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  EXPECT_EQ(LinkNames(f), (std::vector<std::string>{"(Embedded)", "cover-rgb.png", "cover-rgb.png", "gone.jpg",
                                                    "https://example.org/far.png", "spot-layers.pdf"}));
  f->SetIncludeHidden(kFalse);
  EXPECT_EQ(LinkNames(f), (std::vector<std::string>{"(Embedded)", "cover-rgb.png", "gone.jpg",
                                                    "https://example.org/far.png", "spot-layers.pdf"}));
  f->SetLinksProblemsOnly(kTrue);
  EXPECT_EQ(LinkNames(f), (std::vector<std::string>{"cover-rgb.png", "gone.jpg", "https://example.org/far.png"}));
}

TEST_F(VeluPreflightTest, LinksOfEqualNamesKeepPageOrder) {
  // Forty placements of one file, listed in the file from the last page to the first: sorted by
  // name they are all equal, and a stable sort leaves them in page order.
  std::string links;
  constexpr int kPages = 40;
  std::string spreads;
  for (int p = 0; p < kPages; ++p) {
    spreads += std::string(p ? "," : "") + R"({"pages": [{"uid": )" + std::to_string(1000 + p) + R"(}], "items": [)" +
               R"({"kind": "graphicFrame", "bounds": [10, 10, 50, 50], "children": [{"kind": "image", "bounds": [10, 10, 50, 50], "link": "l)" +
               std::to_string(p) + R"("}]}]})";
  }
  for (int p = kPages - 1; p >= 0; --p)
    links += std::string(p == kPages - 1 ? "" : ",") + R"({"id": "l)" + std::to_string(p) + R"(", "path": "present.png"})";
  const std::filesystem::path file = FixturePath("same-name.qdoc");
  {
    std::ofstream out(file);
    out << R"({"format": "quill-document", "version": 1, "spreads": [)" << spreads << R"(], "links": [)" << links << "]}";
  }
  IDocument* doc = Open(file);
  std::filesystem::remove(file);
  ASSERT_TRUE(doc);
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  std::vector<UID> pages;
  const std::vector<std::string> names = LinkNames(f, &pages);
  ASSERT_EQ(names.size(), size_t(kPages));
  for (int p = 0; p < kPages; ++p) EXPECT_EQ(pages[size_t(p)], UID(uint32(1000 + p))) << p;
}

TEST_F(VeluPreflightTest, FontListsFilterAndPutFontsWithoutPermissionsFirst) {
  // Records of a missing font (no permission test) come before TrueType and OpenType ones whatever
  // their names; problems-only with no problem left gives an empty list, not nil.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  InterfacePtr<package::PreflightData> data = package::InventoryOf(doc);
  {
    // The fixture's text sets no font; the placed PDF's file gives its two: Helvetica, not embedded
    // and not installed under that name (missing, no permission test, so first), and DejaVuSans,
    // embedded in the PDF.
    std::unique_ptr<IVeluPreflight::FontList> fromPdf(f->GetFontList());
    ASSERT_TRUE(fromPdf);
    std::vector<std::string> names;
    for (PackageFontRecord* r : *fromPdf) names.push_back(r->GetName().GetUTF8String());
    EXPECT_EQ(names, (std::vector<std::string>{"Helvetica", "DejaVuSans"}));
  }
  data->ClearFontRecords();
  EXPECT_EQ(f->GetFontList(), nullptr) << "no record";
  bool16 ok = kFalse;
  uint32 c[6] = {9, 9, 9, 9, 9, 9};
  f->SetIncludeHidden(kFalse);
  ASSERT_TRUE(f->GetFontCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]));
  EXPECT_TRUE(ok);
  EXPECT_EQ(c[0] + c[1] + c[2] + c[3] + c[4] + c[5], 0u);
  f->SetIncludeHidden(kTrue);

  InterfacePtr<IDocFontList> families(static_cast<IDocFontList*>(doc->GetDocWorkSpace().Instantiate(kDocFontListIID)));
  for (const char* family : {"DejaVu Sans", "Missing Face", "Nimbus Sans"}) {
    const UID uid = families->FindFamilyUID(QRString(std::string_view(family)));
    InterfacePtr<IFontFamily> fam(static_cast<IFontFamily*>(doc->GetDocDataBase()->Instantiate(uid, kFontFamilyIID)));
    InterfacePtr<IQRFont> font(fam->QueryFace(QRString(std::string_view("Regular")), nullptr, nullptr));
    data->AddFontRecord(uid, QRString(std::string_view("Regular")), font, UID(20));
  }
  std::unique_ptr<IVeluPreflight::FontList> list(f->GetFontList());
  ASSERT_TRUE(list);
  std::vector<std::string> names;
  for (PackageFontRecord* r : *list) names.push_back(r->GetName().GetUTF8String());
  EXPECT_EQ(names, (std::vector<std::string>{"Missing Face", "DejaVu Sans", "Nimbus Sans"}));
  f->SetFontsProblemsOnly(kTrue);
  list.reset(f->GetFontList());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u) << "the missing font";
  // Counted over the fonts first used on shown layers, problems-only or not.
  f->SetIncludeHidden(kFalse);
  ASSERT_TRUE(f->GetFontCounts(&ok, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]));
  EXPECT_FALSE(ok);
  EXPECT_EQ(c[0], 3u);
  EXPECT_EQ(c[1], 1u);
  // Problems-only with every font installed: an empty list, not nil.
  data->ClearFontRecords();
  const UID dejavu = families->FindFamilyUID(QRString(std::string_view("DejaVu Sans")));
  InterfacePtr<IFontFamily> fam(static_cast<IFontFamily*>(doc->GetDocDataBase()->Instantiate(dejavu, kFontFamilyIID)));
  InterfacePtr<IQRFont> book(fam->QueryFace(QRString(std::string_view("Book")), nullptr, nullptr));
  data->AddFontRecord(dejavu, QRString(std::string_view("Book")), book, UID(20));
  list.reset(f->GetFontList());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

TEST_F(VeluPreflightTest, InkListsAndCounts) {
  // Sorted by name; without hidden content the ink only hidden content uses goes, and the counts
  // follow the list; past the end no descriptor is made.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  auto names = [&] {
    std::vector<std::string> out;
    IVeluPreflight::InkList* list = f->GetSortedInkList();
    for (IInkDesc* d : list ? *list : IVeluPreflight::InkList()) {
      QRString n;
      d->GetName(&n);
      out.push_back(n.GetUTF8String());
      d->Release();
    }
    delete list;
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Gold", "Hidden Ink", "Process Black", "Process Cyan",
                                               "Process Magenta", "Process Yellow"}));
  bool16 ok = kTrue;
  uint32 process = 0, spot = 0, duplicates = 0, state = 9;
  ASSERT_TRUE(f->GetInkCounts(&ok, &process, &spot, &duplicates, &state));
  EXPECT_EQ(process, 4u);
  EXPECT_EQ(spot, 2u);
  EXPECT_EQ(duplicates, 2u);
  EXPECT_EQ(state, 0u);
  EXPECT_FALSE(ok);
  f->SetIncludeHidden(kFalse);
  EXPECT_EQ(names(), (std::vector<std::string>{"Gold", "Process Black", "Process Cyan", "Process Magenta",
                                               "Process Yellow"}));
  ASSERT_TRUE(f->GetInkCounts(&ok, &process, &spot, &duplicates, &state));
  EXPECT_EQ(spot, 1u);
  EXPECT_EQ(f->CreateInkDesc(uint32(f->GetInkCount())), nullptr);
  EXPECT_FALSE(f->IsAllClean());
}

TEST_F(VeluPreflightTest, TheNonOpaqueObjectsSummaryNamesTheirPages) {
  // Objects at 40, 50, 60 per cent and one that multiplies: on the pasteboard, page 1, page 2 and
  // the master page A; opaque objects count for nothing.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  QRString text(std::string_view("> "));
  ASSERT_TRUE(f->GetTransparencySummary(&text));
  EXPECT_EQ(text.GetUTF8String(), "> Non-opaque objects: on page PB, 1, 2, A");
  IDocument* plain = Open(FixturePath("plain.qdoc"));
  InterfacePtr<IVeluPreflight> g = Facade(plain);
  QRString none;
  g->GetTransparencySummary(&none);
  EXPECT_EQ(none.GetUTF8String(), "Non-opaque objects: None");
  // Without hidden content only shown objects count (the fixture's hidden objects are opaque).
  f->SetIncludeHidden(kFalse);
  QRString visible;
  f->GetTransparencySummary(&visible);
  EXPECT_EQ(visible.GetUTF8String(), "Non-opaque objects: on page PB, 1, 2, A");
}

// An object that carries the page-item flags but paints nothing of its own (no opacity to give).
constexpr ImplementationID kFlagsOnlyImpl{0x7F500003};
constexpr ClassID kFlagsOnlyBoss{0x7F500011};
class FlagsOnly : public CQRUnknown<IItemAttributes> {
 public:
  using CQRUnknown::CQRUnknown;
  bool16 IsNonPrinting() const override { return kFalse; }
  bool16 IsHidden() const override { return kFalse; }
};

class VeluPreflightOpacityTest : public VeluPreflightTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    set.implementations.push_back(hostkernel::MakeHostImplementation<FlagsOnly>(kFlagsOnlyImpl, "FlagsOnly"));
    set.classes.push_back({kFlagsOnlyBoss, "FlagsOnlyBoss", {}, {{kItemAttributesIID, kFlagsOnlyImpl}}});
  }
};

TEST_F(VeluPreflightOpacityTest, AnObjectWithoutOpacityNeverTakesTheLastObjectsOpacity) {
  // The object after a 30 per cent rectangle gives no opacity of its own: it counts as opaque, so no
  // object "on no page" joins the summary.
  IDocument* doc = Open(FixturePath("inventory.qdoc"));
  const UID flagsOnly = doc->GetDocDataBase()->NewUID(kFlagsOnlyBoss);
  ASSERT_GT(flagsOnly.Get(), 37u);
  InterfacePtr<IVeluPreflight> f = Facade(doc);
  QRString text;
  f->GetTransparencySummary(&text);
  EXPECT_EQ(text.GetUTF8String(), "Non-opaque objects: on page PB, 1, 2, A");
}

// A document that records plug-ins 7, 8 and 9, none of them loaded.
constexpr ImplementationID kRecordingListImpl{0x7F500001};
constexpr ImplementationID kRecordingDocumentImpl{0x7F500002};
constexpr ClassID kRecordingDocBoss{0x7F500010};
class RecordingList : public CQRUnknown<IPlugInDataList> {
 public:
  explicit RecordingList(IQRBoss* boss) : CQRUnknown(boss) {}
  IPlugInInfo* GetPlugInInfo() override { return nullptr; }
  int32 GetPlugInCount() const override { return 3; }
  PluginID GetFirstPlugIn() const override { return PluginID(7); }
  PluginID GetNextPlugIn(PluginID p) const override { return p.Get() < 9 ? PluginID(p.Get() + 1) : kInvalidPlugin; }
};
class RecordingDocument : public CQRUnknown<IDocument> {
 public:
  using CQRUnknown::CQRUnknown;
  UIDRef GetDocWorkSpace() const override { return {}; }
  void GetName(QRString*) const override {}
  void SetName(const QRString&) override {}
  QLFile GetFile() const override { return {}; }
  IDataBase* GetDocDataBase() const override { return nullptr; }
};

class VeluPreflightPlugInsTest : public VeluPreflightTest {
 protected:
  void AddTestDefinitions(hostkernel::DefinitionSet& set) override {
    set.implementations.push_back(hostkernel::MakeHostImplementation<RecordingList>(kRecordingListImpl, "RecordingList"));
    set.implementations.push_back(
        hostkernel::MakeHostImplementation<RecordingDocument>(kRecordingDocumentImpl, "RecordingDocument"));
    set.classes.push_back({kRecordingDocBoss,
                           "RecordingDocBoss",
                           {},
                           {{kPlugInDataListIID, kRecordingListImpl}, {kDocumentIID, kRecordingDocumentImpl}}});
  }
};

TEST_F(VeluPreflightPlugInsTest, MissingPlugInsComeInReverseOrderInFrontOfWhatTheListHeld) {
  // p, q, r unknown to the session: ids becomes r, q, p followed by what it held.
  InterfacePtr<IDocument> doc(static_cast<IDocument*>(CreateObject(kRecordingDocBoss, kDocumentIID)));
  InterfacePtr<IVeluPreflight> f(static_cast<IVeluPreflight*>(CreateObject(kVeluPreflightBoss, kVeluPreflightIID)));
  f->Init(doc);
  ZorpVector<uint32> ids{42};
  f->GetPluginList(&ids);
  EXPECT_EQ(std::vector<uint32>(ids.begin(), ids.end()), (std::vector<uint32>{9, 8, 7, 42}));
  // A real document records the plug-ins whose data it holds; they are loaded, so none is listed.
  IDocument* real = Open(FixturePath("plain.qdoc"));
  f->Init(real);
  ZorpVector<uint32> none;
  f->GetPluginList(&none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace packagetest
