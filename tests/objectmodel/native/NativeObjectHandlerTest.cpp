// The handler bases: identifier strings of each kind, validity, preflight objects of UID kind, page
// strings, showing items through their frames and the non-printing filter of hierarchy children.
#include <gtest/gtest.h>

#include "draw/HostView.h"

#include "NativeModelTestSession.h"
#include "objectmodel/native/IPreflightObject.h"
#include "objectmodel/native/NativeObjectHandler.h"
#include "objectmodel/native/NativeObjectHandlerRegistry.h"
#include "objectmodel/native/ObjectInstanceData.h"
#include "objectmodel/native/ObjectTypes.h"

namespace {

using nativetest::FakeExpansionHelper;
using nativetest::NativeModelTestSession;

class NativeObjectHandlerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fSession.problem(), ""); }
  IDocument* Open(const char* fixture) {
    IDocument* doc = fSession.Open(fixture);
    EXPECT_NE(doc, nullptr) << fSession.problem();
    return doc;
  }
  std::string IDString(const PreflightObjectID& id) {
    QRString text;
    fSession.Service()->GetObjectIDString(&text, id);
    return text.GetUTF8String();
  }
  std::string PageString(const PreflightObjectID& id) {
    QRString text("previous");
    fSession.Service()->GetObjectPageString(&text, id);
    return text.GetUTF8String();
  }

  NativeModelTestSession fSession;
  NativeObjectHandlerRegistry fRegistry;
};

TEST_F(NativeObjectHandlerTest, IdentifierStringsByKind) {
  // UID kinds read OCL<type>:<uid> (kInvalidUID for a block that is not 4 bytes), text kinds
  // TXT:<story>:<start>, table areas OCL<type>:<table>:<first column>:<first row>:<end column>:<end row>.
  const uint8 sixBytes[6] = {1, 2, 3, 4, 5, 6};
  objectinstance::TextRangeBlock range;
  range.story = UID(812);
  range.offsetInParcel = 1045;
  range.length = 3;
  objectinstance::WaxRunBlock run;
  run.range = range;
  run.adornment = ClassID(5000);
  objectinstance::TableAreaBlock cell{kInvalidUID, UID(207), 2, 0, 3, 1};
  struct Case {
    PreflightObjectID id;
    const char* text;
  };
  const Case cases[] = {
      {objectinstance::MakeUIDObjectID(kOTPageItem, 1, UID(1234)), "OCL80390:1234"},
      {PreflightObjectID(kOTPageItem, 1, 6, sixBytes), "OCL80390:0"},
      {objectinstance::MakeUIDObjectID(kOTSwatchList, 1, UID(1)), "OCL80434:1"},
      {objectinstance::MakeTextRangeObjectID(kOTTextRange, 1, range), "TXT:812:1045"},
      {objectinstance::MakeTextRangeObjectID(kOTTextCharacter, 1, range), "TXT:812:1045"},
      {objectinstance::MakeWaxRunObjectID(1, run), "TXT:812:1045"},
      {objectinstance::MakeTableAreaObjectID(kOTTableCell, 1, cell), "OCL80415:207:0:2:1:3"},
      {objectinstance::MakeTableAreaObjectID(1, cell), "OCL80428:207:0:2:1:3"},
  };
  for (const Case& c : cases) EXPECT_EQ(IDString(c.id), c.text);
}

TEST_F(NativeObjectHandlerTest, ValidityOfUIDKinds) {
  // A live UID is valid and a dead one is not; an object of a document the manager does not know is
  // taken as valid.
  IDocument* doc = Open("scope.qdoc");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(fSession.Service()->IsObjectValid(fSession.ID(doc, kOTPageItem, 70)));
  EXPECT_FALSE(fSession.Service()->IsObjectValid(fSession.ID(doc, kOTPageItem, 999)));
  EXPECT_TRUE(fSession.Service()->IsObjectValid(objectinstance::MakeUIDObjectID(kOTPageItem, 77, UID(999))));
}

TEST_F(NativeObjectHandlerTest, PreflightObjectsOfUIDKinds) {
  // A live object gets a UID object boss with its reference; a dead UID or an unknown document gets none.
  IDocument* doc = Open("scope.qdoc");
  ASSERT_NE(doc, nullptr);
  InterfacePtr<IPreflightObject> object(
      fSession.Service()->CreatePreflightObject(fSession.ID(doc, kOTSpread, 60)));
  ASSERT_TRUE(object);
  EXPECT_EQ(::GetClass(object), ClassID(80470));
  EXPECT_EQ(object->GetUIDRef(), UIDRef(doc->GetDocDataBase(), UID(60)));
  PreflightObjectID kept;
  object->GetObjectID(&kept);
  EXPECT_EQ(kept, fSession.ID(doc, kOTSpread, 60));
  EXPECT_EQ(fSession.Service()->CreatePreflightObject(fSession.ID(doc, kOTSpread, 999)), nullptr);
  EXPECT_EQ(
      fSession.Service()->CreatePreflightObject(objectinstance::MakeUIDObjectID(kOTSpread, 77, UID(60))),
      nullptr);
}

TEST_F(NativeObjectHandlerTest, PageStrings) {
  // An object is placed on the page under it; one on the pasteboard, and a spread, by the spread's pages.
  IDocument* doc = Open("scope.qdoc");
  ASSERT_NE(doc, nullptr);
  struct Case {
    ClassID type;
    uint32 uid;
    const char* text;
  };
  const Case cases[] = {{kOTPageItem, 70, "2"},    {kOTPageItem, 73, "3"}, {kOTPageItem, 74, "2-3"},
                        {kOTSpread, 60, "2-3"},    {kOTPage, 41, "1"},     {kOTPageItem, 50, "1"},
                        {kOTDocumentLayer, 30, ""}};
  for (const Case& c : cases) EXPECT_EQ(PageString(fSession.ID(doc, c.type, c.uid)), c.text) << c.uid;
  EXPECT_EQ(PageString(objectinstance::MakeUIDObjectID(kOTPageItem, 77, UID(70))), "");
}

TEST_F(NativeObjectHandlerTest, ContentIsShownThroughItsFrame) {
  // A placed image answers what its frame answers; an unknown UID cannot be shown.
  IDocument* doc = Open("frames.qdoc");
  ASSERT_NE(doc, nullptr);
  const NativeObjectHandler_UIDBased::ShowMode test = NativeObjectHandler_UIDBased::ShowMode::kTest;
  EXPECT_TRUE(NativeObjectHandler_UIDBased::ShowPageItem(UIDRef(doc->GetDocDataBase(), UID(21)), test));
  EXPECT_TRUE(NativeObjectHandler_UIDBased::ShowPageItem(UIDRef(doc->GetDocDataBase(), UID(20)), test));
  EXPECT_FALSE(NativeObjectHandler_UIDBased::ShowPageItem(UIDRef(doc->GetDocDataBase(), UID(999)), test));
  EXPECT_FALSE(NativeObjectHandler_UIDBased::ShowPageItem(UIDRef(nullptr, UID(21)), test));
  // Showing the image selects its frame and scrolls the view to it.
  hostdraw::ClearViewLog();
  EXPECT_TRUE(NativeObjectHandler_UIDBased::ShowPageItem(UIDRef(doc->GetDocDataBase(), UID(21)),
                                                         NativeObjectHandler_UIDBased::ShowMode::kPerform));
  using K = hostdraw::ViewRequest::Kind;
  const UIDRef frame(doc->GetDocDataBase(), UID(20));
  EXPECT_EQ(hostdraw::ViewLog(), (std::vector<hostdraw::ViewRequest>{{K::kSelect, frame}, {K::kScrollIntoView, frame}}));
}

TEST_F(NativeObjectHandlerTest, HierarchyChildrenPassTheNonPrintingFilter) {
  // With the non-printing option off a non-printing child is not added; with it on, it is.
  IDocument* doc = Open("frames.qdoc");
  ASSERT_NE(doc, nullptr);
  const auto* handler = dynamic_cast<const NativeObjectHandler_UIDBased*>(fRegistry.FindHandler(kOTGroup));
  ASSERT_NE(handler, nullptr);
  InterfacePtr<IPreflightOptions> options = fSession.NewOptions();
  for (bool nonPrinting : {false, true}) {
    options->SetOptionNp(nonPrinting);
    FakeExpansionHelper helper(fSession.Service(), options);
    helper.SetCurrent(fSession.ID(doc, kOTGroup, 30));
    handler->VisitHierarchyChildren(&helper);
    const std::vector<std::string> expected = nonPrinting
                                                  ? std::vector<std::string>{"OTPageItem:31", "OTPageItem:32"}
                                                  : std::vector<std::string>{"OTPageItem:32"};
    EXPECT_EQ(helper.children, expected);
  }
}

}  // namespace
